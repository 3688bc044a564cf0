#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Result.h"

namespace tw {

// An installed desktop application that opens a file, with its command line made for that file.
struct DesktopApplication {
  QString name;
  QString program;
  QStringList arguments;
};

// The keys of a desktop entry's [Desktop Entry] group that the "open with" choices need.
struct DesktopEntry {
  QString name;
  QString exec;
  QStringList mimeTypes;
  bool shown = false;  // an application with a name and a command, not hidden
};

// The desktop's "open with" choices for a file: the applications whose desktop entries (in the
// XDG application folders, the user's first) declare the file's MIME type or one it derives
// from. Main thread or any: it only reads files.
class DesktopApplications {
 public:
  // By name; an empty list where the desktop has no entries.
  static QList<DesktopApplication> ForFile(const QString& path);
  // A desktop file's text (UTF-8, any bytes), its unlocalised keys.
  static DesktopEntry ParseEntry(const QByteArray& text);
  // The Exec line of a desktop entry made into a program and its arguments for path: the file
  // codes (%f %F %u %U) become the path (or its URL) as one argument, the other codes go.
  // Empty program when the line holds none.
  static DesktopApplication CommandFor(const QString& exec, const QString& path);
  // Starts the application detached, with no shell between (the path stays one argument).
  static Result Launch(const DesktopApplication& application);
};

}  // namespace tw
