/*
 * Renames and creates through system calls on paths encoded by LocalPath, and turns errno into a
 * failed Result.
 */
#include "platform/system/FileSystemEdits.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/LocalPath.h"

namespace tw {
namespace {

Result Failed(int error) {
  return Result::Fail(QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

Result FileSystemEdits::Rename(const QString& from, const QString& to) {
  const QByteArray source = LocalPath::Encode(from);
  const QByteArray target = LocalPath::Encode(to);
  struct stat info {};
  // rename() would replace an existing file silently; the operator asked for a new name.
  if (::lstat(target.constData(), &info) == 0 && source != target) {
    // lstat does not follow links, so a dangling link also counts as taken; an unchanged name goes
    // on to rename(), which leaves it alone.
    return Failed(EEXIST);
  }
  if (std::rename(source.constData(), target.constData()) != 0) {
    return Failed(errno);
  }
  return Result::Ok();
}

Result FileSystemEdits::MakeFolder(const QString& path) {
  const QByteArray name = LocalPath::Encode(path);
  // The umask narrows 0777; a name already taken fails with EEXIST.
  if (::mkdir(name.constData(), 0777) != 0) {
    return Failed(errno);
  }
  return Result::Ok();
}

}  // namespace tw
