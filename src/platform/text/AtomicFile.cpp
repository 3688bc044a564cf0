/*
 * Goes through a temporary in the target's own folder, since a rename replaces a name in one step
 * only within a file system. Until that rename succeeds, a failure unlinks any temporary made and
 * leaves the target as it was. RemoveStale cannot tell an abandoned temporary from one in use, so
 * it must not run during a Write to the same names.
 */
#include "platform/text/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include "platform/system/LocalPath.h"
#include "platform/text/WriteAll.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

constexpr const char kTempSuffix[] = ".tmp-XXXXXX";  // mkstemp's pattern

Result Failed(const QString& path, const QString& reason) {
  return Result::Fail(path + QStringLiteral(": ") + reason);
}

}  // namespace

Result AtomicFile::Write(const QString& path, const QByteArray& bytes) {
  const QByteArray target = LocalPath::Encode(path);
  QByteArray temp = target + kTempSuffix;
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return Failed(path, SystemReason(errno));
  }
  // mkstemp creates 0600: keep the mode of the file being replaced, else an ordinary 0644.
  struct stat old {};
  ::fchmod(fd, ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644);

  if (const Result written = WriteAll(fd, bytes); !written) {
    ::close(fd);
    ::unlink(temp.constData());
    return Failed(path, written.error());
  }
  // The data must reach the disk before the rename, or a power loss could leave the target's name
  // on an empty or partial file.
  if (::fsync(fd) != 0) {
    // Saved first, as close and unlink may change errno.
    const int err = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return Failed(path, SystemReason(err));
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    return Failed(path, SystemReason(err));
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    return Failed(path, SystemReason(err));
  }
  // Make the rename itself durable.
  const QByteArray dir = LocalPath::Encode(QFileInfo(path).absolutePath());
  const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
  // The target is already replaced by now, so a folder that cannot be opened or flushed is not
  // reported as a failure.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return Result::Ok();
}

}  // namespace tw

namespace tw {

void AtomicFile::RemoveStale(const QString& folder, const QStringList& names) {
  static const QRegularExpression kStale(u"^(.+)\\.tmp-[A-Za-z0-9]{6}$"_s);
  const QDir dir(folder);
  for (const QFileInfo& entry :
       dir.entryInfoList({u"*.tmp-??????"_s}, QDir::Files | QDir::Hidden)) {
    // "list.txt.tmp-a1B2c3" captures "list.txt". QDir::Files also lists links to files, hence the
    // separate link test.
    const QRegularExpressionMatch match = kStale.match(entry.fileName());
    if (match.hasMatch() && names.contains(match.captured(1)) && !entry.isSymLink()) {
      QFile::remove(entry.filePath());
    }
  }
}

}  // namespace tw
