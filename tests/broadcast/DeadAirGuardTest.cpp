#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "broadcast/Broadcast.h"
#include "broadcast/DeadAirGuard.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Two silent tracks before a tone, with the guard at 1 s and a clock that moves 40 s at each
// silence: the first silence skips its track, the next (40 s on) is only reported, the third
// (80 s after the skip) skips again, and the tone plays.
TEST(DeadAirTest, SkipsASilentTrackAndOnlyReportsASecondSilenceWithinAMinute) {
  const QString dir = test::SharedTones().dir;
  const QString first = test::MakeTone(dir, u"dead_a.wav"_s, 0, 3.0);
  const QString second = test::MakeTone(dir, u"dead_b.wav"_s, 0, 6.0);
  LockedPlayerList list({first, second, test::SharedTones().a440});
  test::FakeStreamOutput output;
  Broadcast broadcast(list, output);
  broadcast.SetMicrophoneVolume(0);  // the microphone is off
  Observable<int> seconds{1};
  Observable<bool> microphoneOn{false};
  EventReport report;
  report.AddDate.Set(false);
  auto now = std::chrono::steady_clock::time_point{};
  DeadAirGuard guard(seconds, microphoneOn, report, broadcast, [&now] {
    const auto at = now;
    now += std::chrono::seconds(40);
    return at;
  });
  std::vector<int> items;
  bool done = false;
  QObject::connect(&broadcast, &Broadcast::PlayItemChanged, [&](int i) { items.push_back(i); });
  QObject::connect(&broadcast, &Broadcast::Done, [&] { done = true; });
  ASSERT_TRUE(broadcast.Run().ok());
  ASSERT_TRUE(test::WaitUntil([&] { return done; }, 20000));

  EXPECT_EQ(items, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(report.Lines(),
            (QStringList{ReportText::DeadAirSkipped(1, u"dead_a.wav"_s), ReportText::DeadAir(1),
                         ReportText::DeadAirSkipped(1, u"dead_b.wav"_s)}));
  // 1 s of the first, 2 s of the second, then the tone's 1 s; without the guard 10 s.
  const QString heard = dir + u"/dead_air.asf"_s;
  test::WriteBytes(heard, output.sink.File());
  const std::vector<float> samples = test::DecodeWithFfmpeg(heard, 44100);
  EXPECT_NEAR(double(samples.size()) / 44100, 4.0, 0.5);
  EXPECT_NEAR(test::ToneFrequency(samples, 44100, double(samples.size()) / 44100 - 0.8,
                                  double(samples.size()) / 44100 - 0.2),
              440, 4.4);
}

}  // namespace
}  // namespace tw
