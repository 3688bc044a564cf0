#pragma once

#include <QString>

#include "station/Observable.h"

namespace tw {

// What the station says about itself, shared by the facets that publish it (the address
// record, the player settings file, the reconnection upload, the listener URL) and shown in
// the window. Main thread only.
struct StationProfile {
  Observable<QString> Id;       // Label24 "Мой ID"
  Observable<QString> Address;  // Label11, the address panel
  // The genre the station publishes: genre.txt at start, "Тип радио", the player settings
  // file's second line.
  Observable<QString> GenreName;
  Observable<QString> GenreShown;  // Label23, the genre panel
};

}  // namespace tw
