/*
 * Tests the mixer, the level meter, the ring buffer and the capture devices one by one, without
 * running an engine. The capture test leans on the level meter to tell sound from silence, so a
 * fault in the meter can show up there too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/FileCapture.h"
#include "platform/audio/LevelMeter.h"
#include "platform/audio/NullCapture.h"
#include "platform/audio/PortAudioCapture.h"
#include "platform/audio/RealTimeMixer.h"
#include "platform/audio/SpscRing.h"
#include "support/EngineTestSupport.h"

namespace tw {
namespace {

TEST(RealTimeMixer, HalvesTheSumOfTheScaledInputs) {
  struct Case {
    int v1, v2;
    float mic, music, out;
  };
  // The output is (mic * v1 + music * v2) / 65535 / 2. With volume 30000 and a mic sample of 1.0
  // that is about 0.229; 70000 and -5 count as 65535 and 0, which gives 0.5.
  const Case cases[] = {
      {65535, 65535, 0.5f, 0.5f, 0.5f},  {65535, 65535, 0.0f, 0.8f, 0.4f},
      {0, 65535, 1.0f, 0.6f, 0.3f},      {65535, 0, 0.6f, 1.0f, 0.3f},
      {0, 0, 1.0f, 1.0f, 0.0f},          {30000, 65535, 1.0f, 0.0f, float(30000.0 / 65535 / 2)},
      {65535, 65535, -1.0f, 1.0f, 0.0f}, {70000, -5, 1.0f, 1.0f, 0.5f},  // volumes are clamped
  };
  for (const Case& c : cases) {
    RealTimeMixer m;
    m.SetVolume1(c.v1);
    m.SetVolume2(c.v2);
    // A value no case expects, so an output left unwritten can't pass for silence.
    float out = 99;
    m.Mix(&c.mic, &c.music, &out, 1);
    EXPECT_NEAR(out, c.out, 1e-6) << c.v1 << " " << c.v2 << " " << c.mic << " " << c.music;
  }
}

TEST(LevelMeter, PeakOnASixtyDecibelScale) {
  struct Case {
    float peak;
    int level;
    float beside = 0.0f;  // a second sample further on
  };
  // The level is 100 * (1 + dB / 60), held to 0..100: -30 dB gives 50, a peak of 0.5 is about -6
  // dB and gives 90, and 1e-5 is -100 dB and gives 0. A NaN is passed over, and the -0.5 after it
  // still counts.
  for (const Case& c :
       {Case{0.0f, 0}, Case{1.0f, 100}, Case{-1.0f, 100},
        Case{float(std::pow(10.0, -30.0 / 20)), 50}, Case{1e-5f, 0}, Case{-0.5f, 90, 0.25f},
        Case{-0.0f, 0}, Case{INFINITY, 100}, Case{NAN, 90, -0.5f}}) {
    std::vector<float> block(4410, 0.0f);
    block[100] = c.peak;
    block[3001] = c.beside;
    EXPECT_EQ(LevelMeter::Level(block.data(), block.size()), c.level) << c.peak;
  }
}

TEST(SpscRing, KeepsOrderAcrossThreadsAndCountsOverrun) {
  SpscRing<float> ring(1000);
  // The capacity is rounded up from 1000 to 1024, so a push of 1500 stores 1024 and counts 476 as
  // overrun.
  EXPECT_EQ(ring.Capacity(), 1024u);
  std::vector<float> big(1500, 1.0f);
  EXPECT_EQ(ring.Push(big.data(), big.size()), 1024u);
  EXPECT_EQ(ring.Overrun(), 476u);
  std::vector<float> out(2000);
  EXPECT_EQ(ring.Pop(out.data(), out.size()), 1024u);

  constexpr int kTotal = 200000;
  std::thread producer([&] {
    float next = 0;
    // Chunks of 37 against pops of 61 don't divide 1024, so transfers straddle the ring's wrap.
    std::vector<float> chunk(37);
    while (next < kTotal) {
      for (auto& v : chunk) {
        v = next++;
      }
      size_t done = 0;
      while (done < chunk.size()) {
        // A full ring takes only part of a chunk, so the rest is offered again until it fits.
        done += ring.Push(chunk.data() + done, chunk.size() - done);
      }
    }
  });
  float expected = 0;
  bool inOrder = true;
  while (expected < kTotal) {
    const size_t n = ring.Pop(out.data(), 61);
    for (size_t i = 0; i < n; ++i) {
      inOrder = inOrder && out[i] == expected;
      ++expected;
    }
  }
  // The producer ends on a whole chunk, at 200022. The few values past kTotal fit in the ring, so
  // it can finish with nobody reading.
  producer.join();
  EXPECT_TRUE(inOrder);
}

TEST(CaptureDevices, NullAndFileDevicesFillWholeBlocks) {
  // On a machine without a sound card the list shows the stand-in device.
  const QStringList devices = PortAudioCapture::CaptureDevices();
  ASSERT_FALSE(devices.isEmpty());
  if (PortAudioCapture::CaptureDeviceCount() == 0) {
    EXPECT_EQ(devices, QStringList{QString::fromUtf16(PortAudioCapture::kNullDeviceName)});
  }
  PortAudioCapture missing(99, 44100, 100);  // no such device: silence
  ASSERT_TRUE(missing.Open({44100, 2}).ok());
  // Filled with ones, so the silence has to be written by Read.
  std::vector<float> block(8820, 1.0f);
  missing.Read(block.data(), 4410);
  EXPECT_EQ(LevelMeter::Level(block.data(), block.size()), 0);

  FileCapture file(test::SharedTones().c880);  // 0.5 s
  ASSERT_TRUE(file.Open({44100, 2}).ok());
  file.Read(block.data(), 4410);
  EXPECT_GT(LevelMeter::Level(block.data(), block.size()), 50);
  // Half a second is five blocks of 4410 frames. With the read above these make six, which uses up
  // the file.
  for (int i = 0; i < 5; ++i) {
    file.Read(block.data(), 4410);
  }
  file.Read(block.data(), 4410);  // past its end: silence
  EXPECT_EQ(LevelMeter::Level(block.data(), block.size()), 0);
}

}  // namespace
}  // namespace tw
