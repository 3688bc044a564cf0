#pragma once

#include <QString>
#include <functional>

namespace tw {

// What the converter asks of others once a file is done, each given the output file's path:
// the station's preview player ("Прослушать в станции"), and the desktop's opener for the
// file and for its folder. Whoever owns those wires them; an action not wired does nothing.
struct ConvertAfterActions {
  std::function<void(const QString&)> playPreview;
  std::function<void(const QString&)> openFile;
  std::function<void(const QString&)> openFolder;
};

}  // namespace tw
