#pragma once

namespace tw {

// ID3v1 tags hold 8-bit text with no declared code page; the station's is Windows-1251, so
// that is how they are read and written (TagLib's default, Latin-1, would turn Cyrillic into
// nothing). Install is idempotent and thread-safe; the tag reader and writer call it first.
class Id3v1Cp1251 {
 public:
  static void Install();
};

}  // namespace tw
