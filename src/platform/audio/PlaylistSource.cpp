#include "platform/audio/PlaylistSource.h"

#include <algorithm>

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
  failures_ = 0;
  if (OpenFrom(list_.CurrentIndex()) != Opened::kYes) {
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
  failures_ = 0;
  decoder_.Close();
  path_.clear();
}

bool PlaylistSource::OpenCurrent() {
  const int index = list_.CurrentIndex();
  path_ = list_.Path(index);
  fileFrames_ = 0;
  Result r = decoder_.Open(path_, channels_, format_);
  if (!r) {
    error_ = r.error();
    errorPath_ = path_;
    return false;
  }
  if (!format_.valid()) {
    format_ = decoder_.Format();
  }
  gain_.Begin(format_, path_);
  if (itemChanged_) {
    itemChanged_(index);
  }
  return true;
}

bool PlaylistSource::Failed(const QString& path, const QString& error) {
  error_ = error;
  errorPath_ = path;
  // The failure that leaves no row to play ends the stream, and is told as its failure: told
  // here as a skipped track too, it would be reported twice.
  const bool more = ++failures_ < std::max(list_.Count(), 1);
  if (more && trackFailed_) {
    trackFailed_(path, error);
  }
  return more;
}

PlaylistSource::Opened PlaylistSource::OpenFrom(int index) {
  while (true) {
    list_.SetCurrentIndex(index);
    if (OpenCurrent()) {
      return Opened::kYes;
    }
    decoder_.Close();
    if (!Failed(errorPath_, error_)) {
      return Opened::kFailed;
    }
    const int count = list_.Count();
    if (index + 1 < count) {
      ++index;
    } else if (wrap_ && count >= 2) {
      index = 0;
    } else {
      ended_ = true;  // a failed last row ends the list as its end would
      return Opened::kEnded;
    }
  }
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
  // Opens the row chosen next, or the first after it that opens: 0 when one is open, 1 when
  // the list has ended, -1 when every row has failed.
  auto open = [this](int index) {
    const Opened opened = OpenFrom(index);
    return opened == Opened::kYes ? 0 : opened == Opened::kEnded ? 1 : -1;
  };
  while (done < frames) {
    if (jump_.exchange(false)) {
      if (const int r = open(list_.CurrentIndex()); r != 0) {
        return r < 0 ? -1 : done;
      }
    }
    float* at = out + size_t(done) * format_.channels;
    const int got = decoder_.Read(at, frames - done);
    gain_.Process(at, got);
    done += got;
    fileFrames_ += got;
    if (got > 0) {
      failures_ = 0;
      continue;
    }
    if (jump_) {
      continue;  // the main thread chose the next file just now
    }
    // The open file has ended. One that gave nothing at all is a failure like one that does
    // not open, so a list of such files ends instead of spinning here.
    if (fileFrames_ == 0 && !Failed(path_, u"Cannot decode "_s + path_ + u": no audio"_s)) {
      decoder_.Close();
      return -1;
    }
    const int index = list_.CurrentIndex();
    const int count = list_.Count();
    int following = -1;
    if (const int next = next_.exchange(-1); next >= 0 && next < count) {
      following = next;
    } else if (index < count - 1) {
      following = index + 1;
    }
    if (following < 0) {
      ended_ = true;
      decoder_.Close();
      break;
    }
    if (const int r = open(following); r != 0) {
      return r < 0 ? -1 : done;
    }
  }
  return done;
}

}  // namespace tw
