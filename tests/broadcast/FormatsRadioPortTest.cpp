#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "broadcast/Broadcast.h"
#include "platform/audio/NullCapture.h"
#include "stream/Mp3ResponseHead.h"
#include "stream/RadioPortOutput.h"
#include "support/EngineTestSupport.h"
#include "support/HttpGrab.h"
#include "support/IcyStream.h"
#include "support/LockedPlayerList.h"
#include "support/Mp3Frames.h"
#include "support/OggTitles.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::HttpGrab;
using test::OggTitles;
using test::WaitUntil;

// Three seconds of stereo pink noise: music enough that each encoder spends its whole bitrate
// (a pure tone takes a variable-rate codec a fraction of it).
const QString& Noise() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.path() + u"/noise.wav"_s;
    test::RunTool(u"ffmpeg"_s,
                  {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                   u"anoisesrc=d=3:c=pink:a=0.3:r=44100"_s, u"-ac"_s, u"2"_s, u"-y"_s, p});
    return p;
  }();
  return path;
}

// The broadcast on the real radio port, its titles set at each track as the station sets them.
class FormatsRadioPortTest : public ::testing::Test {
 protected:
  FormatsRadioPortTest() : broadcast_(list_, output_) {
    broadcast_.Settings().port = 0;
    broadcast_.Settings().bitrate = 128;
    broadcast_.SetCaptureFactory(
        [](const BroadcastSettings&) { return std::make_unique<NullCapture>(); });
    QObject::connect(&broadcast_, &Broadcast::PlayItemChanged, [this](int i) {
      events_ << u"item %1"_s.arg(i);
      for (const StreamFormat f : kStreamFormats) {
        broadcast_.Encoding(f).SetTitle(u"Track %1"_s.arg(i));
      }
    });
    QObject::connect(&broadcast_, &Broadcast::Done, [this] { events_ << u"done"_s; });
  }
  ~FormatsRadioPortTest() override {
    broadcast_.Stop();
    WaitUntil([this] { return events_.contains(u"done"_s); });
  }

  void Start(const QStringList& paths) {
    list_.SetPaths(paths);
    ASSERT_TRUE(broadcast_.Run().ok());
    ASSERT_TRUE(WaitUntil([this] { return events_.contains(u"item 0"_s); }));
    output_.PublishStatus(status_);
    ASSERT_TRUE(HttpGrab::WaitForStreams(Port()));
  }
  quint16 Port() const { return quint16(output_.Port()); }
  QString Url(const QByteArray& path) const {
    return u"http://127.0.0.1:%1"_s.arg(Port()) + QString::fromLatin1(path);
  }

  LockedPlayerList list_;
  RadioPortOutput output_;
  Broadcast broadcast_;
  StationStatus status_;
  QStringList events_;
};

// Each stream is what ffprobe says it is, at its bitrate; its encoder runs only while it has a
// listener, and that listener is in the port's counts and the status.
TEST_F(FormatsRadioPortTest, EachStreamHasItsCodecAndBitrateAndRunsOnlyWhileListenedTo) {
  status_.offers[IndexOf(StreamFormat::Opus)].kbps = 48;
  EncodedStream::Settings opus = broadcast_.Encoding(StreamFormat::Opus).CurrentSettings();
  opus.kbps = 48;
  broadcast_.Encoding(StreamFormat::Opus).SetSettings(opus);
  Start(QStringList(12, Noise()));
  const struct {
    StreamFormat format;
    QByteArray path;
    const char16_t* codec;
    int kbps;
    const char16_t* rate;
    double least;  // of the bitrate heard, as a share of the set one
  } cases[] = {
      {StreamFormat::Mp3Low, "/stream-low.mp3", u"mp3", 64, u"44100", 0.85},
      {StreamFormat::Aac, "/stream.aac", u"aac", 96, u"44100", 0.75},
      // Opus spends less than its bitrate where the music lets it (as with any encoder).
      {StreamFormat::Opus, "/stream.opus", u"opus", 48, u"48000", 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.constData());
    EncodedStream& encoding = broadcast_.Encoding(c.format);
    EXPECT_FALSE(encoding.Encoding()) << "no listener, no encoder";

    const QJsonObject probe = test::Probe(Url(c.path));
    const QJsonObject stream = probe[u"streams"_s].toArray().at(0).toObject();
    EXPECT_EQ(stream[u"codec_name"_s].toString(), QString::fromUtf16(c.codec));
    EXPECT_EQ(stream[u"sample_rate"_s].toString(), QString::fromUtf16(c.rate));
    EXPECT_EQ(probe[u"format"_s][u"tags"_s][u"icy-br"_s].toString(), QString::number(c.kbps));

    {
      HttpGrab listener(Port(), HttpGrab::Get(c.path));
      ASSERT_TRUE(
          WaitUntil([&] { return listener.Body().size() >= c.kbps * 1000 / 8 * 3; }, 15000));
      EXPECT_TRUE(encoding.Encoding());
      EXPECT_EQ(output_.ClientCount(), 1);
      EXPECT_EQ(output_.ClientCountOf(c.format), 1);
      HttpGrab status(Port(), HttpGrab::Get("/status.json"));
      ASSERT_TRUE(WaitUntil([&] { return status.Closed(); }));
      const QJsonObject o = QJsonDocument::fromJson(status.Body()).object();
      EXPECT_EQ(o[u"listeners"_s].toInt(), 1);
      bool found = false;
      for (const QJsonValue s : o[u"streams"_s].toArray()) {
        if (s[u"path"_s].toString() == QString::fromLatin1(c.path)) {
          found = true;
          EXPECT_EQ(s[u"listeners"_s].toInt(), 1);
          EXPECT_EQ(s[u"bitrate"_s].toInt(), c.kbps);
        }
      }
      EXPECT_TRUE(found) << status.Body().constData();

      // The bitrate as heard: the bytes of about six seconds of the stream at its live pace, over
      // whole batches (it comes a batch an offer), from one batch's arrival to another's.
      const auto nextBatch = [&] {
        const qsizetype now = listener.Body().size();
        return WaitUntil([&] { return listener.Body().size() > now; }, 3000);
      };
      ASSERT_TRUE(nextBatch());
      const qsizetype before = listener.Body().size();
      QElapsedTimer timer;
      timer.start();
      ASSERT_TRUE(WaitUntil([&] { return timer.elapsed() >= 5800; }, 8000));
      ASSERT_TRUE(nextBatch());
      const double kbps = double(listener.Body().size() - before) * 8 / timer.elapsed();
      EXPECT_GE(kbps, c.kbps * c.least);
      EXPECT_LE(kbps, c.kbps * 1.15);
    }
    EXPECT_TRUE(WaitUntil([&] { return !encoding.Encoding(); }, 5000))
        << "the encoder stops after its last listener";
    EXPECT_TRUE(WaitUntil([&] { return output_.ClientCount() == 0; }, 5000));
  }
}

// A bitrate changed while listeners are on renews the encoder under them: they stay connected,
// the stream goes on whole (MP3 and AAC frame by frame, Opus as a new logical stream with its
// own headers) with no gap in the sound, at the new bitrate from then on.
TEST_F(FormatsRadioPortTest, ABitrateChangeGoesOnAirForTheListenersAlreadyOn) {
  Start(QStringList(12, Noise()));
  const struct {
    StreamFormat format;
    QByteArray path;
    int kbps;
    double least;  // as in the test above
  } cases[] = {
      {StreamFormat::Mp3Low, "/stream-low.mp3", 128, 0.85},
      {StreamFormat::Aac, "/stream.aac", 192, 0.75},
      {StreamFormat::Opus, "/stream.opus", 160, 0.5},
  };
  std::vector<std::unique_ptr<HttpGrab>> listeners;
  for (const auto& c : cases) {
    listeners.push_back(std::make_unique<HttpGrab>(Port(), HttpGrab::Get(c.path)));
  }
  QElapsedTimer since;
  since.start();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return std::all_of(listeners.begin(), listeners.end(),
                           [](const auto& l) { return l->Body().size() > 32 * 1024; });
      },
      15000));
  for (const auto& c : cases) {
    EncodedStream::Settings settings = broadcast_.Encoding(c.format).CurrentSettings();
    settings.kbps = c.kbps;
    broadcast_.Encoding(c.format).SetSettings(settings);
  }
  // What was encoded before the change has left in a second or so; then six seconds heard.
  ASSERT_TRUE(WaitUntil([&] { return since.elapsed() >= 6000; }, 8000));
  std::vector<qsizetype> before;
  for (const auto& l : listeners) {
    before.push_back(l->Body().size());
  }
  QElapsedTimer timer;
  timer.start();
  ASSERT_TRUE(WaitUntil([&] { return timer.elapsed() >= 6000; }, 8000));
  const double heard = double(since.elapsed()) / 1000;
  QTemporaryDir dir;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const HttpGrab& l = *listeners[i];
    SCOPED_TRACE(c.path.constData());
    EXPECT_FALSE(l.Closed());
    const double kbps = double(l.Body().size() - before[i]) * 8 / timer.elapsed();
    EXPECT_GE(kbps, c.kbps * c.least);
    EXPECT_LE(kbps, c.kbps * 1.15);
    const QByteArray body = l.Body();
    if (c.format == StreamFormat::Mp3Low) {
      const test::Mp3Frames frames = test::WalkMp3Frames(body);
      EXPECT_FALSE(frames.broken);
      EXPECT_EQ(frames.kbps, (std::set<int>{64, 128}));
    } else if (c.format == StreamFormat::Opus) {
      const OggTitles ogg = OggTitles::Parse(body);
      EXPECT_TRUE(ogg.pagesWhole);
      EXPECT_EQ(ogg.heads, int(ogg.titles.size())) << "each part has both its headers";
    }
    // The sound runs on through the change: as long as the time listened (the first burst
    // aside, and the last second's batch not offered yet), never cut short where the encoder
    // was renewed.
    const QString path = dir.filePath(u"heard%1"_s.arg(i));
    test::WriteBytes(path, body);
    const double seconds = double(test::DecodeWithFfmpeg(path, 48000).size()) / 48000;
    EXPECT_GE(seconds, heard - 2.0);
    EXPECT_LE(seconds, heard + EncodedStream::kRingSeconds + 12.0);
  }
  EXPECT_EQ(output_.ClientCount(), 3);
}

// The titles follow the tracks: in the Opus stream as a new logical stream with its comment
// header at each track, in the AAC and low MP3 streams as ICY blocks.
TEST_F(FormatsRadioPortTest, TheTitleChangesWithTheTrackInEveryStream) {
  Start(QStringList(8, test::SharedTones().mic1000));  // 3 s each
  HttpGrab opus(Port(), HttpGrab::Get("/stream.opus"));
  HttpGrab aac(Port(), HttpGrab::Get("/stream.aac", "Icy-MetaData: 1\r\n"));
  HttpGrab low(Port(), HttpGrab::Get("/stream-low.mp3", "Icy-MetaData: 1\r\n"));
  const auto distinct = [](const std::vector<QByteArray>& titles) {
    std::vector<QByteArray> out;
    for (const QByteArray& t : titles) {
      if (out.empty() || out.back() != t) {
        out.push_back(t);
      }
    }
    return out;
  };
  const auto icyTitles = [&](const HttpGrab& g) {
    return distinct(test::IcyStream::Parse(g.Body(), Mp3ResponseHead::kMetaInt).Titles());
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        return distinct(OggTitles::Parse(opus.Body()).titles).size() >= 3 &&
               icyTitles(aac).size() >= 3 && icyTitles(low).size() >= 3;
      },
      40000))
      << OggTitles::Parse(opus.Body()).titles.size() << " " << icyTitles(aac).size() << " "
      << icyTitles(low).size() << " titles in " << opus.Body().size() << " " << aac.Body().size()
      << " " << low.Body().size() << " bytes after\n"
      << opus.Head().constData() << aac.Head().constData() << low.Head().constData();

  const OggTitles ogg = OggTitles::Parse(opus.Body());
  EXPECT_TRUE(ogg.pagesWhole);
  EXPECT_TRUE(opus.Body().startsWith("OggS")) << "a listener starts on a page";
  EXPECT_EQ(ogg.heads, int(ogg.titles.size())) << "each part has both its headers";
  for (const auto& titles : {ogg.titles, icyTitles(aac), icyTitles(low)}) {
    const std::vector<QByteArray> seen = distinct(titles);
    for (std::size_t i = 1; i < seen.size(); ++i) {
      EXPECT_TRUE(seen[i].startsWith("Track ")) << seen[i].constData();
      EXPECT_NE(seen[i], seen[i - 1]);
    }
  }
  EXPECT_TRUE(aac.Head().contains("Content-Type: audio/aac\r\n")) << aac.Head().constData();
  EXPECT_TRUE(opus.Head().contains("Content-Type: audio/ogg\r\n"));
  EXPECT_FALSE(opus.Head().contains("icy-metaint")) << "no ICY blocks inside Ogg";
}

// A format the station does not offer is not served.
TEST_F(FormatsRadioPortTest, AFormatSwitchedOffIsNotFound) {
  status_.offers[IndexOf(StreamFormat::Aac)].on = false;
  Start({test::SharedTones().mic1000});
  HttpGrab aac(Port(), HttpGrab::Get("/stream.aac"));
  ASSERT_TRUE(WaitUntil([&] { return aac.Closed(); }));
  EXPECT_TRUE(aac.Head().startsWith("HTTP/1.0 404 ")) << aac.Head().constData();
  EXPECT_FALSE(broadcast_.Encoding(StreamFormat::Aac).Encoding());
  HttpGrab m3u(Port(), HttpGrab::Get("/listen.m3u"));
  ASSERT_TRUE(WaitUntil([&] { return m3u.Closed(); }));
  EXPECT_FALSE(m3u.Body().contains("/stream.aac"));
  EXPECT_TRUE(m3u.Body().contains("/stream.opus\r\n")) << m3u.Body().constData();
  EXPECT_TRUE(m3u.Body().contains("/stream-low.mp3\r\n"));
}

}  // namespace
}  // namespace tw
