#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include "platform/Result.h"

namespace tw {

// Paths between the file system's bytes and the program's text. Linux names are bytes; Qt reads
// them as UTF-8 and puts U+FFFD for what is not, so a name copied from an old Windows-1251
// archive could be listed but never opened again. Here every name part that is not UTF-8 reads as
// Windows-1251 (every byte has a character there), and turning the text back into bytes looks on
// disk which form of each part exists, so a path read from the disk reaches the same file byte
// for byte and still shows readably. Every path that goes to the file system goes through
// Encode, every name that comes from it through Decode. Any thread; Encode may look at the disk.
class LocalPath {
 public:
  // Each part between "/" as UTF-8 where its bytes are UTF-8, else as Windows-1251.
  static QString Decode(QByteArrayView bytes);
  // The bytes of the file text names: for each part with letters outside ASCII, its UTF-8 form
  // where that exists on disk, else the Windows-1251 form where that exists, else UTF-8 (a new
  // file gets a UTF-8 name). When both forms exist the UTF-8 one is taken.
  static QByteArray Encode(const QString& path);

  // The usual questions about a path, asked with its own bytes.
  static bool IsFile(const QString& path);    // a regular file or a link to one
  static bool IsFolder(const QString& path);  // a folder or a link to one
  static bool Exists(const QString& path);    // anything there, a broken link included
  static Result Remove(const QString& path);  // a file (never a folder)
  // The file URL of an absolute path with the path's own bytes percent-encoded, so a program
  // the desktop starts for it opens the same file (Qt's URL of the text would name the UTF-8
  // form).
  static QUrl FileUrl(const QString& path);
  // The path of a local file URL (a file manager's drop) read from the bytes it encodes.
  static QString FromFileUrl(const QUrl& url);
};

}  // namespace tw
