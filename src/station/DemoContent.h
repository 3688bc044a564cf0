#pragma once

#include <QString>
#include <QStringList>

#include "platform/Result.h"

namespace tw {

// The sample content of --demo: a few short generated tracks with tags, and a playlist.txt
// naming them, so a newcomer hears the station at once.
class DemoContent {
 public:
  // Fills folder when it holds no playlist.txt yet: tracks under folder/demo and a
  // playlist.txt listing them. A folder that has a playlist is left as it is.
  static Result Fill(const QString& folder);
  // The generated track files (absolute paths), in playlist order.
  static QStringList TrackPaths(const QString& folder);
};

}  // namespace tw
