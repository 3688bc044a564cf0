#include "platform/system/StationFolder.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Creates the folder (and its parents) when missing and checks that files can be written
// there, so a wrong --home fails at start and not at the first save.
Result MakeUsable(const QString& folder) {
  const std::filesystem::path path(QFile::encodeName(folder).toStdString());
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    return Result::Fail(u"Cannot create the station folder "_s + folder + u": "_s +
                        QString::fromLocal8Bit(ec.message()));
  }
  if (!QFileInfo(folder).isDir()) {
    return Result::Fail(u"The station folder "_s + folder + u" is not a folder"_s);
  }
  if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
    return Result::Fail(u"The station folder "_s + folder + u" is not writable"_s);
  }
  return Result::Ok();
}

bool IsWritableFolder(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() &&
         ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// An installed program: its executable in a prefix's bin folder, or anywhere under /usr or
// /opt. Its folder belongs to the system (and is writable to root), never to one station.
bool IsInstalledFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
  return QFileInfo(clean).fileName() == u"bin"_s || clean.startsWith(u"/usr/"_s) ||
         clean == u"/usr"_s || clean.startsWith(u"/opt/"_s) || clean == u"/opt"_s;
}

QString DataHome() {
  // A relative XDG_DATA_HOME is invalid and to be ignored.
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
    return xdg;
  }
  return QDir::homePath() + u"/.local/share"_s;
}

}  // namespace

Result StationFolder::Resolve(const QString& homeArgument, const QString& executableFolder,
                              QString* folder) {
  QString chosen;
  if (!homeArgument.isEmpty()) {
    chosen = QDir::cleanPath(QDir(homeArgument).absolutePath());
  } else if (IsWritableFolder(executableFolder) && !IsInstalledFolder(executableFolder)) {
    *folder = QDir::cleanPath(QDir(executableFolder).absolutePath());
    return Result::Ok();
  } else {
    chosen = QDir::cleanPath(DataHome() + u"/tonwell-station"_s);
  }
  Result made = MakeUsable(chosen);
  if (!made) {
    return made;
  }
  *folder = chosen;
  return Result::Ok();
}

}  // namespace tw
