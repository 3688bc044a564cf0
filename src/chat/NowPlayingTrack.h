#pragma once

#include <QString>

namespace tw {

// What the now-playing record carries of the current track. With nothing playing the tags
// are empty and the length is "0:00".
struct NowPlayingTrack {
  QString artist;
  QString title;
  QString album;
  QString year;
  QString genre;
  QString length = QStringLiteral("0:00");  // minutes ":" seconds in two digits
  QString rating = QStringLiteral("0");     // the current playlist row's rating
};

}  // namespace tw
