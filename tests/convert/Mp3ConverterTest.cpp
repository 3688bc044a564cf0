/*
 * Runs the MP3 converter end to end on real audio: ffmpeg makes a tone, the converter turns it
 * into an MP3 on a worker, and the result is read back for bitrate, tags, length and pitch.
 * Convert is the usual path through the tests: it sets the source and bitrate, starts, and waits
 * for Finished, after which a test reads Status, OutputPath and the playlist. The actions that
 * follow a conversion are replaced by recorders, so nothing is played or opened. The choice of
 * container, output name and sample rate is also checked directly, without a conversion.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "convert/Mp3Converter.h"
#include "platform/audio/Mp3FileWriter.h"
#include "playlist/Playlist.h"
#include "support/EngineTestSupport.h"
#include "support/Mp3Frames.h"
#include "support/PlaylistParts.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

constexpr double kToneSeconds = 5.0;
constexpr int kToneHz = 440;

// The five-second tones every test shares, made once by the ffmpeg command, each with the
// title tag "Morning Tone" and the artist "Утренний ансамбль".
struct Sources {
  // Removed with everything in it when the object is destroyed, so the returned paths hold no
  // longer than this struct.
  QTemporaryDir dir;
  QString Make(const QString& name, int rate, int channels, const QStringList& codec) {
    QStringList extra = {u"-metadata"_s, u"title=Morning Tone"_s, u"-metadata"_s,
                         u"artist=Утренний ансамбль"_s};
    extra << codec;
    return test::MakeTone(dir.path(), name, kToneHz, kToneSeconds, rate, channels, extra);
  }
};

Sources& Shared() {
  // Created at the first call and destroyed at program exit, so the tones outlive the individual
  // tests and their folders.
  static Sources sources;
  return sources;
}

class Mp3ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The converter is built on this playlist, so parts comes first here and goes last in
    // TearDown.
    parts = std::make_unique<test::PlaylistParts>(dir.path(), prompt);
    converter = std::make_unique<Mp3Converter>(parts->playlist, prompt);
    out = dir.path() + u"/out"_s;
    // Start does nothing when the output folder is missing, so it has to exist before a
    // conversion.
    QDir().mkpath(out);
    Converter().Options.OutputFolder.Set(out);
    // Records the call instead of playing, with the playlist's length at that moment, which later
    // shows whether the file had been added yet.
    Converter().AfterActions.playPreview = [this](const QString& path) {
      previews.push_back({path, parts->playlist.Total.Get()});
    };
    Converter().AfterActions.openFile = [this](const QString& path) { opened.append(path); };
    Converter().AfterActions.openFolder = [this](const QString& path) { folders.append(path); };
  }
  void TearDown() override {
    converter.reset();
    parts.reset();
  }

  Mp3Converter& Converter() { return *converter; }
  QStringList PlaylistPaths() {
    QStringList paths;
    for (int i = 0; i < parts->playlist.Table().Count(); ++i) {
      paths.append(parts->playlist.Table().Row(i).Path);
    }
    return paths;
  }
  // Starts and waits for the end; false when it did not start or did not end in time.
  bool Convert(const QString& source, int bitrateIndex = 9) {
    Converter().Options.SourceFile.Set(source);
    Converter().Options.BitrateIndex.Set(bitrateIndex);
    bool finished = false;
    // Connected before Start so that the end cannot be missed. The lambda refers to a local, so it
    // is disconnected before returning, also after a timeout.
    const auto c =
        QObject::connect(&Converter(), &Mp3Converter::Finished, [&] { finished = true; });
    Converter().Start();
    const bool started = Converter().Running.Get();
    // A refused start skips the wait. Finished also comes after a failed conversion, so true means
    // only that it ended; Status tells how.
    const bool ended = started && test::WaitUntil([&] { return finished; }, 60000);
    QObject::disconnect(c);
    return ended;
  }
  // A copy of a shared source under another name in the test's folder.
  QString Copy(const QString& source, const QString& name) {
    const QString path = dir.path() + u'/' + name;
    QFile::copy(source, path);
    return path;
  }

  struct Preview {
    QString path;
    int playlistRows = 0;  // the playlist's length when the preview started
  };

  QTemporaryDir dir;
  QString out;
  test::RecordingPrompt prompt;
  std::unique_ptr<test::PlaylistParts> parts;
  std::unique_ptr<Mp3Converter> converter;
  std::vector<Preview> previews;
  QStringList opened;
  QStringList folders;
};

struct FormatCase {
  const char* name;
  int rate;
  int channels;
  QStringList codec;
  // An index into Mp3Converter::kBitrates, not a rate in kbit/s.
  int bitrateIndex;
  int expectedRate;  // of the MP3
};

TEST_F(Mp3ConverterTest, EachFormatBecomesAConstantBitrateMp3OfTheSameToneAndLength) {
  const FormatCase cases[] = {
      {"wav.wav", 44100, 2, {}, 9, 44100},
      {"flac.flac", 44100, 2, {}, 12, 44100},
      {"ogg.ogg", 48000, 1, {u"-c:a"_s, u"libvorbis"_s}, 7, 48000},
      {"wma.wma", 44100, 2, {u"-c:a"_s, u"wmav2"_s, u"-b:a"_s, u"128k"_s}, 9, 44100},
      {"mp3.mp3", 44100, 2, {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s}, 3, 44100},
      // 22.05 kHz cannot carry 320 kbit/s: resampled to 44.1 kHz, mono kept.
      {"wav22k.wav", 22050, 1, {}, 12, 44100},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString source = Shared().Make(QString::fromLatin1(c.name), c.rate, c.channels, c.codec);
    ASSERT_TRUE(Convert(source, c.bitrateIndex));
    EXPECT_EQ(Converter().Status.Get(), u"Готово"_s);
    EXPECT_EQ(Converter().Gauge.Get(), 100);
    const QString mp3 = QDir(out).filePath(QFileInfo(source).completeBaseName() + u".mp3"_s);
    EXPECT_EQ(Converter().OutputPath(), mp3);

    const int kbps = Mp3Converter::kBitrates[size_t(c.bitrateIndex)];
    const QJsonObject probe = test::Probe(mp3);
    const QJsonObject stream = probe[u"streams"_s].toArray().at(0).toObject();
    EXPECT_EQ(stream[u"codec_name"_s].toString(), u"mp3"_s);
    EXPECT_EQ(stream[u"bit_rate"_s].toString().toInt(), kbps * 1000);
    EXPECT_EQ(stream[u"sample_rate"_s].toString().toInt(), c.expectedRate);
    EXPECT_EQ(stream[u"channels"_s].toInt(), c.channels);
    EXPECT_EQ(probe[u"format"_s][u"tags"_s][u"title"_s].toString(), u"Morning Tone"_s);
    EXPECT_EQ(probe[u"format"_s][u"tags"_s][u"artist"_s].toString(), u"Утренний ансамбль"_s);

    const test::Mp3Frames frames = test::WalkMp3Frames(test::ReadBytes(mp3));
    EXPECT_FALSE(frames.broken);
    EXPECT_GT(frames.frames, 100);
    // No frame may borrow bits from earlier ones, and the set below having a single member means
    // each frame has the chosen bitrate.
    EXPECT_EQ(frames.withReservoir, 0);
    EXPECT_EQ(frames.kbps, std::set<int>{kbps});

    // As long as the source decodes (a WMA file is a little shorter than its tone).
    const std::vector<float> pcm = test::DecodeWithFfmpeg(mp3, c.expectedRate);
    const size_t length = test::DecodeWithFfmpeg(source, c.expectedRate).size();
    // One MP3 frame of 1152 samples, about 26 ms at 44.1 kHz, is the slack for the codec's delay
    // and padding.
    EXPECT_NEAR(double(pcm.size()), double(length), 1152);
    // Guards the comparison above, which two equally short decodes would pass: 5 s at 44100 Hz is
    // 220500 samples, give or take 2048.
    EXPECT_NEAR(double(length), kToneSeconds * c.expectedRate, 2048);
    // Catches samples written under a wrong rate: 22050 Hz audio labelled 44100 Hz would measure
    // 880 Hz.
    EXPECT_NEAR(test::ToneFrequency(pcm, c.expectedRate, 1.0, 4.0), kToneHz, 1.0);
  }
}

TEST_F(Mp3ConverterTest, TheExtensionInAnyCasePicksTheDecoder) {
  EXPECT_EQ(Mp3ConversionJob::ContainerFor(u"/music/Song.FLAC"_s), AudioContainer::Flac);
  EXPECT_EQ(Mp3ConversionJob::ContainerFor(u"a.Mp3"_s), AudioContainer::Mp3);
  EXPECT_EQ(Mp3ConversionJob::ContainerFor(u"a.WMA"_s), AudioContainer::Wma);
  EXPECT_EQ(Mp3ConversionJob::ContainerFor(u"a.m4a"_s), std::nullopt);
  // Without a dot there is no extension, even if the whole name spells one.
  EXPECT_EQ(Mp3ConversionJob::ContainerFor(u"flac"_s), std::nullopt);

  const QString upper = Copy(Shared().Make(u"case.flac"_s, 44100, 2, {}), u"Song.FLAC"_s);
  ASSERT_TRUE(Convert(upper));
  EXPECT_EQ(Converter().Status.Get(), u"Готово"_s);
  EXPECT_EQ(Converter().OutputPath(), out + u"/Song.mp3"_s);
  // The decoder is the extension's: a WAV file named ".flac" is no FLAC.
  const QString wavAsFlac = Copy(Shared().Make(u"case.wav"_s, 44100, 2, {}), u"Wav.flac"_s);
  ASSERT_TRUE(Convert(wavAsFlac));
  EXPECT_TRUE(Converter().Status.Get().startsWith(u"Ошибка: "_s))
      << Converter().Status.Get().toStdString();
}

TEST_F(Mp3ConverterTest, ADamagedSourceFailsLeavesNoFileAndAddsNothing) {
  const struct {
    const char* name;
    QStringList codec;
  } cases[] = {
      {"cut.flac", {}},
      {"cut.mp3", {u"-c:a"_s, u"libmp3lame"_s}},
      {"cut.wma", {u"-c:a"_s, u"wmav2"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString whole = Shared().Make(QString::fromLatin1(c.name), 44100, 2, c.codec);
    QByteArray bytes = test::ReadBytes(whole);
    bytes.truncate(bytes.size() / 2 + 1);
    const QString cut = dir.path() + u'/' + QString::fromLatin1(c.name);
    test::WriteBytes(cut, bytes);
    ASSERT_TRUE(Convert(cut));
    EXPECT_TRUE(Converter().Status.Get().startsWith(u"Ошибка: "_s))
        << Converter().Status.Get().toStdString();
    // The prefix "Ошибка: " is 8 characters long, so a longer status must carry some text after
    // it.
    EXPECT_GT(Converter().Status.Get().size(), 8);
    EXPECT_EQ(Converter().Gauge.Get(), 0);
    // OutputPath still names the intended file after a failure, which is how its removal can be
    // checked.
    EXPECT_FALSE(QFileInfo::exists(Converter().OutputPath()));
    EXPECT_FALSE(Converter().Running.Get());
  }
  // Adding to the playlist and the preview are on by default, so both would show if a failure ran
  // them.
  EXPECT_TRUE(PlaylistPaths().isEmpty());
  EXPECT_TRUE(previews.empty());
}

// A WAV whose data ends half a sample early (its last read is 2 bytes of a 4-byte stereo
// frame) converts what it holds, as a player plays it.
TEST_F(Mp3ConverterTest, AWavWhoseLastFrameIsShortConvertsWhatItHolds) {
  constexpr int kRate = 44100;
  constexpr int kFrames = 24960;  // 0.566 s
  QByteArray pcm;
  for (int i = 0; i < kFrames; ++i) {
    const auto v = qint16(8000 * std::sin(2 * M_PI * kToneHz * i / kRate));
    for (int ch = 0; ch < 2; ++ch) {
      // Low byte first, as WAV stores 16-bit samples, with the same value for both channels.
      pcm.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
  }
  pcm.append("\x01\x02", 2);  // half of one more frame
  auto le32 = [](quint32 v) {
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.append(char((v >> shift) & 0xff));
    }
    return bytes;
  };
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36, plus the samples. Here pcm is 24960 * 4 + 2 = 99842 bytes, so the header
  // is true to the file and only the last frame is short.
  QByteArray wav = "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16);
  // The lengths are given because these literals contain zero bytes, at which a plain conversion
  // from a C string would stop.
  wav += QByteArray("\x01\x00\x02\x00", 4) + le32(kRate) + le32(kRate * 4);
  wav += QByteArray("\x04\x00\x10\x00", 4) + "data" + le32(quint32(pcm.size())) + pcm;
  const QString source = dir.path() + u"/short.wav"_s;
  test::WriteBytes(source, wav);

  ASSERT_TRUE(Convert(source));
  EXPECT_EQ(Converter().Status.Get(), u"Готово"_s);
  const std::vector<float> decoded = test::DecodeWithFfmpeg(Converter().OutputPath(), kRate);
  EXPECT_NEAR(double(decoded.size()), double(kFrames), 1152 * 2);
}

TEST_F(Mp3ConverterTest, CancelStopsKeepsThePartAndDropsWhatTheWorkerPosted) {
  // Five minutes of audio, so that the worker is still busy when Cancel is called.
  const QString longSource = test::MakeTone(dir.path(), u"long.wav"_s, kToneHz, 300.0);
  Converter().Options.SourceFile.Set(longSource);
  Converter().Start();
  ASSERT_TRUE(Converter().Running.Get());
  ASSERT_TRUE(test::WaitUntil([&] { return Converter().Gauge.Get() > 0; }, 30000));
  EXPECT_EQ(Converter().Status.Get(), u"Конвертирование..."_s);
  Converter().Cancel();
  // Read without running the event loop in between: Cancel itself sets the final state, not a
  // later report from the worker.
  EXPECT_EQ(Converter().Status.Get(), u"Остановлено"_s);
  EXPECT_EQ(Converter().Gauge.Get(), 0);
  EXPECT_FALSE(Converter().Running.Get());
  // Whatever the worker posted before it saw the stop changes nothing now.
  test::WaitUntil([] { return false; }, 300);
  EXPECT_EQ(Converter().Status.Get(), u"Остановлено"_s);
  EXPECT_EQ(Converter().Gauge.Get(), 0);
  EXPECT_TRUE(PlaylistPaths().isEmpty());
  EXPECT_TRUE(previews.empty());
  EXPECT_GT(QFileInfo(Converter().OutputPath()).size(), 0);  // the part stays
}

TEST_F(Mp3ConverterTest, TheOutputNeverReplacesTheSourceOrAnotherFile) {
  // An MP3 converted in its own folder: the output would be the source itself.
  const QString source =
      Copy(Shared().Make(u"same.mp3"_s, 44100, 2, {u"-c:a"_s, u"libmp3lame"_s}), u"out/same.mp3"_s);
  const QByteArray before = test::ReadBytes(source);
  ASSERT_TRUE(Convert(source));
  EXPECT_EQ(Converter().OutputPath(), out + u"/same (2).mp3"_s);
  EXPECT_EQ(test::ReadBytes(source), before);
  // Two earlier outputs there: the third name is the next free one.
  ASSERT_TRUE(Convert(source));
  EXPECT_EQ(Converter().OutputPath(), out + u"/same (3).mp3"_s);
  EXPECT_EQ(test::ReadBytes(source), before);
  EXPECT_EQ(Converter().Status.Get(), u"Готово"_s);

  const QString other = out + u"/taken.mp3"_s;
  test::WriteBytes(other, "someone's file");
  EXPECT_EQ(Mp3Converter::FreePath(other), out + u"/taken (2).mp3"_s);
  EXPECT_EQ(Mp3Converter::FreePath(out + u"/free.mp3"_s), out + u"/free.mp3"_s);
  // Only the last extension is replaced, so Song.Live keeps its dot.
  EXPECT_EQ(Mp3Converter::OutputPathFor(u"/a/b/Song.Live.FLAC"_s, out), out + u"/Song.Live.mp3"_s);
}

TEST_F(Mp3ConverterTest, AStartWithoutFolderOrSourceDoesNothingAndAnUnknownTypeIsRefused) {
  const QString wav = Shared().Make(u"guard.wav"_s, 44100, 2, {});
  struct Case {
    const char* what;
    QString source;
    QString folder;
    bool useSourceFolder;
    bool message;
  };
  // The folder must exist even when the source's folder is used instead. The last file holds a
  // good WAV, so its name alone gets it refused, and only that refusal is shown to the user.
  const Case cases[] = {
      {"no output folder", wav, dir.path() + u"/none"_s, false, false},
      {"no output folder, source's folder ticked", wav, dir.path() + u"/none"_s, true, false},
      {"no source", dir.path() + u"/none.wav"_s, out, false, false},
      {"a type none of the five", Copy(wav, u"tone.aiff"_s), out, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompt.calls.clear();
    Converter().Options.SourceFile.Set(c.source);
    Converter().Options.OutputFolder.Set(c.folder);
    Converter().Options.UseSourceFolder.Set(c.useSourceFolder);
    Converter().Start();
    EXPECT_FALSE(Converter().Running.Get());
    EXPECT_EQ(Converter().Status.Get(), u"Не начато"_s);
    ASSERT_EQ(prompt.calls.size(), c.message ? 1u : 0u);
    if (c.message) {
      for (const char* format : {"MP3", "WAV", "WMA", "OGG", "FLAC"}) {
        EXPECT_TRUE(prompt.calls[0].text.contains(QString::fromLatin1(format)));
      }
    }
  }
  EXPECT_TRUE(QDir(out).isEmpty());
}

TEST_F(Mp3ConverterTest, TheAfterActionRunsBeforeTheFileJoinsThePlaylist) {
  const QString wav = Shared().Make(u"after.wav"_s, 44100, 2, {});
  ASSERT_TRUE(Convert(wav));
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].path, Converter().OutputPath());
  // Zero rows at the time of the call show that the preview came before the playlist was changed.
  EXPECT_EQ(previews[0].playlistRows, 0);
  EXPECT_EQ(PlaylistPaths(), QStringList{Converter().OutputPath()});

  // The other two actions, and none when the switch is off; nothing added when that is off.
  Converter().Options.AddToPlaylist.Set(false);
  Converter().Options.AfterAction.Set(Mp3Converter::kOpenInSystem);
  ASSERT_TRUE(Convert(wav));
  // Each run writes a new name, since the earlier output is not replaced, so OutputPath is read
  // right after its own run.
  EXPECT_EQ(opened, QStringList{Converter().OutputPath()});
  Converter().Options.AfterAction.Set(Mp3Converter::kOpenFolder);
  ASSERT_TRUE(Convert(wav));
  EXPECT_EQ(folders, QStringList{Converter().OutputPath()});
  Converter().Options.AfterActionOn.Set(false);
  ASSERT_TRUE(Convert(wav));
  EXPECT_EQ(previews.size() + opened.size() + folders.size(), 3u);
  EXPECT_EQ(PlaylistPaths().size(), 1);
}

TEST(Mp3SampleRate, AnMp3OfTheBitrateCarriesTheRateOrTheNearestOneThatCan) {
  // A rate is kept when an MP3 at that rate can have the bitrate; otherwise a doubled one is
  // taken: 11025 Hz keeps 64 kbit/s, needs 22050 for 128 and 44100 for 320. Rates outside the MP3
  // set go to a nearby one, so 37800 becomes 44100 and 96000 becomes 48000.
  const struct {
    int rate;
    int kbps;
    int expected;
  } cases[] = {
      {44100, 320, 44100}, {48000, 32, 48000},  {32000, 192, 32000},  {22050, 160, 22050},
      {22050, 192, 44100}, {24000, 320, 48000}, {16000, 224, 32000},  {11025, 64, 11025},
      {11025, 128, 22050}, {11025, 320, 44100}, {8000, 320, 32000},   {37800, 128, 44100},
      {96000, 192, 48000}, {88200, 192, 44100}, {192000, 320, 48000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mp3FileWriter::SampleRateFor(c.rate, c.kbps), c.expected) << c.rate << " " << c.kbps;
  }
}

}  // namespace
}  // namespace tw
