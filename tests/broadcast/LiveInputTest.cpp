#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "broadcast/Broadcast.h"
#include "broadcast/RadioControl.h"
#include "broadcast/RadioFixture.h"
#include "live/LiveInput.h"
#include "stream/Mp3ResponseHead.h"
#include "support/HttpGrab.h"
#include "support/IcyStream.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::HttpGrab;
using test::WaitUntil;

constexpr int kLiveHz = 1000;    // the presenter's tone; the playlist's are 440 and 660 Hz
constexpr int kRate = 8000;      // what the listeners' sound is decoded to for the measures
constexpr int kLiveSeconds = 5;  // the presenter's show
// What a Windows Media listener gets at once when it joins: the encoder's preroll.
constexpr double kPrerollSeconds = 3.1;

QByteArray RunTool(const QString& program, const QStringList& args, int ms = 30000) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(ms);
  return p.readAllStandardOutput();
}

QString MakeLiveTone(const QString& dir, const QString& name, const QStringList& codec) {
  const QString path = dir + u'/' + name;
  RunTool(u"ffmpeg"_s,
          QStringList{
              u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
              u"sine=frequency=%1:duration=%2:sample_rate=48000"_s.arg(kLiveHz).arg(kLiveSeconds),
              u"-ac"_s, u"2"_s} +
              codec + QStringList{u"-y"_s, path});
  return path;
}

// Mono floats of encoded audio, decoded by ffmpeg.
std::vector<float> Decode(const QByteArray& encoded, const QString& dir) {
  const QString path = dir + u"/heard.bin"_s;
  test::WriteBytes(path, encoded);
  const QByteArray pcm =
      RunTool(u"ffmpeg"_s, {u"-v"_s, u"quiet"_s, u"-i"_s, path, u"-ac"_s, u"1"_s, u"-ar"_s,
                            QString::number(kRate), u"-f"_s, u"f32le"_s, u"-"_s});
  std::vector<float> out(std::size_t(pcm.size()) / sizeof(float));
  std::memcpy(out.data(), pcm.constData(), out.size() * sizeof(float));
  return out;
}

// The power of one frequency in the last `seconds` of the sound (Goertzel).
double Power(const std::vector<float>& s, int hz, double seconds) {
  const std::size_t n = std::min(s.size(), std::size_t(seconds * kRate));
  const double w = 2 * std::numbers::pi * hz / kRate;
  double a = 0, b = 0;
  for (std::size_t i = s.size() - n; i < s.size(); ++i) {
    const double c = s[i] + 2 * std::cos(w) * a - b;
    b = a;
    a = c;
  }
  return a * a + b * b - 2 * std::cos(w) * a * b;
}

// Whether the presenter's tone is what the end of the sound carries.
bool HearsLive(const std::vector<float>& s) {
  if (s.size() < std::size_t(kRate / 2)) {
    return false;
  }
  const double live = Power(s, kLiveHz, 0.5);
  return live > 10 * Power(s, 440, 0.5) && live > 10 * Power(s, 660, 0.5);
}
bool HearsPlaylist(const std::vector<float>& s) {
  if (s.size() < std::size_t(kRate / 2)) {
    return false;
  }
  const double playlist = Power(s, 440, 0.5) + Power(s, 660, 0.5);
  return playlist > 10 * Power(s, kLiveHz, 0.5);
}

class LiveInputTest : public test::RadioFixture {
 protected:
  LiveInputTest() {
    const auto& t = test::SharedTracks();
    AddRows({t.a, t.b});
    station_->Settings().General.RepeateRadio.Set(true);
    LiveSettings& live = station_->Live().Settings;
    live.Enabled.Set(true);
    live.Presenters.Set({{u"anna"_s, u"secret"_s}, {u"boris"_s, u"other"_s}});
  }
  void StartRadio() {
    station_->Radio().StartRadio();
    ASSERT_TRUE(WaitFor(u"item 0"_s));
  }
  quint16 Port() const { return quint16(station_->Radio().StreamPort()); }
  // ffmpeg as a presenter's source client, sending the file at its own pace. Its Ogg muxer
  // would hold a second of sound in each page by default: the client's own delay, not the
  // station's, so pages of 200 ms are asked for.
  std::unique_ptr<QProcess> StartSource(const QString& file, const QString& type,
                                        const QString& muxer, const QString& credentials) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = {u"-v"_s,   u"error"_s,         u"-re"_s, u"-i"_s, file, u"-c"_s,
                        u"copy"_s, u"-content_type"_s, type,     u"-f"_s, muxer};
    if (muxer == u"ogg"_s) {
      args << u"-page_duration"_s << u"200000"_s;
    }
    args << u"icecast://%1@127.0.0.1:%2/live"_s.arg(credentials).arg(Port());
    p->start(u"ffmpeg"_s, args);
    return p;
  }
  // What an MP3 listener that comes now hears within `ms` (its burst and what follows).
  std::vector<float> ListenMp3(int ms) {
    HttpGrab listener(Port(), HttpGrab::Get("/stream.mp3"));
    QElapsedTimer t;
    t.start();
    WaitUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
    return Decode(listener.Body(), dir_.path());
  }
  // What an MMSH listener (FFmpeg's client, as VLC and mpv are) hears in its first seconds:
  // the stream's preroll, then what follows it.
  std::vector<float> ListenMmsh(double seconds) {
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-v"_s, u"quiet"_s, u"-i"_s, u"mmsh://127.0.0.1:%1/"_s.arg(Port()),
                          u"-t"_s, QString::number(seconds), u"-ac"_s, u"1"_s, u"-ar"_s,
                          QString::number(kRate), u"-f"_s, u"f32le"_s, u"-"_s});
    WaitUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
    const QByteArray pcm = p.readAllStandardOutput();
    std::vector<float> out(std::size_t(pcm.size()) / sizeof(float));
    std::memcpy(out.data(), pcm.constData(), out.size() * sizeof(float));
    return out;
  }
  // The title a Windows Media listener that joins now is given (its header's Track).
  QString MmshTitle() {
    const QByteArray out = RunTool(
        u"ffprobe"_s, {u"-v"_s, u"quiet"_s, u"-show_entries"_s, u"format_tags=track"_s, u"-of"_s,
                       u"default=nw=1:nk=1"_s, u"mmsh://127.0.0.1:%1/"_s.arg(Port())});
    return QString::fromUtf8(out).trimmed();
  }
  bool HasLine(const QString& line) const { return ReportLines().contains(line); }
  // Whether MP3 listeners coming one after another hear the playlist within a few seconds.
  bool PlaylistComesBack() {
    for (int i = 0; i < 6; ++i) {
      if (HearsPlaylist(ListenMp3(500))) {
        return true;
      }
    }
    return false;
  }
  QString Tone(const QString& name) {
    return MakeLiveTone(dir_.path(), name, {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s});
  }
  bool Playing() const { return station_->Radio().Playing(); }
};

QByteArray Basic(const QByteArray& credentials) {
  return "Authorization: Basic " + credentials.toBase64() + "\r\n";
}

// A presenter's source client puts its sound on air in the playlist's place: the MP3 and the
// MMSH listeners hear it within 2 s of the connection, the window shows who is live, and when
// the client ends its stream the playlist plays on.
TEST_F(LiveInputTest, SourceTakesTheAirAndThePlaylistComesBack) {
  struct Case {
    const char16_t* file;
    QStringList codec;
    const char16_t* type;
    const char16_t* muxer;
  } cases[] = {
      {u"live.mp3", {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s}, u"audio/mpeg", u"mp3"},
      {u"live.ogg",
       {u"-c:a"_s, u"libvorbis"_s, u"-metadata"_s, u"artist=Anna"_s, u"-metadata"_s,
        u"title=Утро"_s},
       u"audio/ogg",
       u"ogg"},
      {u"live.opus", {u"-c:a"_s, u"libopus"_s, u"-f"_s, u"ogg"_s}, u"audio/ogg", u"ogg"},
      {u"live.aac", {u"-c:a"_s, u"aac"_s, u"-f"_s, u"adts"_s}, u"audio/aac", u"adts"},
  };
  StartRadio();
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.file).toStdString());
    const QString tone = MakeLiveTone(dir_.path(), QString::fromUtf16(c.file), c.codec);
    ASSERT_TRUE(QFile::exists(tone));
    auto source = StartSource(tone, QString::fromUtf16(c.type), QString::fromUtf16(c.muxer),
                              u"anna:secret"_s);
    ASSERT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get() == u"anna"_s; }, 10000));
    QElapsedTimer sinceLive;
    sinceLive.start();
    EXPECT_TRUE(HasLine(u"Прямой эфир: anna подключен"_s));
    // The listeners that come 1.5 s after the presenter have heard them by 2 s.
    WaitUntil([&] { return sinceLive.elapsed() >= 1500; }, 3000);
    EXPECT_TRUE(HearsLive(ListenMp3(500)));
    EXPECT_TRUE(HearsLive(ListenMmsh(kPrerollSeconds + 0.5)));
    if (QString::fromUtf16(c.file) == u"live.ogg"_s) {
      // The stream's own tags are the show's title.
      EXPECT_EQ(station_->Live().LiveTitle.Get(), u"Anna - Утро"_s);
    }

    ASSERT_TRUE(WaitUntil([&] { return source->state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(source->exitCode(), 0);
    ASSERT_TRUE(WaitUntil([&] { return HasLine(u"Прямой эфир: anna отключен"_s); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get().isEmpty(); }, 5000));
    EXPECT_TRUE(PlaylistComesBack());
    station_->Report().Clear();
  }
}

// The source's title update reaches the ICY title; a wrong password is 401, a second source
// 403, each with a report line, and neither disturbs the show.
TEST_F(LiveInputTest, TitleUpdatesAndRefusals) {
  StartRadio();
  auto source = StartSource(Tone(u"live.mp3"_s), u"audio/mpeg"_s, u"mp3"_s, u"anna:secret"_s);
  ASSERT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get() == u"anna"_s; }, 10000));

  struct Refusal {
    QByteArray credentials;
    QByteArray status;
    QString line;
  } refusals[] = {
      {"anna:wrong", "HTTP/1.0 401", u"Прямой эфир: неверный логин или пароль от 127.0.0.1"_s},
      {"boris:other", "HTTP/1.0 403",
       u"Прямой эфир: источник от 127.0.0.1 отклонен, в эфире anna"_s},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.credentials.toStdString());
    HttpGrab second(Port(), "PUT /live HTTP/1.1\r\n" + Basic(r.credentials) +
                                "Content-Type: audio/mpeg\r\n\r\n");
    ASSERT_TRUE(WaitUntil([&] { return second.Closed(); }));
    EXPECT_TRUE(second.Received().startsWith(r.status));
    EXPECT_FALSE(second.Received().contains("wrong") || second.Received().contains("other"));
    EXPECT_TRUE(WaitUntil([&] { return HasLine(r.line); }));
  }
  EXPECT_EQ(station_->Live().LiveName.Get(), u"anna"_s);
  HttpGrab player(Port(), HttpGrab::Get("/stream.mp3", "Icy-MetaData: 1\r\n"));
  HttpGrab update(Port(),
                  "GET /admin/metadata?mode=updinfo&mount=%2Flive&song=Hello+%D0%9C%D0%B8%D1%80 "
                  "HTTP/1.0\r\n" +
                      Basic("anna:secret") + "\r\n");
  ASSERT_TRUE(WaitUntil([&] { return update.Closed(); }));
  EXPECT_TRUE(update.Head().startsWith("HTTP/1.0 200 OK"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const QByteArray& t :
             test::IcyStream::Parse(player.Body(), Mp3ResponseHead::kMetaInt).Titles()) {
          if (t == QString(u"anna - Hello Мир"_s).toUtf8()) {
            return true;
          }
        }
        return false;
      },
      10000));
  // A Windows Media listener who joins during the show has it as the title, as it has the
  // track on air at other times.
  EXPECT_TRUE(WaitUntil([&] { return MmshTitle() == u"anna - Hello Мир"_s; }, 10000));
  for (const QString& line : ReportLines()) {
    EXPECT_FALSE(line.contains(u"wrong"_s) || line.contains(u"secret"_s)) << line.toStdString();
  }
  ASSERT_TRUE(WaitUntil([&] { return source->state() == QProcess::NotRunning; }, 15000));
  ASSERT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get().isEmpty(); }, 10000));
  const QString track = station_->Playlist().NowPlayingLabel.Get();
  EXPECT_TRUE(WaitUntil([&] { return MmshTitle() == track; }, 10000)) << track.toStdString();
}

// A show recorded on its own: one MP3 file that ffprobe reads whole, as long as the show was
// on air.
TEST_F(LiveInputTest, RecordsTheShowToAFileOfItsLength) {
  LiveSettings& live = station_->Live().Settings;
  live.Record.Set(true);
  live.RecordWhat.Set(u"live"_s);
  live.RecordFolder.Set(dir_.path() + u"/shows"_s);
  StartRadio();
  auto source = StartSource(Tone(u"live.mp3"_s), u"audio/mpeg"_s, u"mp3"_s, u"anna:secret"_s);
  ASSERT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get() == u"anna"_s; }, 10000));
  QElapsedTimer show;
  show.start();
  ASSERT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get().isEmpty(); }, 15000));
  const double seconds = double(show.elapsed()) / 1000;
  WaitUntil([&] { return false; }, 1000);  // the encoder's last frames of the show
  const QString file = station_->Live().RecordingFile();
  ASSERT_TRUE(file.startsWith(dir_.path() + u"/shows/"_s)) << file.toStdString();
  EXPECT_TRUE(QFileInfo(file).fileName().contains(
      QRegularExpression(u"^\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.mp3$"_s)));
  QProcess probe;
  probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s,
                             u"-of"_s, u"default=nw=1:nk=1"_s, file});
  probe.waitForFinished(20000);
  EXPECT_EQ(probe.exitCode(), 0);
  EXPECT_TRUE(probe.readAllStandardError().isEmpty());
  EXPECT_NEAR(probe.readAllStandardOutput().trimmed().toDouble(), seconds, 1.0);
  EXPECT_EQ(QDir(dir_.path() + u"/shows"_s).entryList(QDir::Files).size(), 1);
}

// While the show alone is on air the track waits where it paused, and so does the main
// panel's track clock; when the show ends, the clock goes on from where it stood.
TEST_F(LiveInputTest, TheTrackClockWaitsWithTheTrack) {
  StartRadio();
  const Observable<QString>& clock = station_->Radio().Shown.ElapsedText;
  auto source = StartSource(Tone(u"live.mp3"_s), u"audio/mpeg"_s, u"mp3"_s, u"anna:secret"_s);
  ASSERT_TRUE(WaitUntil([&] { return station_->Radio().Stream().PlaylistWaits(); }, 10000));
  const QString held = clock.Get();
  WaitUntil([] { return false; }, 2500);
  EXPECT_EQ(clock.Get(), held);
  ASSERT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get().isEmpty(); }, 15000));
  EXPECT_TRUE(WaitUntil([&] { return !station_->Radio().Stream().PlaylistWaits(); }));
  EXPECT_TRUE(WaitUntil([&] { return clock.Get() != held; }, 2500)) << held.toStdString();
}

// The operator's "Завершить прямой эфир" is a hand-over like the others: with crossfades on,
// the presenter fades out over the crossfade as the playlist comes in, and only then is the
// source let go.
TEST_F(LiveInputTest, TheOperatorsEndFadesThePresenterOut) {
  station_->Settings().Sound.Crossfade.Set(2);
  const QString tone = dir_.path() + u"/long.mp3"_s;
  RunTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                        u"sine=frequency=%1:duration=20:sample_rate=48000"_s.arg(kLiveHz), u"-ac"_s,
                        u"2"_s, u"-c:a"_s, u"libmp3lame"_s, u"-y"_s, tone});
  StartRadio();
  auto source = StartSource(tone, u"audio/mpeg"_s, u"mp3"_s, u"anna:secret"_s);
  ASSERT_TRUE(WaitUntil([&] { return station_->Radio().Stream().PlaylistWaits(); }, 10000));
  HttpGrab listener(Port(), HttpGrab::Get("/stream.mp3"));
  WaitUntil([] { return false; }, 1000);
  station_->Live().EndLive();
  EXPECT_FALSE(HasLine(u"Прямой эфир: anna отключен"_s));  // still fading
  EXPECT_TRUE(WaitUntil([&] { return HasLine(u"Прямой эфир: anna отключен"_s); }, 5000));
  WaitUntil([] { return false; }, 1500);
  const std::vector<float> heard = Decode(listener.Body(), dir_.path());

  // The presenter's share of the tones' energy, window by window.
  const std::size_t window = kRate / 20;
  std::vector<double> share;
  for (std::size_t at = 0; at + window <= heard.size(); at += window / 4) {
    const std::vector<float> w(heard.begin() + long(at), heard.begin() + long(at + window));
    const double live = Power(w, kLiveHz, 0.05);
    const double list = Power(w, 440, 0.05) + Power(w, 660, 0.05);
    share.push_back(live / std::max(live + list, 1e-12));
  }
  const auto high = std::find_if(share.begin(), share.end(), [](double x) { return x > 0.9; });
  ASSERT_NE(high, share.end()) << "the presenter was never heard";
  const auto falling = std::find_if(high, share.end(), [](double x) { return x < 0.9; });
  const auto low = std::find_if(falling, share.end(), [](double x) { return x < 0.1; });
  ASSERT_NE(low, share.end()) << "the playlist never came back";
  // Equal-power gains take 0.59 of the fade from 90% to 10%: about 1.2 s of a 2 s fade.
  const double seconds = double(low - falling) * double(window / 4) / kRate;
  EXPECT_NEAR(seconds, 1.2, 0.4);
  source->kill();
  source->waitForFinished(5000);
}

// A presenter who falls silent for the dead-air time hands the air back to the playlist, which
// goes on with the track it paused (the playlist's own guard skips no track for the show's
// silence).
TEST_F(LiveInputTest, SilenceForTheDeadAirTimeHandsTheAirBack) {
  station_->Settings().Sound.DeadAirSeconds.Set(2);
  const QString silence = dir_.path() + u"/silence.mp3"_s;
  RunTool(u"ffmpeg"_s,
          {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"anullsrc=r=44100:cl=stereo"_s,
           u"-t"_s, u"8"_s, u"-c:a"_s, u"libmp3lame"_s, u"-y"_s, silence});
  StartRadio();
  auto source = StartSource(silence, u"audio/mpeg"_s, u"mp3"_s, u"anna:secret"_s);
  ASSERT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get() == u"anna"_s; }, 10000));
  EXPECT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get().isEmpty(); }, 5000));
  EXPECT_TRUE(HasLine(u"Прямой эфир: anna молчит 2 с, эфир возвращен плейлисту"_s));
  EXPECT_TRUE(WaitUntil([&] { return HasLine(u"Прямой эфир: anna отключен"_s); }));
  EXPECT_TRUE(PlaylistComesBack());
  for (const QString& line : ReportLines()) {
    EXPECT_FALSE(line.startsWith(u"Тишина в эфире"_s)) << line.toStdString();
  }
  source->kill();
  source->waitForFinished(5000);
}

// A source that dies inside a frame, or sends what is no audio at all, ends its show; the
// station stays on air and the playlist plays on.
TEST_F(LiveInputTest, ABrokenSourceLeavesTheStationOnAir) {
  const QByteArray tone = test::ReadBytes(Tone(u"live.mp3"_s));
  QByteArray noise(64 * 1024, 0);
  for (qsizetype i = 0; i < noise.size(); ++i) {
    noise[i] = char((i * 7919 + 13) % 251);
  }
  struct Case {
    const char* name;
    QByteArray body;
  } cases[] = {
      {"cut inside a frame", tone.left(tone.size() / 3 + 211)},
      {"noise", noise},
  };
  StartRadio();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station_->Report().Clear();
    {
      HttpGrab source(Port(), "PUT /live HTTP/1.1\r\n" + Basic("anna:secret") +
                                  "Content-Type: audio/mpeg\r\n\r\n" + c.body);
      ASSERT_TRUE(WaitUntil([&] { return HasLine(u"Прямой эфир: anna подключен"_s); }));
      WaitUntil([&] { return false; }, 1000);
      source.Close();  // gone without a word, in the middle of whatever it sent
    }
    ASSERT_TRUE(WaitUntil([&] { return HasLine(u"Прямой эфир: anna отключен"_s); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return station_->Live().LiveName.Get().isEmpty(); }));
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(PlaylistComesBack());
  }
  EXPECT_EQ(Count(u"done"_s), 0);
}

}  // namespace
}  // namespace tw
