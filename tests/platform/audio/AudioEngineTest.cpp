#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/NullCapture.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

// A long broadcast renews its encoder session (here every second instead of every 45 days):
// each session has the same header and its send times start again.
TEST(AudioEngine, RenewsTheEncoderSessionBeforeTheSendClockRunsOut) {
  LockedPlayerList list({test::SharedTones().a440, test::SharedTones().b660});  // 2.5 s
  AudioEngine engine(list);
  test::CapturingSink sink;
  EngineSettings settings;
  settings.encoder.desiredBitrate = 64;
  settings.paced = false;
  settings.sessionSeconds = 1;
  bool finished = false;
  QObject::connect(&engine, &AudioEngine::Finished, [&] { finished = true; });
  ASSERT_TRUE(engine.Start(settings, sink, std::make_unique<NullCapture>()).ok());
  EXPECT_EQ(engine.Start(settings, sink, nullptr).error(), QStringLiteral("Component is Busy"));
  ASSERT_TRUE(test::WaitUntil([&] { return finished; }, 20000));
  EXPECT_FALSE(engine.Running());

  const auto sessions = sink.Sessions();
  ASSERT_EQ(sessions.size(), 3u);
  for (const auto& s : sessions) {
    EXPECT_EQ(s.header, sessions[0].header);
    EXPECT_TRUE(s.ended);
    ASSERT_FALSE(s.packets.empty());
    EXPECT_LT(s.sendTimes.front(), sessions[0].sendTimes.back());
  }
}

// A microphone that stalls the engine once, as a slow device or disk would.
class StallingCapture : public NullCapture {
 public:
  void Read(float* out, int frames) override {
    if (++reads_ == 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    NullCapture::Read(out, frames);
  }

 private:
  int reads_ = 0;
};

// After a stall the stream goes on from the present instead of bursting the missed audio:
// 2 s of audio with a 1.5 s stall take about 3.5 s, not 2.
TEST(AudioEngine, GoesOnFromNowAfterAStall) {
  LockedPlayerList list({test::SharedTones().a440, test::SharedTones().a440});
  AudioEngine engine(list);
  test::CapturingSink sink;
  EngineSettings settings;
  bool finished = false;
  QObject::connect(&engine, &AudioEngine::Finished, [&] { finished = true; });
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(engine.Start(settings, sink, std::make_unique<StallingCapture>()).ok());
  ASSERT_TRUE(test::WaitUntil([&] { return finished; }, 20000));
  EXPECT_GE(clock.elapsed(), 3000);
}

}  // namespace
}  // namespace tw
