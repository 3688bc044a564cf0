#include "platform/audio/PcmWavReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/system/LocalPath.h"
#include "platform/text/WriteAll.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kBytesPerSample = 2;
// Chunks looked through for "fmt " and "data" before the file is left to the general decoder.
constexpr int kMaxChunks = 64;
// The extensible format's subformat GUID for integer PCM.
constexpr unsigned char kPcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatExtensible = 0xFFFE;

quint16 Le16(const unsigned char* p) {
  return quint16(p[0] | (p[1] << 8));
}
quint32 Le32(const unsigned char* p) {
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Reads exactly size bytes; false at the end of the file or on an error.
bool ReadExactly(int fd, unsigned char* to, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, to, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    to += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

PcmWavReader::~PcmWavReader() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool PcmWavReader::Open(const QString& path) {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  format_ = {};
  statedFrames_ = framesLeft_ = 0;
  carry_ = 0;
  ended_ = false;
  damage_.clear();
  fd_ = ::open(LocalPath::Encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !ReadHeader()) {
    ::close(fd_);
    fd_ = -1;
    format_ = {};
    return false;
  }
  // The data the header states, as far as the file holds it: a file cut short reads as far
  // as it goes, as the general decoder reads it.
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  const long long held = at < 0 ? 0 : (st.st_size - at) / (kBytesPerSample * format_.channels);
  statedFrames_ = std::min(statedFrames_, std::max(held, 0LL));
  framesLeft_ = statedFrames_;
  return true;
}

bool PcmWavReader::ReadHeader() {
  unsigned char riff[12];
  if (!ReadExactly(fd_, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool haveFormat = false;
  for (int i = 0; i < kMaxChunks; ++i) {
    unsigned char head[8];
    if (!ReadExactly(fd_, head, sizeof head)) {
      return false;
    }
    const quint32 size = Le32(head + 4);
    if (std::memcmp(head, "data", 4) == 0) {
      // A size of 0 or all ones is a stream's header written before its length was known.
      if (!haveFormat || size == 0 || size == 0xFFFFFFFFu) {
        return false;
      }
      statedFrames_ = size / quint32(kBytesPerSample * format_.channels);
      return true;
    }
    const off_t skip = off_t(size) + (size & 1);  // chunks are padded to an even length
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16 && size <= 64) {
      unsigned char fmt[64];
      if (!ReadExactly(fd_, fmt, size) || ((size & 1) != 0 && ::lseek(fd_, 1, SEEK_CUR) < 0)) {
        return false;
      }
      const quint16 tag = Le16(fmt);
      const int channels = Le16(fmt + 2);
      const quint32 rate = Le32(fmt + 4);
      const int blockAlign = Le16(fmt + 12);
      const int bits = Le16(fmt + 14);
      const bool pcm =
          tag == kFormatPcm || (tag == kFormatExtensible && size >= 40 &&
                                std::memcmp(fmt + 24, kPcmSubformat, sizeof kPcmSubformat) == 0);
      if (!pcm || bits != 8 * kBytesPerSample || channels < 1 || channels > 2 || rate == 0 ||
          rate > 768000 || blockAlign != kBytesPerSample * channels) {
        return false;
      }
      format_ = {int(rate), channels};
      haveFormat = true;
    } else if (::lseek(fd_, skip, SEEK_CUR) < 0) {
      return false;
    }
  }
  return false;
}

double PcmWavReader::DurationSeconds() const {
  return format_.valid() ? double(statedFrames_) / format_.sampleRate : 0;
}

int PcmWavReader::Read(float* out, int frames) {
  if (fd_ < 0 || frames <= 0 || ended_) {
    return 0;
  }
  const size_t frameBytes = size_t(kBytesPerSample * format_.channels);
  const size_t want = size_t(std::min<long long>(frames, framesLeft_));
  bytes_.resize(want * frameBytes);
  size_t have = carry_;
  while (have < frameBytes && want > 0) {
    const ssize_t n = ::read(fd_, bytes_.data() + have, bytes_.size() - have);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && damage_.isEmpty()) {
      damage_ = u"cannot read: "_s + SystemReason(errno);
    }
    if (n <= 0) {
      break;
    }
    have += size_t(n);
    // Whole frames as soon as there are any: the rest of the block comes with the next read.
    if (have >= frameBytes) {
      break;
    }
  }
  const size_t got = have / frameBytes;
  const size_t samples = got * size_t(format_.channels);
  const unsigned char* p = bytes_.data();
  for (size_t i = 0; i < samples; ++i) {
    // The general decoder's scale for 16-bit samples, so both give the same floats.
    out[i] = float(qint16(Le16(p + i * kBytesPerSample))) * (1.0f / 32768.0f);
  }
  carry_ = have - got * frameBytes;
  std::memmove(bytes_.data(), bytes_.data() + got * frameBytes, carry_);
  framesLeft_ -= qint64(got);
  if (got == 0) {
    ended_ = true;
  }
  return int(got);
}

}  // namespace tw
