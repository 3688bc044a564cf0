// The split of one read into a player's whole messages, for both ports and dialects: the
// messages are the read's own bytes in order, none is empty, what lies between two of them is
// nothing (only bytes before the first may be dropped), and the last one runs to the read's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "chat/WholeMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  using tw::WholeMessages;
  const auto port = (data[0] & 1) ? WholeMessages::Port::Service : WholeMessages::Port::Chat;
  const auto dialect = (data[0] & 2) ? tw::ChatDialect::Arcp1 : tw::ChatDialect::Arcp2;
  const QByteArray read(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QList<QByteArray> messages = WholeMessages::Split(read, port, dialect);
  if (messages.isEmpty()) {
    return 0;
  }
  QByteArray joined;
  for (const QByteArray& m : messages) {
    if (m.isEmpty()) {
      std::abort();
    }
    joined += m;
  }
  if (!read.endsWith(joined)) {
    std::abort();
  }
  return 0;
}
