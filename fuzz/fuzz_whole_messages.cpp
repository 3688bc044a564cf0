// The split of one read into a player's whole messages, for both ports and dialects: the
// messages join back into the read, none is empty, and a read is never lost.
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
  QByteArray joined;
  for (const QByteArray& m : messages) {
    if (m.isEmpty() && !read.isEmpty()) {
      std::abort();
    }
    joined += m;
  }
  if (joined != read || messages.isEmpty()) {
    std::abort();
  }
  return 0;
}
