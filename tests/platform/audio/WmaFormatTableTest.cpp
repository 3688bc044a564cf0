/*
 * These tests check the format chooser against a table of requests and then check that its offers
 * agree with the encoder. The first matches a requested bitrate or quality to one expected format,
 * or to none. The second walks the sample rates and channel counts, opening an encoder for each
 * format offered, so an entry the encoder rejects shows up here. The last looks for the codec's
 * name in the installed list.
 */
#include <gtest/gtest.h>

#include "platform/audio/WmaEncoder.h"
#include "platform/audio/WmaFormatTable.h"
#include "support/EngineTestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

struct ChoiceCase {
  const char* what;
  AudioFormat format;
  EncoderChoice choice;
  int expectedBps;  // 0: no format fits
  // Stays 0 for constant bitrate rows, so those also require the chosen format to carry quality 0.
  int expectedQuality = 0;
};

TEST(WmaFormatTable, ChoosesTheNearestOfferedFormat) {
  // The tie row asks for 112, which lies 16 from both 96 and 128, so 96000 is expected. In quality
  // mode the requested 128 does not decide the bitrate: the format nearest to quality 60 is the
  // 96000 one with quality 50.
  const ChoiceCase cases[] = {
      {"128 means kbit/s", {44100, 2}, {128}, 128000},
      {"bit/s from 1000 on", {44100, 2}, {100000}, 96000},
      {"an empty bitrate gives the lowest", {44100, 2}, {0}, 32000},
      {"above the top gives the top", {44100, 2}, {1000000}, 320000},
      {"a tie takes the lower", {44100, 2}, {112}, 96000},
      {"mono has its own list", {44100, 1}, {320}, 192000},
      {"a low rate has a low ceiling", {22050, 2}, {128}, 80000},
      {"quality mode takes the nearest quality", {44100, 2}, {128, true, 60}, 96000, 50},
      {"quality 0 is the lowest quality", {48000, 1}, {128, true, 0}, 32000, 10},
      {"no quality mode at low rates", {22050, 2}, {128, true, 50}, 0},
      {"no lossless encoder", {44100, 2}, {128, false, 0, true}, 0},
      {"no six-channel format", {44100, 6}, {128}, 0},
      {"no format above 48 kHz", {96000, 2}, {128}, 0},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto chosen = WmaFormatTable::Choose(c.format, c.choice);
    // With no format expected, the loop must move on here, because the checks below dereference
    // the result.
    if (c.expectedBps == 0) {
      EXPECT_FALSE(chosen.has_value());
      continue;
    }
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->bitsPerSecond, c.expectedBps);
    EXPECT_EQ(chosen->vbr, c.choice.vbr);
    EXPECT_EQ(chosen->vbrQuality, c.expectedQuality);
  }
}

// What the table offers, the encoder must be able to set up.
TEST(WmaFormatTable, EveryOfferedFormatOpensTheEncoder) {
  test::CapturingSink sink;
  int opened = 0;
  for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000}) {
    for (int channels : {1, 2}) {
      const auto offered = WmaFormatTable::Offered({rate, channels});
      EXPECT_FALSE(offered.empty()) << rate << " Hz " << channels << " ch";
      for (const WmaFormat& f : offered) {
        WmaEncoder e;
        Result r = e.Open({rate, channels}, f, {}, sink);
        EXPECT_TRUE(r.ok()) << rate << " Hz " << channels << " ch " << f.bitsPerSecond;
        opened += r.ok();
      }
    }
  }
  // Opening alone begins a session in the shared sink, before any audio is written. A failed open
  // adds nothing to the count, so it must not leave a session behind either.
  EXPECT_EQ(int(sink.Sessions().size()), opened);
}

TEST(WmaFormatTable, InstalledCodecsNameWindowsMediaAudio) {
  const QStringList codecs = WmaEncoder::InstalledCodecs();
  ASSERT_FALSE(codecs.isEmpty());
  EXPECT_TRUE(codecs.join(u'\n').contains(u"Windows Media Audio"_s))
      << codecs.join(u", "_s).toStdString();
}

}  // namespace
}  // namespace tw
