#include "platform/text/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/LocalPath.h"

namespace tw {
namespace {

// Closes the descriptor it owns.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

}  // namespace

std::optional<QByteArray> RegularFile::Read(const QString& path) {
  if (path.isEmpty()) {
    return std::nullopt;
  }
  // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a writer; fstat
  // then tells what was opened, so no check-then-open race lets a FIFO in.
  const Descriptor file{
      ::open(LocalPath::Encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size));
  char chunk[65536];
  while (true) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    bytes.append(chunk, qsizetype(n));
  }
  return bytes;
}

}  // namespace tw
