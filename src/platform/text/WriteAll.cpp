/*
 * Repeats write(2) until no byte is left and turns errno values into text. Empty input succeeds
 * without a call.
 */
#include "platform/text/WriteAll.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tw {

QString SystemReason(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

Result WriteAll(int fd, QByteArrayView bytes) {
  const char* p = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Result::Fail(SystemReason(errno));
    }
    // write may take fewer bytes than asked; the next turn offers the rest.
    p += n;
    left -= n;
  }
  return Result::Ok();
}

}  // namespace tw
