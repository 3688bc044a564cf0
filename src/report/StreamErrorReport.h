#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/Result.h"

namespace tw {

// The error report a failure of the stream thread leaves on disk: four lines, saved as
// Errors/<short date>.txt (so a day keeps only its last report) and as LastError.txt in the
// station folder, both replaced, not appended.
class StreamErrorReport {
 public:
  // "Error Report", "Time: ...", "Error: ...", "File: ..."; line breaks in the message or the
  // path become blanks so the text stays four lines.
  static QStringList Text(const QString& message, const QString& currentFile, const QDateTime& at);
  // Creates <stationFolder>/Errors when missing, then writes the dated file and LastError.txt,
  // stopping at the first failure; the error names the path that failed.
  static Result Write(const QString& stationFolder, const QString& message,
                      const QString& currentFile, const QDateTime& at);
};

}  // namespace tw
