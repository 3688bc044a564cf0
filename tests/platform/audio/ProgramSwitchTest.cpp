#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/audio/LiveSource.h"
#include "platform/audio/PlaylistSource.h"
#include "platform/audio/ProgramSwitch.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 441;                          // 10 ms
constexpr double kPlaylistHz = 440, kLiveHz = 1000;  // whole cycles in every 50 ms window
constexpr double kWindow = 0.05;

// A presenter's MP3 fed to its source as a client would send it, as fast as there is room.
class Presenter {
 public:
  explicit Presenter(const QString& file)
      : bytes_(test::ReadBytes(file)), source_(std::make_shared<LiveSource>(AudioContainer::Mp3)) {}
  std::shared_ptr<LiveSource> Source() const { return source_; }
  void Feed() {
    while (at_ < bytes_.size() && source_->Room() > 0) {
      at_ += source_->Offer(bytes_.constData() + at_, bytes_.size() - at_);
      if (at_ == bytes_.size()) {
        source_->EndInput();
      }
    }
  }
  // Waits (a little) for the decoder, so the blocks read carry sound, not the gaps of a slow
  // decoder thread.
  void AwaitSound() {
    QElapsedTimer t;
    t.start();
    while (source_->Begun() && !source_->Ready() && t.elapsed() < 5000) {
      Feed();
      QThread::msleep(1);
    }
  }

 private:
  QByteArray bytes_;
  qsizetype at_ = 0;
  std::shared_ptr<LiveSource> source_;
};

struct Heard {
  std::vector<float> out;
  double liveAt = 0, backAt = 0;          // the seconds the switch was asked for each hand-over
  double waitedFrom = -1, waitedTo = -1;  // where PlaylistWaits was on
};

// The playlist's tone for 1 s, then the presenter's for 6 s, then the playlist's again for
// 5 s, read through the switch in 10 ms blocks.
Heard Play(ProgramSwitch& program, PlaylistSource& playlist, Presenter& presenter) {
  Heard h;
  program.Begin(playlist.Format());
  std::vector<float> block(kBlock);
  const auto now = [&h] { return double(h.out.size()) / kRate; };
  while (now() < 12) {
    if (h.liveAt == 0 && now() >= 1) {
      h.liveAt = now();
      program.SetLive(presenter.Source());
    }
    if (h.backAt == 0 && now() >= 7) {
      h.backAt = now();
      program.SetLive(nullptr);
    }
    presenter.Feed();
    presenter.AwaitSound();
    const int n = program.Read(playlist, block.data(), kBlock);
    EXPECT_EQ(n, kBlock);
    if (n <= 0) {
      break;
    }
    if (program.PlaylistWaits()) {
      h.waitedTo = now();
      if (h.waitedFrom < 0) {
        h.waitedFrom = now();
      }
    }
    h.out.insert(h.out.end(), block.begin(), block.end());
  }
  program.End();
  return h;
}

// The share of the presenter's tone in the energy of the window at `t`.
double LiveShare(const std::vector<float>& s, double t) {
  const double live = test::ToneAmplitude(s, kRate, kLiveHz, t, t + kWindow);
  const double list = test::ToneAmplitude(s, kRate, kPlaylistHz, t, t + kWindow);
  return live * live / std::max(live * live + list * list, 1e-12);
}

// The first window from `from` on where the share crosses `level` (rising or falling).
double Crossing(const std::vector<float>& s, double from, double level, bool rising) {
  for (double t = from; t + kWindow < double(s.size()) / kRate; t += 0.005) {
    if (rising ? LiveShare(s, t) >= level : LiveShare(s, t) <= level) {
      return t;
    }
  }
  return -1;
}

// A show's hand-overs are fades, each way: with crossfades on, the presenter's share of the
// energy grows from 10% to 90% over the middle of the playlist's crossfade (equal-power gains
// take 0.59 of the fade for it), and falls the same way at the hand-back; with crossfades off,
// over the middle of 300 ms. The sound holds its power through the fade (no hole), and the
// playlist is held only while the presenter alone is on air.
TEST(ProgramSwitchTest, HandOversFadeOverTheCrossfadeOrAShortFade) {
  struct Case {
    int crossfade;
    double fadeSeconds;
  } cases[] = {{3, 3.0}, {1, 1.0}, {0, 0.3}};
  const QString dir = test::SharedTones().dir;
  const QString list = test::MakeTone(dir, u"switch_list.wav"_s, int(kPlaylistHz), 20, kRate, 1);
  const QString live = test::MakeTone(dir, u"switch_live.mp3"_s, int(kLiveHz), 20, kRate, 1,
                                      {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crossfade);
    LockedPlayerList paths({list});
    PlaylistSource playlist(paths);
    ASSERT_TRUE(playlist.Start().ok());
    ASSERT_EQ(playlist.Format().sampleRate, kRate);
    Presenter presenter(live);
    ProgramSwitch program;
    program.SetCrossfade(c.crossfade);
    const Heard h = Play(program, playlist, presenter);

    // Each fade: where the share passes its first mark after the ask, and where the second.
    struct Fade {
      double asked;
      bool rising;
      double latest;  // the longest wait for the first mark (the presenter's 150 ms first)
      double from = -1, to = -1;
    } up{h.liveAt, true, 0.2}, down{h.backAt, false, 0.05};
    for (Fade* f : {&up, &down}) {
      SCOPED_TRACE(f->rising ? "up" : "down");
      f->from = Crossing(h.out, f->asked, f->rising ? 0.1 : 0.9, f->rising);
      f->to = Crossing(h.out, f->from, f->rising ? 0.9 : 0.1, f->rising);
      ASSERT_GT(f->from, 0);
      ASSERT_GT(f->to, 0);
      EXPECT_LT(f->from - f->asked, f->latest + 0.21 * c.fadeSeconds);
      EXPECT_NEAR(f->to - f->from, 0.59 * c.fadeSeconds, 0.12 * c.fadeSeconds + 0.03);
    }
    const double upFrom = up.from, downTo = down.to;

    for (double t = h.liveAt; t < downTo + 0.5; t += kWindow) {
      EXPECT_GT(test::Rms(h.out, kRate, t, t + kWindow), 0.5 * 0.125 / std::sqrt(2.0)) << t;
    }
    // Held from the fade's end to the hand-back, playing on through both fades.
    EXPECT_NEAR(h.waitedFrom, upFrom + 0.21 * c.fadeSeconds + 0.59 * c.fadeSeconds,
                0.2 * c.fadeSeconds + 0.05);
    EXPECT_NEAR(h.waitedTo, h.backAt, 0.02);
  }
}

}  // namespace
}  // namespace tw
