#include "platform/audio/PlaylistSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace tw {

PlaylistSource::PlaylistSource(PlayerList& list) : list_(list) {}

void PlaylistSource::SetLoudness(const LoudnessTable* table) {
  decks_[0].Gain().SetTable(table);
  decks_[1].Gain().SetTable(table);
}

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
  if (OpenFrom(OnAir(), list_.CurrentIndex(), true) != Opened::kYes) {
    return Result::Fail(error_);
  }
  TakeOver(OnAir());
  playing_ = true;
  return Result::Ok();
}

void PlaylistSource::Stop() {
  playing_ = false;
  jump_ = false;
  skip_ = false;
  next_ = -1;
  ended_ = false;
  noFollowing_ = false;
  failures_ = 0;
  fading_ = false;
  announced_ = false;
  fadeLength_ = 0;
  fadePos_ = 0;
  decks_[0].Close();
  decks_[1].Close();
  onAir_ = 0;
  path_.clear();
}

void PlaylistSource::TakeOver(const TrackDeck& deck) {
  // An index the operator set just now is left for the jump it asks for.
  if (!jump_) {
    list_.SetCurrentIndex(deck.Row());
  }
  path_ = deck.Path();
  announcedDeck_ = int(&deck - decks_);
  noFollowing_ = false;
  // Marked before the announcement goes out, so the answer to it is never overwritten.
  next_ = choiceAwaited_ ? kUnchosen : -1;
  choiceWaited_ = 0;
  if (itemChanged_) {
    itemChanged_(deck.Row());
  }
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

PlaylistSource::Opened PlaylistSource::OpenFrom(TrackDeck& deck, int index, bool now) {
  while (true) {
    if (now) {
      list_.SetCurrentIndex(index);
    }
    const QString path = list_.Path(index);
    Result r = deck.Open(index, path, channels_, format_, 2 * crossfade_);
    if (r && deck.Trimmed()) {
      // Twice the fade ahead: where the sound ends is known a fade before, and so is whether
      // this track is too short for a whole fade in and out.
      deck.Fill();
      if (deck.Ended() && deck.Length() == 0) {
        r = Result::Fail(u"Cannot decode "_s + path + u": no audio"_s);
      }
    }
    if (r) {
      if (!format_.valid()) {
        format_ = deck.Format();
      }
      return Opened::kYes;
    }
    deck.Close();
    if (!Failed(path, r.error())) {
      return Opened::kFailed;
    }
    const int count = list_.Count();
    if (index + 1 < count) {
      ++index;
    } else if (wrap_ && count >= 2) {
      index = 0;
    } else {
      return Opened::kEnded;  // a failed last row ends the list as its end would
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

bool PlaylistSource::ChoicePending() const {
  return choiceAwaited_ && next_ == kUnchosen &&
         choiceWaited_ < (long long)kChoiceWaitSeconds * format_.sampleRate;
}

int PlaylistSource::Following() {
  const int index = list_.CurrentIndex();
  const int count = list_.Count();
  if (const int next = next_.exchange(-1); next >= 0 && next < count) {
    return next;
  }
  return index < count - 1 ? index + 1 : -1;
}

int PlaylistSource::SwitchTo(int row) {
  const long long quick = (long long)crossfade_ * format_.sampleRate / 4;
  if (quick <= 0 || !OnAir().Trimmed()) {
    fading_ = false;
    decks_[1 - onAir_].Close();
    const Opened opened = OpenFrom(OnAir(), row, true);
    if (opened == Opened::kYes) {
      TakeOver(OnAir());
      return 0;
    }
    OnAir().Close();
    ended_ = opened == Opened::kEnded;
    return ended_ ? 1 : -1;
  }
  if (fading_ && row == Incoming().Row() && !announced_) {
    // The move is to the track already fading in (the list still shows the old one on air):
    // the fade only hurries, from where it is on its curve.
    const double at = double(fadePos_) / double(std::max(fadeLength_, 1LL));
    fadeLength_ = std::min(quick, fadeLength_);
    fadePos_ = std::llround(at * double(fadeLength_));
    return 0;
  }
  double from = 0;  // where on its curve the new fade begins
  if (fading_) {
    // The track fading out is dropped; the one fading in goes out from the gain it has.
    from = 1.0 - double(fadePos_) / double(std::max(fadeLength_, 1LL));
    OnAir().Close();
    onAir_ = 1 - onAir_;
    fading_ = false;
  } else {
    Incoming().Close();
  }
  const Opened opened = OpenFrom(Incoming(), row, true);
  if (opened != Opened::kYes) {
    decks_[0].Close();
    decks_[1].Close();
    ended_ = opened == Opened::kEnded;
    return ended_ ? 1 : -1;
  }
  TrackDeck& on = OnAir();
  TrackDeck& in = Incoming();
  on.Fill();
  long long length = std::min(quick, on.Ahead());
  if (in.Trimmed()) {
    length = std::min(length, in.Lookahead() / 2);
    if (in.Ended()) {
      length = std::min(length, in.Length() / 2);
    }
  } else {
    length = 0;
  }
  fading_ = true;
  announced_ = false;
  fadeLength_ = length;
  fadePos_ = std::llround(from * double(length));
  return 0;
}

int PlaylistSource::Prepare() {
  TrackDeck& on = OnAir();
  on.Fill();
  // The longest fade this track allows: its share of the look-ahead, half of its sound.
  const long long longest = std::min(on.Lookahead() / 2, on.Length() / 2);
  if (!on.Ended() || on.Ahead() > longest || ChoicePending()) {
    return 0;
  }
  const int row = Following();
  if (row < 0) {
    return 0;
  }
  const Opened opened = OpenFrom(Incoming(), row, false);
  if (opened == Opened::kFailed) {
    return -1;
  }
  if (opened == Opened::kEnded) {
    noFollowing_ = true;
    return 0;
  }
  TrackDeck& in = Incoming();
  long long length = longest;
  if (in.Trimmed()) {
    length = std::min(length, in.Lookahead() / 2);
    if (in.Ended()) {
      length = std::min(length, in.Length() / 2);
    }
  } else {
    length = 0;  // crossfades were turned off: the next track follows without overlap
  }
  fadeLength_ = length;
  return 0;
}

int PlaylistSource::MixFade(float* out, int frames) {
  const int n = int(std::min<long long>(frames, fadeLength_ - fadePos_));
  if (n > 0) {
    const int channels = format_.channels;
    const size_t samples = size_t(n) * size_t(channels);
    incoming_.resize(std::max(incoming_.size(), samples));
    const int outgoing = OnAir().Read(out, n);
    std::fill(out + size_t(outgoing) * size_t(channels), out + samples, 0.0f);
    const int coming = Incoming().Read(incoming_.data(), n);
    std::fill(incoming_.begin() + std::ptrdiff_t(size_t(coming) * size_t(channels)),
              incoming_.begin() + std::ptrdiff_t(samples), 0.0f);
    // Equal power: cos² + sin² = 1, so two uncorrelated tracks keep the loudness through.
    // The curves' angle steps by a rotation: two products a frame instead of cos and sin.
    const double step = std::numbers::pi / 2.0 / double(fadeLength_);
    const double angle = (double(fadePos_) + 0.5) * step;
    const double turnCos = std::cos(step), turnSin = std::sin(step);
    double down = std::cos(angle), up = std::sin(angle);
    for (int i = 0; i < n; ++i) {
      float* frame = out + size_t(i) * size_t(channels);
      const float* other = incoming_.data() + size_t(i) * size_t(channels);
      for (int c = 0; c < channels; ++c) {
        frame[c] = frame[c] * float(down) + other[c] * float(up);
      }
      const double nextDown = down * turnCos - up * turnSin;
      up = up * turnCos + down * turnSin;
      down = nextDown;
    }
    fadePos_ += n;
    if (outgoing > 0 || coming > 0) {
      failures_ = 0;
    }
  }
  if (!announced_ && 2 * fadePos_ >= fadeLength_) {
    announced_ = true;
    TakeOver(Incoming());
  }
  if (fadePos_ >= fadeLength_) {
    EndFade();
  }
  return n;
}

void PlaylistSource::EndFade() {
  OnAir().Close();
  onAir_ = 1 - onAir_;
  fading_ = false;
  fadeLength_ = 0;
  fadePos_ = 0;
}

int PlaylistSource::Read(float* out, int frames) {
  if (!playing_ || ended_) {
    return 0;
  }
  int done = 0;
  while (done < frames) {
    int moved = 0;
    if (jump_.exchange(false)) {
      skip_ = false;
      moved = SwitchTo(list_.CurrentIndex());
    } else if (!ChoicePending() && skip_.exchange(false)) {
      if (const int row = noFollowing_ ? -1 : Following(); row >= 0) {
        moved = SwitchTo(row);
      } else {
        decks_[0].Close();
        decks_[1].Close();
        fading_ = false;
        ended_ = true;
        moved = 1;
      }
    }
    if (moved != 0) {
      return moved < 0 ? -1 : done;
    }
    float* at = out + size_t(done) * size_t(format_.channels);
    if (fading_) {
      done += MixFade(at, frames - done);
      continue;
    }
    TrackDeck& on = OnAir();
    int want = frames - done;
    if (on.Trimmed()) {
      if (!Incoming().IsOpen() && !noFollowing_ && Prepare() < 0) {
        return -1;
      }
      if (Incoming().IsOpen()) {
        const long long ahead = on.Ahead();  // exact: the next one opens only after the end
        if (ahead <= fadeLength_) {
          fading_ = true;
          announced_ = false;
          fadeLength_ = ahead;
          fadePos_ = 0;
          continue;
        }
        want = int(std::min<long long>(want, ahead - fadeLength_));
      }
    }
    const int got = on.Read(at, want);
    done += got;
    if (got > 0) {
      failures_ = 0;
      continue;
    }
    if (jump_ || (skip_ && !ChoicePending())) {
      continue;  // the main thread chose the next file just now
    }
    if (ChoicePending()) {
      // Another row would be a guess the choice then contradicts: a moment of silence instead.
      std::fill(at, out + size_t(frames) * size_t(format_.channels), 0.0f);
      choiceWaited_ += frames - done;
      return frames;
    }
    // The open file has ended. One that gave nothing at all is a failure like one that does
    // not open, so a list of such files ends instead of spinning here.
    if (on.Decoded() == 0 &&
        !Failed(on.Path(), u"Cannot decode "_s + on.Path() + u": no audio"_s)) {
      on.Close();
      return -1;
    }
    const int following = noFollowing_ ? -1 : Following();
    if (following < 0) {
      ended_ = true;
      on.Close();
      break;
    }
    const Opened opened = OpenFrom(on, following, true);
    if (opened == Opened::kYes) {
      TakeOver(on);
      continue;
    }
    ended_ = opened == Opened::kEnded;
    return ended_ ? done : -1;
  }
  return done;
}

}  // namespace tw
