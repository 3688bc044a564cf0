#include "platform/audio/PlaylistSource.h"

using namespace Qt::StringLiterals;

namespace tw {

PlaylistSource::PlaylistSource(PlayerList& list) : list_(list) {}

Result PlaylistSource::Start() {
  Stop();
  const int count = list_.Count();
  if (count <= 0) {
    return Result::Fail(u"The playlist is empty"_s);
  }
  if (list_.CurrentIndex() < 0 || list_.CurrentIndex() >= count) {
    list_.SetCurrentIndex(0);
  }
  format_ = {};
  if (!OpenCurrent()) {
    return Result::Fail(error_);
  }
  playing_ = true;
  return Result::Ok();
}

void PlaylistSource::Stop() {
  playing_ = false;
  jump_ = false;
  next_ = -1;
  ended_ = false;
  decoder_.Close();
  path_.clear();
}

bool PlaylistSource::OpenCurrent() {
  const int index = list_.CurrentIndex();
  path_ = list_.Path(index);
  Result r = decoder_.Open(path_, channels_, format_);
  if (!r) {
    error_ = r.error();
    return false;
  }
  if (!format_.valid()) {
    format_ = decoder_.Format();
  }
  if (itemChanged_) {
    itemChanged_(index);
  }
  return true;
}

void PlaylistSource::SetCurrentIndex(int i) {
  if (i < 0 || (i != 0 && i > list_.Count() - 1)) {
    return;
  }
  list_.SetCurrentIndex(i);
  if (playing_) {
    next_ = -1;  // chosen for the file being left
    jump_ = true;
  }
}

int PlaylistSource::Read(float* out, int frames) {
  if (!playing_ || ended_) {
    return 0;
  }
  int done = 0;
  while (done < frames) {
    if (jump_.exchange(false)) {
      if (!OpenCurrent()) {
        return -1;
      }
    }
    const int got = decoder_.Read(out + size_t(done) * format_.channels, frames - done);
    done += got;
    if (got > 0) {
      continue;
    }
    if (jump_) {
      continue;  // the main thread chose the next file just now
    }
    const int index = list_.CurrentIndex();
    const int count = list_.Count();
    if (const int next = next_.exchange(-1); next >= 0 && next < count) {
      list_.SetCurrentIndex(next);
      if (!OpenCurrent()) {
        return -1;
      }
      continue;
    }
    if (index >= count - 1) {
      ended_ = true;
      decoder_.Close();
      break;
    }
    list_.SetCurrentIndex(index + 1);
    if (!OpenCurrent()) {
      return -1;
    }
  }
  return done;
}

}  // namespace tw
