// The radio port's routing over any bytes a client may send: it must never crash, must leave
// every MMSH request to the Windows Media answers, and must judge a longer prefix the same
// once the head is complete.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "stream/RadioPortRoute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tw::MmshRequest;
  using tw::RadioPortRoute;
  const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
  const RadioPortRoute::Route route = RadioPortRoute::Classify(received);
  const MmshRequest::Kind mmsh = MmshRequest::Classify(received);
  if ((mmsh == MmshRequest::Kind::Describe || mmsh == MmshRequest::Kind::Play) &&
      (route.kind != RadioPortRoute::Kind::Windows || route.windows != mmsh)) {
    std::abort();  // Windows Media players keep today's answers
  }
  if (route.icyMetadata && route.kind != RadioPortRoute::Kind::Mp3Stream) {
    std::abort();
  }
  QByteArray longer = received;
  longer.append("\r\nX: y\r\n\r\n");
  if (route.kind != RadioPortRoute::Kind::Incomplete) {
    const RadioPortRoute::Route again = RadioPortRoute::Classify(longer);
    if (again.kind != route.kind || again.icyMetadata != route.icyMetadata) {
      std::abort();  // what follows a complete head never changes the verdict
    }
  }
  return 0;
}
