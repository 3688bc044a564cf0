#pragma once

#include <QString>

#include "platform/Result.h"

namespace tw {

// The folder that holds every file the station reads or writes by a fixed name.
class StationFolder {
 public:
  // The folder given by --home (created when missing); else the executable's folder when it
  // is writable and not an installed program's (a "bin" folder, or under /usr or /opt): a
  // portable station; else $XDG_DATA_HOME/tonwell-station (created on first use). On success
  // *folder is the absolute path without a trailing slash.
  static Result Resolve(const QString& homeArgument, const QString& executableFolder,
                        QString* folder);
};

}  // namespace tw
