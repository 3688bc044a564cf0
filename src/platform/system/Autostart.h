#pragma once

#include <QString>
#include <QStringList>

#include "platform/Result.h"

namespace tw {

// The desktop's autostart entry of the station (XDG Autostart): tonwell-station.desktop in
// $XDG_CONFIG_HOME/autostart, ~/.config/autostart when the variable is unset or not absolute.
class Autostart {
 public:
  static QString EntryPath();
  // Writes the entry whose Exec runs command (the program's full path, then its arguments),
  // creating the folder when missing; the system's reason when it cannot.
  static Result Write(const QStringList& command);
  // Deletes the entry; a missing entry or a failure is silent.
  static void Remove();
  // command as the Exec key holds it: each argument quoted where it needs to be.
  static QString ExecLine(const QStringList& command);
};

}  // namespace tw
