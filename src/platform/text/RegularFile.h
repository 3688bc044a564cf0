#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tw {

// Reads a whole file, but only a regular one. A FIFO, a device or a socket put where a file of
// a fixed name belongs would otherwise block the station at start for good (an open of a FIFO
// waits for a writer, and no signal ends the wait), so the open itself never waits and
// anything but a regular file reads as absent.
class RegularFile {
 public:
  // The bytes, or nullopt when the path is missing, unreadable or not a regular file.
  static std::optional<QByteArray> Read(const QString& path);
};

}  // namespace tw
