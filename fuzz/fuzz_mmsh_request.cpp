// The radio port's request classifier over any bytes a client may send: it must never crash,
// must never say "incomplete" for more than the head bound allows, and must judge a longer
// prefix the same once the head is complete.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "stream/MmshRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tw::MmshRequest;
  const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
  const MmshRequest::Kind kind = MmshRequest::Classify(received);
  if (kind == MmshRequest::Kind::Incomplete && received.size() > MmshRequest::kMaxHeadBytes) {
    std::abort();  // a client that never ends its head must be refused, not buffered
  }
  QByteArray longer = received;
  longer.append("\r\nX: y\r\n\r\n");
  if (kind != MmshRequest::Kind::Incomplete && MmshRequest::Classify(longer) != kind) {
    std::abort();  // what follows a complete head never changes the verdict
  }
  return 0;
}
