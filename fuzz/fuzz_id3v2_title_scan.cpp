// The title scan of a file's first bytes: any bytes at all give an outcome without reading
// past them, and a tag that asks for more states a size beyond the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/tags/Id3v2TitleScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  tw::Id3v2TitleScan::Texts texts;
  const auto outcome = tw::Id3v2TitleScan::Scan(bytes, texts);
  if (outcome == tw::Id3v2TitleScan::Outcome::kNeedMore &&
      tw::Id3v2TitleScan::TagSize(bytes) <= qsizetype(size)) {
    std::abort();
  }
  if (texts.title.size() > qsizetype(size) || texts.leadArtist.size() > qsizetype(size)) {
    std::abort();
  }
  return 0;
}
