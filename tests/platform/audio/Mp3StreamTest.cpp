#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <mutex>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Mp3FrameSplitter.h"
#include "platform/audio/NullCapture.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/Mp3Frames.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Keeps what the MP3 encoding gives, event by event. The encoder thread writes; the test
// reads after the run.
class CapturingMp3Sink : public Mp3StreamSink {
 public:
  explicit CapturingMp3Sink(bool wanted = true) : wanted_(wanted) {}
  bool Wanted() const override { return wanted_; }
  void StartStream(const Mp3StreamFormat& f) override {
    std::lock_guard lock(mutex_);
    format_ = f;
    events_.push_back(u"start"_s);
  }
  void Frames(const QByteArray& frames) override {
    std::lock_guard lock(mutex_);
    // Every call begins on a frame boundary and holds whole frames only.
    wholeCalls_ &= frames.size() >= 4 &&
                   Mp3FrameSplitter::FrameLength(
                       reinterpret_cast<const unsigned char*>(frames.constData())) > 0 &&
                   test::WalkMp3Frames(frames).broken == false;
    bytes_.append(frames);
    if (events_.empty() || events_.back() != u"frames"_s) {
      events_.push_back(u"frames"_s);
    }
  }
  void TrackTitle(const QString& title) override {
    std::lock_guard lock(mutex_);
    events_.push_back(u"title:"_s + title);
  }
  void EndStream() override {
    std::lock_guard lock(mutex_);
    events_.push_back(u"end"_s);
  }
  QByteArray Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  QStringList Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  Mp3StreamFormat Format() const {
    std::lock_guard lock(mutex_);
    return format_;
  }
  bool WholeCalls() const {
    std::lock_guard lock(mutex_);
    return wholeCalls_;
  }

 private:
  const bool wanted_;
  mutable std::mutex mutex_;
  QByteArray bytes_;
  QStringList events_;
  Mp3StreamFormat format_;
  bool wholeCalls_ = true;
};

// Runs the engine unpaced over the files to their end.
void RunEngine(AudioEngine& engine, test::CapturingSink& wma) {
  bool finished = false;
  QObject::connect(&engine, &AudioEngine::Finished, [&] { finished = true; });
  EngineSettings settings;
  settings.encoder.desiredBitrate = 64;
  settings.paced = false;
  ASSERT_TRUE(engine.Start(settings, wma, std::make_unique<NullCapture>()).ok());
  ASSERT_TRUE(test::WaitUntil([&] { return finished; }, 30000));
}

// Whatever the broadcast's own format, the MP3 stream comes out at the format it was set to:
// whole frames of the set bitrate, the rate and channels set, and the tone still the tone.
TEST(Mp3Stream, EncodesTheMixAtItsOwnFormat) {
  const test::Tones& tones = test::SharedTones();
  QTemporaryDir dir;
  const QString tone48k = test::MakeTone(dir.path(), u"tone48k.wav"_s, 550, 1.0, 48000, 2);
  struct Case {
    QString file;
    double hz;
    Mp3Stream::Settings settings;
  } cases[] = {
      {tones.a440, 440, {128, 44100, 2}},    // the default
      {tones.mono22k, 660, {64, 44100, 2}},  // resampled and upmixed
      {tone48k, 550, {192, 44100, 2}},       // resampled from 48 kHz
      {tones.a440, 440, {96, 48000, 1}},     // to mono at another rate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString() + " " + std::to_string(c.settings.kbps));
    LockedPlayerList list({c.file, c.file, c.file});
    AudioEngine engine(list);
    CapturingMp3Sink sink;
    engine.Mp3().SetSettings(c.settings);
    engine.Mp3().SetTitle(u"Test Artist - Morning Tone"_s);
    engine.Mp3().Attach(sink);
    test::CapturingSink wma;
    RunEngine(engine, wma);
    engine.Mp3().Detach(sink);

    const QByteArray bytes = sink.Bytes();
    const test::Mp3Frames frames = test::WalkMp3Frames(bytes);
    EXPECT_FALSE(frames.broken);
    EXPECT_TRUE(sink.WholeCalls());
    EXPECT_EQ(frames.kbps, std::set<int>{c.settings.kbps});
    EXPECT_EQ(sink.Format().kbps, c.settings.kbps);
    const QStringList events = sink.Events();
    ASSERT_GE(events.size(), 4);
    EXPECT_EQ(events.mid(0, 3),
              (QStringList{u"start"_s, u"title:Test Artist - Morning Tone"_s, u"frames"_s}));
    EXPECT_EQ(events.back(), u"end"_s);
    EXPECT_FALSE(wma.Sessions().empty());

    const QString path = dir.filePath(u"out%1.mp3"_s.arg(c.settings.kbps));
    test::WriteBytes(path, bytes);
    const QJsonObject stream = test::Probe(path)[u"streams"_s].toArray().at(0).toObject();
    EXPECT_EQ(stream[u"codec_name"_s].toString(), u"mp3"_s);
    EXPECT_EQ(stream[u"sample_rate"_s].toString().toInt(), c.settings.sampleRate);
    EXPECT_EQ(stream[u"channels"_s].toInt(), c.settings.channels);
    const std::vector<float> decoded = test::DecodeWithFfmpeg(path, c.settings.sampleRate);
    const double seconds = double(decoded.size()) / c.settings.sampleRate;
    EXPECT_NEAR(seconds, 3.0, 0.15);
    EXPECT_NEAR(test::ToneFrequency(decoded, c.settings.sampleRate, 0.1, seconds - 0.1), c.hz,
                c.hz * 0.02);
  }
}

// With no sink, or only sinks that want nothing now, the encoder does not run at all, and the
// Windows Media stream is the same as ever.
TEST(Mp3Stream, IsIdleWhileNoConsumerWantsIt) {
  for (const bool attachUnwanting : {false, true}) {
    SCOPED_TRACE(attachUnwanting);
    LockedPlayerList list({test::SharedTones().a440, test::SharedTones().b660});
    AudioEngine engine(list);
    CapturingMp3Sink unwanting(false);
    if (attachUnwanting) {
      engine.Mp3().Attach(unwanting);
    }
    test::CapturingSink wma;
    RunEngine(engine, wma);
    EXPECT_EQ(engine.Mp3().EncodedFrames(), 0);
    EXPECT_FALSE(engine.Mp3().Encoding());
    EXPECT_TRUE(unwanting.Events().isEmpty());
    ASSERT_EQ(wma.Sessions().size(), 1u);
    EXPECT_FALSE(wma.Sessions()[0].packets.empty());
  }
}

// A title set while the stream runs reaches every started sink, between frames.
TEST(Mp3Stream, HandsEachTrackTitleOnWhileRunning) {
  LockedPlayerList list(
      {test::SharedTones().a440, test::SharedTones().a440, test::SharedTones().a440});
  AudioEngine engine(list);
  CapturingMp3Sink sink;
  engine.Mp3().Attach(sink);
  test::CapturingSink wma;
  bool finished = false;
  QObject::connect(&engine, &AudioEngine::Finished, [&] { finished = true; });
  QObject::connect(&engine, &AudioEngine::PlayItemChanged,
                   [&](int index) { engine.Mp3().SetTitle(u"Artist - Track %1"_s.arg(index)); });
  EngineSettings settings;
  ASSERT_TRUE(engine.Start(settings, wma, std::make_unique<NullCapture>()).ok());
  ASSERT_TRUE(test::WaitUntil([&] { return finished; }, 30000));
  engine.Mp3().Detach(sink);
  QStringList titles;
  for (const QString& e : sink.Events()) {
    if (e.startsWith(u"title:"_s)) {
      titles << e.mid(6);
    }
  }
  EXPECT_EQ(titles,
            (QStringList{u"Artist - Track 0"_s, u"Artist - Track 1"_s, u"Artist - Track 2"_s}));
  EXPECT_EQ(engine.Mp3().OverrunFrames(), 0);
}

}  // namespace
}  // namespace tw
