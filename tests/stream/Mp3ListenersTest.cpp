#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "stream/Mp3FrameSync.h"
#include "stream/Mp3ResponseHead.h"
#include "stream/Mp3Tone.h"
#include "stream/StreamServer.h"
#include "support/HttpGrab.h"
#include "support/IcyStream.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::HttpGrab;
using test::IcyStream;
using test::WaitUntil;

// A Windows Media player's play request, as FFmpeg's mmsh client sends it.
const QByteArray kPlayRequest =
    "GET / HTTP/1.1\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
    "Pragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n\r\n";
const QByteArray kMp3Request = HttpGrab::Get("/stream.mp3");
const QByteArray kIcyRequest = HttpGrab::Get("/stream.mp3", "Icy-MetaData: 1\r\n");

// One MP3 frame lasts 1152 samples at 44.1 kHz.
constexpr double kFrameSeconds = 1152.0 / 44100;

// The offsets of the frames of an MP3 stream made of whole frames.
std::vector<qsizetype> FrameStarts(const QByteArray& mp3) {
  std::vector<qsizetype> starts;
  for (qsizetype at = 0; at < mp3.size();) {
    const int length = Mp3FrameSync::FrameLength(mp3, at);
    if (length <= 0) {
      break;
    }
    starts.push_back(at);
    at += length;
  }
  return starts;
}

// Plays the MP3 encoding's part from a thread of its own, calling the sink as the encoder
// does: the steps in order, frames a few at a time, paced at `speed` times real time.
class Mp3Player {
 public:
  struct Step {
    enum class Kind { Start, Title, Frames, End };
    Kind kind;
    QString title;
    QByteArray mp3;  // Frames: whole frames
  };
  static Step Start() { return {Step::Kind::Start, {}, {}}; }
  static Step Title(const QString& t) { return {Step::Kind::Title, t, {}}; }
  static Step Frames(const QByteArray& mp3) { return {Step::Kind::Frames, {}, mp3}; }
  static Step End() { return {Step::Kind::End, {}, {}}; }

  ~Mp3Player() { Join(); }

  void Run(EncodedStreamSink& sink, std::vector<Step> steps, double speed) {
    Join();
    done_ = false;
    sent_ = 0;
    thread_ = std::thread([this, &sink, steps = std::move(steps), speed] {
      constexpr int kFramesPerCall = 4;
      for (const Step& step : steps) {
        switch (step.kind) {
          case Step::Kind::Start:
            sink.StartStream({128, 44100, 2});
            break;
          case Step::Kind::Title:
            sink.TrackTitle(step.title);
            break;
          case Step::Kind::End:
            sink.EndStream();
            break;
          case Step::Kind::Frames: {
            const std::vector<qsizetype> starts = FrameStarts(step.mp3);
            for (std::size_t i = 0; i < starts.size() && !stop_; i += kFramesPerCall) {
              const std::size_t next = std::min(i + kFramesPerCall, starts.size());
              const qsizetype end = next < starts.size() ? starts[next] : step.mp3.size();
              sink.Frames(step.mp3.sliced(starts[i], end - starts[i]));
              sent_ += end - starts[i];
              std::this_thread::sleep_for(
                  std::chrono::duration<double>(kFramesPerCall * kFrameSeconds / speed));
            }
            break;
          }
        }
      }
      done_ = true;
    });
  }
  void Join() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      stop_ = false;
    }
  }
  bool Done() const { return done_; }
  qint64 Sent() const { return sent_; }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<qint64> sent_{0};
};

class Mp3Listeners : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tone440_ = new QByteArray(test::EncodeMp3(u"sine=frequency=440:duration=4"_s));
    tone660_ = new QByteArray(test::EncodeMp3(u"sine=frequency=660:duration=4"_s));
  }
  static void TearDownTestSuite() {
    delete tone440_;
    delete tone660_;
  }

  void SetUp() override {
    ASSERT_GT(tone440_->size(), 60000) << "ffmpeg could not make the test tones";
    ASSERT_GT(tone660_->size(), 60000);
    QObject::connect(&server_, &StreamServer::ListenerConnected,
                     [this](const QString& a) { connected_.append(a); });
    QObject::connect(&server_, &StreamServer::ListenerDisconnected,
                     [this](const QString& a) { disconnected_.append(a); });
  }
  void TearDown() override {
    player_.Join();
    server_.Stop();
  }

  // The radio port with a broadcast on it: an ASF session (the WMA encoder's header, no
  // packets needed) tells that the mix runs, and the MP3 encoding starts on demand.
  void StartServer(int maxClients = 0) {
    ASSERT_TRUE(server_.Start(0, maxClients).ok());
    server_.StartSession(QByteArray(64, 'h'), 1024, 128000);
  }
  quint16 port() const { return server_.Port(); }
  EncodedStreamSink& sink() { return server_.Mp3Sink(); }
  static const QByteArray& tone440() { return *tone440_; }
  static const QByteArray& tone660() { return *tone660_; }

  static inline QByteArray* tone440_ = nullptr;
  static inline QByteArray* tone660_ = nullptr;
  StreamServer server_;
  Mp3Player player_;
  QStringList connected_;
  QStringList disconnected_;
};

// The first listener gets the head at once and the stream from the encoder's first frame on;
// one who joins later starts on a frame of the same stream near the live point. Both are
// listeners while they listen, and the encoding is wanted while the port serves, listeners or
// not.
TEST_F(Mp3Listeners, FirstHearsTheStreamFromItsStartALaterOneFromAFrameNearTheLivePoint) {
  StartServer();
  StationStatus status;
  status.name = u"Волна"_s;
  status.genre = u"jazz"_s;
  status.mp3Kbps = 128;
  server_.PublishStatus(status);
  EXPECT_TRUE(sink().Wanted()) << "on air, the encoding runs before anyone listens";

  HttpGrab first(port(), kMp3Request);
  ASSERT_TRUE(WaitUntil([&] { return !first.Head().isEmpty(); }))
      << "the head comes before any frame";
  EXPECT_EQ(first.Head(), Mp3ResponseHead::Build(status, false));
  EXPECT_TRUE(first.Body().isEmpty());

  // Two different tones: a stream of one tone twice would match the late listener's first
  // bytes in both halves, and a join in the second half (a late admission under load) would
  // be taken for one near the start.
  const QByteArray stream = tone440() + tone660();
  player_.Run(sink(), {Mp3Player::Start(), Mp3Player::Frames(stream)}, 4);
  ASSERT_TRUE(WaitUntil([&] { return player_.Sent() >= stream.size() * 3 / 4; }, 20000));
  const qint64 sentBeforeJoin = player_.Sent();
  HttpGrab late(port(), kMp3Request);
  ASSERT_TRUE(WaitUntil([&] { return late.Body().size() >= 4000; }));
  EXPECT_TRUE(WaitUntil([&] { return connected_.size() == 2; }));
  EXPECT_EQ(server_.ClientCount(), 2);
  ASSERT_TRUE(WaitUntil([&] { return player_.Done(); }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return first.Body().size() == stream.size(); }));
  ASSERT_TRUE(WaitUntil([&] { return stream.endsWith(late.Body()); }))
      << "the late listener gets the rest of the stream";

  EXPECT_EQ(first.Body(), stream) << "from the first frame on, byte for byte";
  // The stream is one tone twice, so where the late listener joined is told by the rest it
  // got (the wait above), never by a search for its first bytes.
  const qsizetype joinedAt = stream.size() - late.Body().size();
  ASSERT_GE(joinedAt, 0) << "the late listener hears the same stream";
  const std::vector<qsizetype> starts = FrameStarts(stream);
  EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), joinedAt))
      << "it starts on a frame: " << joinedAt;
  EXPECT_GE(joinedAt, sentBeforeJoin - 64 * 1024 - 16 * 1024) << "a short burst, no more";
  EXPECT_EQ(late.Body(), stream.sliced(joinedAt));

  first.Close();
  late.Close();
  ASSERT_TRUE(WaitUntil([&] { return disconnected_.size() == 2; }));
  EXPECT_EQ(server_.ClientCount(), 0);
  EXPECT_TRUE(sink().Wanted()) << "no MP3 listener, still on air: the encoding goes on";
  server_.Stop();
  EXPECT_FALSE(sink().Wanted()) << "off air";
}

// A client that asks for titles gets a block after every icy-metaint bytes of MP3, the title
// in the first and again only where the track changed: at the first block after the new
// track's first frame.
TEST_F(Mp3Listeners, IcyBlocksComeEveryMetaintAndTheTitleChangesWhereTheTrackDoes) {
  StartServer();
  HttpGrab client(port(), kIcyRequest);
  ASSERT_TRUE(WaitUntil([&] { return sink().Wanted(); }));
  player_.Run(
      sink(),
      {Mp3Player::Start(), Mp3Player::Title(u"Artist A - Morning"_s), Mp3Player::Frames(tone440()),
       Mp3Player::Title(u"Artist B - Guns N' Roses"_s), Mp3Player::Frames(tone660())},
      8);
  const QByteArray mp3 = tone440() + tone660();
  ASSERT_TRUE(WaitUntil([&] { return player_.Done(); }, 20000));
  ASSERT_TRUE(WaitUntil([&] {
    return IcyStream::Parse(client.Body(), Mp3ResponseHead::kMetaInt).mp3.size() == mp3.size();
  }));
  EXPECT_TRUE(client.Head().contains("icy-metaint: 16000\r\n"));

  const IcyStream icy = IcyStream::Parse(client.Body(), Mp3ResponseHead::kMetaInt);
  ASSERT_TRUE(icy.error.isEmpty()) << icy.error.constData();
  EXPECT_EQ(icy.mp3, mp3) << "the MP3 bytes pass whole between the blocks";
  ASSERT_EQ(icy.blocks.size(), std::size_t(mp3.size() / Mp3ResponseHead::kMetaInt));
  for (std::size_t i = 0; i < icy.blocks.size(); ++i) {
    EXPECT_EQ(icy.blocks[i].mp3Before, qint64(i + 1) * Mp3ResponseHead::kMetaInt) << i;
  }
  ASSERT_EQ(icy.Titles(),
            (std::vector<QByteArray>{"Artist A - Morning", "Artist B - Guns N’ Roses"}));
  EXPECT_EQ(icy.blocks.front().title, "Artist A - Morning");
  const auto second =
      std::find_if(icy.blocks.begin(), icy.blocks.end(),
                   [](const IcyStream::Block& b) { return b.title.startsWith("Artist B"); });
  EXPECT_EQ(second->mp3Before,
            (tone440().size() / Mp3ResponseHead::kMetaInt + 1) * Mp3ResponseHead::kMetaInt)
      << "the first block after the track's first frame";
}

// A listener who comes after the encoding ended its stream waits for the next stream instead
// of hearing the end of the last one.
TEST_F(Mp3Listeners, ANewListenerNeverHearsTheStreamThatEnded) {
  StartServer();
  auto first = std::make_unique<HttpGrab>(port(), kMp3Request);
  ASSERT_TRUE(WaitUntil([&] { return sink().Wanted(); }));
  player_.Run(sink(), {Mp3Player::Start(), Mp3Player::Frames(tone440())}, 8);
  ASSERT_TRUE(WaitUntil([&] { return player_.Done(); }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return first->Body().size() == tone440().size(); }));
  first.reset();
  player_.Run(sink(), {Mp3Player::End()}, 1);
  player_.Join();

  HttpGrab next(port(), kMp3Request);
  player_.Run(sink(), {Mp3Player::Start(), Mp3Player::Frames(tone660())}, 8);
  ASSERT_TRUE(WaitUntil([&] { return player_.Done(); }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return next.Body().size() >= tone660().size(); }));
  EXPECT_EQ(next.Body(), tone660());
}

// The page and its status tell the station's texts as they are (the page escaped) with the
// live listener count, WMA and MP3 listeners alike, then close; they are no listeners.
TEST_F(Mp3Listeners, StatusAndPageTellTheStationWithTheLiveListenerCount) {
  StartServer();
  StationStatus status;
  status.name = u"<script>window.__injected = 1</script> Радио «Тест»"_s;
  status.description = u"Тоны & \"кавычки\""_s;
  status.link = u"http://station.example/"_s;
  status.artist = u"Artist A"_s;
  status.title = u"Morning"_s;
  status.onAir = true;
  status.listeners = 7;  // what the station counted last; the port tells its own count
  server_.PublishStatus(status);
  HttpGrab wma(port(), kPlayRequest);
  HttpGrab mp3(port(), kMp3Request);
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == 2; }));

  struct Case {
    QByteArray request;
    QByteArray contentType;
  } cases[] = {
      {HttpGrab::Get("/status.json"), "application/json"},
      {HttpGrab::Get("/", "Accept: text/html,application/xhtml+xml;q=0.9,*/*;q=0.8\r\n"),
       "text/html; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.constData());
    HttpGrab client(port(), c.request);
    ASSERT_TRUE(WaitUntil([&] { return client.Closed(); })) << "answered, then closed";
    EXPECT_TRUE(client.Head().startsWith("HTTP/1.0 200 OK\r\n"));
    EXPECT_TRUE(client.Head().contains(QByteArray("Content-Type: " + c.contentType + "\r\n")))
        << client.Head().constData();
    EXPECT_TRUE(client.Head().contains(
        QByteArray("Content-Length: " + QByteArray::number(client.Body().size()) + "\r\n")));
    const QByteArray body = client.Body();
    if (c.contentType == "application/json") {
      const QJsonObject o = QJsonDocument::fromJson(body).object();
      EXPECT_EQ(o[u"name"].toString(), status.name);
      EXPECT_EQ(o[u"description"].toString(), status.description);
      EXPECT_EQ(o[u"nowPlaying"][u"title"].toString(), u"Morning"_s);
      EXPECT_EQ(o[u"listeners"].toInt(), 2);
      EXPECT_TRUE(o[u"onAir"].toBool());
    } else {
      EXPECT_TRUE(body.contains("&lt;script&gt;window.__injected = 1&lt;/script&gt; Радио «Тест»"))
          << body.constData();
      EXPECT_FALSE(body.contains("<script>window")) << "a station text became markup";
      EXPECT_TRUE(body.contains("Тоны &amp; &quot;кавычки&quot;"));
      EXPECT_TRUE(body.contains("/stream.mp3"));
    }
  }
  EXPECT_EQ(server_.ClientCount(), 2) << "the page and its status are no listeners";
  EXPECT_EQ(connected_.size(), 2);
}

// What a browser asks for beside the page gets 404 and never counts; HEAD of every resource
// gets its head and no body, and is no listener either; the playlists name the stream by the
// address the client used.
TEST_F(Mp3Listeners, WebFilesAreNotFoundAndHeadGetsHeadsAlone) {
  StartServer();
  StationStatus status;
  status.name = u"Радио"_s;
  status.onAir = true;
  server_.PublishStatus(status);
  struct Case {
    QByteArray request;
    QByteArray status;
    QByteArray contentType;
    bool body;
  } cases[] = {
      {HttpGrab::Get("/favicon.ico", "Accept: image/avif,image/*,*/*;q=0.8\r\n"), "404",
       "text/plain", true},
      {HttpGrab::Get("/index.html", "Accept: text/html\r\n"), "404", "text/plain", true},
      {HttpGrab::Get("/listen.m3u"), "200", "audio/x-mpegurl", true},
      {"HEAD /stream.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "200", "audio/mpeg", false},
      {"HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: curl/7.88.1\r\n\r\n", "200",
       "video/x-ms-asf", false},
      {"HEAD /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "200", "application/json", false},
      {"HEAD /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "404", "text/plain", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.constData());
    HttpGrab client(port(), c.request);
    ASSERT_TRUE(WaitUntil([&] { return client.Closed(); })) << "answered, then closed";
    EXPECT_TRUE(client.Head().startsWith(QByteArray("HTTP/1.0 " + c.status + ' ')))
        << client.Head().constData();
    EXPECT_TRUE(client.Head().contains(QByteArray("Content-Type: " + c.contentType)))
        << client.Head().constData();
    EXPECT_EQ(client.Body().isEmpty(), !c.body) << client.Body().constData();
    if (c.request.contains("/listen.m3u")) {
      EXPECT_TRUE(client.Body().contains("\r\nhttp://127.0.0.1/stream.mp3\r\n"))
          << client.Body().constData();
    }
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(connected_.isEmpty()) << "none of them is a listener";
  EXPECT_EQ(server_.ClientCount(), 0);
}

// The fan-out's rules hold for MP3 listeners: a stalled one is dropped while the other keeps
// receiving, and the listener limit counts WMA and MP3 listeners together.
TEST_F(Mp3Listeners, AStalledListenerIsDroppedAndTheLimitCountsBothKinds) {
  StartServer();
  HttpGrab reader(port(), kIcyRequest);
  HttpGrab stalled(port(), kMp3Request, false);
  ASSERT_TRUE(WaitUntil([&] { return connected_.size() == 2; }));
  std::vector<Mp3Player::Step> steps{Mp3Player::Start()};
  // 96 s of audio: well past the lag cap, and still playing for some offers after the stalled
  // listener is found behind by the cap at one.
  for (int i = 0; i < 24; ++i) {
    steps.push_back(Mp3Player::Frames(tone440()));
  }
  player_.Run(sink(), steps, 20);
  ASSERT_TRUE(WaitUntil([&] { return disconnected_.size() == 1; }, 30000))
      << "the stalled listener must be dropped";
  EXPECT_EQ(server_.ClientCount(), 1);
  const qsizetype before = reader.Received().size();
  ASSERT_TRUE(WaitUntil([&] { return reader.Received().size() > before + 16000; }));
  EXPECT_FALSE(reader.Closed());
  player_.Join();
  server_.Stop();

  struct Case {
    QByteArray first;
    QByteArray second;
  } cases[] = {{kPlayRequest, kMp3Request}, {kMp3Request, kPlayRequest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.first(c.first.indexOf('\r')).constData());
    StartServer(1);
    HttpGrab first(port(), c.first);
    ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == 1; }));
    HttpGrab second(port(), c.second);
    ASSERT_TRUE(WaitUntil([&] { return second.Closed(); }));
    EXPECT_TRUE(second.Received().startsWith("HTTP/1.0 503")) << second.Received().constData();
    EXPECT_EQ(server_.ClientCount(), 1);
    EXPECT_FALSE(first.Closed());
    server_.Stop();
  }
}

}  // namespace
}  // namespace tw
