#pragma once

#include <QString>

namespace tw {

// Listener URLs as the players' readers take them. FFmpeg and libmpv know no "mms" scheme
// of their own: the Windows Media HTTP streaming client is "mmsh".
class StreamUrl {
 public:
  // "mms://host:port/..." (any letter case of the scheme) as "mmsh://host:port/..."; any other
  // text unchanged.
  static QString ForReader(const QString& url);
};

}  // namespace tw
