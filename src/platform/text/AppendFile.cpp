/*
 * Keeps one regular file open for appending. A descriptor below zero means closed, and path_
 * serves the messages and the lookups by name. Size, ReadAll and Append work on the descriptor, so
 * they follow the file even after it is renamed or deleted; StillAtPath tells whether that has
 * happened. Close syncs the data to disk and reports errors, which the destructor does not.
 */
#include "platform/text/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>

#include "platform/text/WriteAll.h"

namespace tw {

AppendFile::~AppendFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

Result AppendFile::Failed(int err) const {
  return Result::Fail(path_ + QStringLiteral(": ") + SystemReason(err));
}

Result AppendFile::Open(const QString& path) {
  return OpenFile(path, true);
}

Result AppendFile::Extend(const QString& path) {
  return OpenFile(path, false);
}

// The old file is let go and path_ replaced before the new open, so after a failure the object is
// closed and its message names the new path.
Result AppendFile::OpenFile(const QString& path, bool empty) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  path_ = path;
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of blocking the open.
  // Readable too, so what was written can still be saved when the name is gone.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    return Failed(errno);
  }
  struct stat st {};
  // Checked on the descriptor rather than the name, which could come to mean another file in
  // between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Failed(EINVAL);
  }
  if (empty && ::ftruncate(fd, 0) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return Failed(err);
  }
  fd_ = fd;
  return Result::Ok();
}

Result AppendFile::Append(QByteArrayView bytes) {
  if (fd_ < 0) {
    return Failed(EBADF);
  }
  const Result written = WriteAll(fd_, bytes);
  return written ? written : Result::Fail(path_ + QStringLiteral(": ") + written.error());
}

Result AppendFile::Truncate() {
  if (fd_ < 0) {
    return Failed(EBADF);
  }
  // With O_APPEND the next write lands at the new end, offset 0, without a seek.
  return ::ftruncate(fd_, 0) == 0 ? Result::Ok() : Failed(errno);
}

qint64 AppendFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    return -1;
  }
  return qint64(st.st_size);
}

// Device and inode together identify a file, so a new file under the same name does not match.
bool AppendFile::StillAtPath() const {
  struct stat open {};
  struct stat named {};
  return fd_ >= 0 && ::fstat(fd_, &open) == 0 &&
         ::stat(QFile::encodeName(path_).constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::optional<QByteArray> AppendFile::ReadAll() const {
  const qint64 size = Size();
  if (size < 0) {
    return std::nullopt;
  }
  QByteArray bytes(size, Qt::Uninitialized);
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, std::size_t(size - done), done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Zero here means the file shrank after Size was taken; a partial copy is not returned.
    if (n <= 0) {
      return std::nullopt;
    }
    done += n;
  }
  return bytes;
}

// If the rename fails, the current file stays open and usable. After it succeeds, Open creates a
// fresh file under the old name.
Result AppendFile::RollTo(const QString& older) {
  if (fd_ < 0) {
    return Failed(EBADF);
  }
  if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(older).constData()) != 0) {
    return Failed(errno);
  }
  return Open(path_);
}

Result AppendFile::Close() {
  if (fd_ < 0) {
    return Result::Ok();
  }
  const int fd = fd_;
  // Cleared first, so neither a second Close nor the destructor closes the same number again.
  fd_ = -1;
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  if (::close(fd) != 0 || !synced) {
    return Failed(synced ? errno : err);
  }
  return Result::Ok();
}

}  // namespace tw
