// The ASF file splitter over any bytes: it either fails with a reason or yields a header and
// packets of exactly the packet size, never reading outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "stream/AsfFileFraming.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::AsfFileFraming framing;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (!framing.Parse(bytes)) {
    return 0;
  }
  if (framing.packetSize() <= 0 || framing.header().size() > bytes.size()) {
    std::abort();
  }
  for (const auto& packet : framing.packets()) {
    if (packet.bytes.size() != framing.packetSize()) {
      std::abort();
    }
  }
  (void)framing.LiveHeader();
  return 0;
}
