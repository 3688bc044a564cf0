#pragma once

#include <QString>

#include "playlist/Playlist.h"
#include "report/EventReport.h"
#include "settings/StationSettings.h"
#include "station/Observable.h"
#include "station/StationFiles.h"
#include "station/StationProfile.h"

namespace tw {
class OperatorPrompt;
}

namespace tw::test {

// A playlist built from its own collaborators in folder, without a station: all that the
// facets which only add to and read the playlist take.
struct PlaylistParts {
  PlaylistParts(const QString& folder, OperatorPrompt& prompt)
      : files(folder), playlist(settings, report, prompt, files, profile, status) {}

  StationSettings settings;
  EventReport report;
  StationFiles files;
  StationProfile profile;
  Observable<QString> status;
  Playlist playlist;
};

}  // namespace tw::test
