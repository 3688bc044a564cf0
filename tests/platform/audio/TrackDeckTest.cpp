#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/TrackDeck.h"
#include "support/EngineTestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The file as its decoder gives it, from the first to the last frame holding a sample at or
// above the silence threshold.
std::vector<float> SoundOf(const QString& path, int* channels) {
  AudioDecoder decoder;
  EXPECT_TRUE(decoder.Open(path, OutputChannels::AsFile).ok());
  *channels = decoder.Format().channels;
  std::vector<float> all, block(4096 * size_t(*channels));
  while (const int n = decoder.Read(block.data(), 4096)) {
    all.insert(all.end(), block.begin(), block.begin() + n * *channels);
  }
  const size_t ch = size_t(*channels);
  size_t first = all.size(), last = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (std::fabs(all[i]) >= TrackDeck::kSilence) {
      first = std::min(first, i / ch * ch);
      last = (i / ch + 1) * ch;
    }
  }
  return first < last ? std::vector<float>(all.begin() + std::ptrdiff_t(first),
                                           all.begin() + std::ptrdiff_t(last))
                      : std::vector<float>{};
}

// A trimmed deck gives the sound between the silent ends exactly, however it is read: reads
// that wrap around the look-ahead's end, that are larger than all it holds, and one deck
// reused for tracks of another channel count.
TEST(TrackDeckTest, TrimmedReadsGiveTheSoundBetweenTheSilentEndsExactly) {
  const QString dir = test::SharedTones().dir;
  const QStringList paths = {
      test::MakeTone(dir, u"deck_mono.wav"_s, 440, 2.5, 44100, 1,
                     {u"-af"_s, u"adelay=700:all=1,apad=pad_dur=0.9"_s}),
      test::MakeTone(dir, u"deck_stereo.wav"_s, 660, 3.0, 44100, 2,
                     {u"-af"_s, u"adelay=400:all=1,apad=pad_dur=1.2"_s}),
  };
  const struct {
    const char* name;
    std::vector<int> blocks;  // read sizes in frames, taken in turn
  } cases[] = {
      {"engine blocks", {441}},
      {"one frame and odd sizes", {1, 4097, 333}},
      {"reads beyond the look-ahead", {3 * 44100, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackDeck deck;
    for (const QString& path : {paths[0], paths[1], paths[0]}) {
      SCOPED_TRACE(path.toStdString());
      int channels = 0;
      const std::vector<float> expected = SoundOf(path, &channels);
      ASSERT_FALSE(expected.empty());
      ASSERT_TRUE(deck.Open(0, path, OutputChannels::AsFile, {}, 1).ok());
      std::vector<float> got;
      for (size_t i = 0;; ++i) {
        const int want = c.blocks[i % c.blocks.size()];
        std::vector<float> block(size_t(want) * size_t(channels));
        const int n = deck.Read(block.data(), want);
        got.insert(got.end(), block.begin(), block.begin() + n * channels);
        if (n < want) {
          break;
        }
      }
      ASSERT_EQ(got.size(), expected.size());
      EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
    }
  }
}

}  // namespace
}  // namespace tw
