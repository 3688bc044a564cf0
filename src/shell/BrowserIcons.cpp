/*
 * Chooses a picture and a Russian type name for each entry the file browser shows. Folders are
 * settled first, then a file is judged by its suffix and its MIME type. Nothing is kept between
 * calls, so pictures and names can be asked for in any order.
 */
#include "shell/BrowserIcons.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include "shell/CommandIcons.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Compares exactly, so callers pass the suffix in lower case.
bool IsPlaylist(const QString& suffix) {
  return suffix == u"m3u"_s || suffix == u"m3u8"_s || suffix == u"pls"_s || suffix == u"asx"_s;
}

}  // namespace

QIcon BrowserIcons::icon(IconType type) const {
  switch (type) {
    case Folder:
      return CommandIcon("folder");
    case Drive:
      return CommandIcon("drive-harddisk");
    case Desktop:
      return CommandIcon("user-desktop");
    default:
      return CommandIcon("application-x-generic");
  }
}

QIcon BrowserIcons::icon(const QFileInfo& info) const {
  if (info.isDir()) {
    return info.isRoot() ? CommandIcon("drive-harddisk") : CommandIcon("folder");
  }
  const QString suffix = info.suffix().toLower();
  // Tested before the MIME type, since a playlist's type can also begin with "audio/" and would
  // get the sound picture.
  if (IsPlaylist(suffix)) {
    return CommandIcon("audio-x-mpegurl");
  }
  // Matching by extension goes by the name alone, so listing a folder opens no files.
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  if (mime.name().startsWith(u"audio/"_s)) {
    return CommandIcon("audio-x-generic");
  }
  if (mime.name() == u"text/plain"_s) {
    return CommandIcon("text-x-generic");
  }
  // The desktop's standard picture of the kind, where it has one.
  for (const QString& name : {mime.iconName(), mime.genericIconName()}) {
    // A theme may lack the exact picture yet have the generic one, so both are tried before the
    // plain page.
    if (QIcon::hasThemeIcon(name)) {
      return QIcon::fromTheme(name);
    }
  }
  return CommandIcon("application-x-generic");
}

QString BrowserIcons::type(const QFileInfo& info) const {
  if (info.isDir()) {
    return info.isRoot() ? u"Диск"_s : u"Папка"_s;
  }
  const QString suffix = info.suffix().toUpper();
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  if (mime.name().startsWith(u"audio/"_s)) {
    return u"Аудиофайл "_s + suffix;
  }
  if (IsPlaylist(info.suffix().toLower())) {
    return u"Плейлист "_s + suffix;
  }
  if (mime.name() == u"text/plain"_s) {
    return u"Текстовый документ"_s;
  }
  // "data.bin" gives "Файл BIN"; a name without a suffix gives just "Файл".
  return suffix.isEmpty() ? u"Файл"_s : u"Файл "_s + suffix;
}

}  // namespace tw
