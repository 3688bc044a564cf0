#include <gtest/gtest.h>

#include <QJsonDocument>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "stream/Mp3FrameSync.h"
#include "stream/Mp3ResponseHead.h"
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

// An MPEG-1 Layer III frame at 128 kbit/s, 44.1 kHz, without padding: its header and silence.
QByteArray Frame() {
  QByteArray frame(144 * 128000 / 44100, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  return frame;
}

// The MP3 encoding's part, as it behaves: it polls whether the sink wants the stream, starts
// a stream with the title on air when it does, hands over a few frames every few
// milliseconds with a new title now and then, and ends the stream when the sink no longer
// wants it. Until stopped (also when a check fails midway).
class Mp3Encoding {
 public:
  explicit Mp3Encoding(Mp3StreamSink& sink)
      : thread_([this, &sink] {
          const QByteArray frames = Frame() + Frame() + Frame();
          bool streaming = false;
          int calls = 0;
          while (running_.load()) {
            const bool wanted = sink.Wanted();
            if (wanted && !streaming) {
              sink.StartStream({128, 44100, 2});
              sink.TrackTitle(u"Artist - Track %1"_s.arg(calls / 50));
              streaming = true;
              starts_.fetch_add(1);
            } else if (!wanted && streaming) {
              sink.EndStream();
              streaming = false;
              ends_.fetch_add(1);
            }
            if (streaming) {
              if (++calls % 50 == 0) {
                sink.TrackTitle(u"Artist - Track %1"_s.arg(calls / 50));
              }
              sink.Frames(frames);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~Mp3Encoding() { Stop(); }
  void Stop() {
    running_.store(false);
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  int Starts() const { return starts_.load(); }
  int Ends() const { return ends_.load(); }

 private:
  std::atomic<bool> running_{true};
  std::atomic<int> starts_{0};
  std::atomic<int> ends_{0};
  std::thread thread_;
};

// MP3 listeners, plain and with titles, come and go by the dozen while the encoder's thread
// feeds them and the main thread publishes the station's status and asks for it: each is a
// listener from its admission to its leaving, the encoding runs on when the last has gone
// and ends only when the port stops, and every listener's stream is whole frames with its
// blocks in place.
TEST(Mp3ChurnTest, ListenersComingAndGoingWhileTheEncoderFeedsThem) {
  StreamServer server;
  int came = 0;
  int went = 0;
  QObject::connect(&server, &StreamServer::ListenersChanged, [&](const ListenerChange& change) {
    for (const ListenerChange::Entry& e : change.entries) {
      (e.connected ? came : went)++;
    }
  });
  ASSERT_TRUE(server.Start(0, 0).ok());
  server.StartSession(QByteArray(64, 'h'), 1024, 128000);
  Mp3Encoding encoding(server.Mp3Sink());

  constexpr int kRounds = 3;
  constexpr int kPerRound = 16;
  for (int round = 0; round < kRounds; ++round) {
    StationStatus status;
    status.name = u"Волна %1"_s.arg(round);
    server.PublishStatus(status);
    std::vector<std::unique_ptr<HttpGrab>> listeners;
    for (int i = 0; i < kPerRound; ++i) {
      listeners.push_back(std::make_unique<HttpGrab>(
          server.Port(), HttpGrab::Get("/stream.mp3", i % 2 ? "Icy-MetaData: 1\r\n" : "")));
    }
    ASSERT_TRUE(WaitUntil([&] { return came == (round + 1) * kPerRound; })) << came;
    HttpGrab asked(server.Port(), HttpGrab::Get("/status.json"));
    ASSERT_TRUE(WaitUntil([&] { return asked.Closed(); }));
    EXPECT_EQ(QJsonDocument::fromJson(asked.Body())[u"name"_s].toString(), status.name);
    EXPECT_EQ(QJsonDocument::fromJson(asked.Body())[u"listeners"_s].toInt(), kPerRound);
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const auto& l : listeners) {
            if (l->Body().size() < 2 * Mp3ResponseHead::kMetaInt) {
              return false;
            }
          }
          return true;
        },
        15000))
        << "every listener is served";
    for (int i = 0; i < kPerRound; ++i) {
      SCOPED_TRACE(i);
      const QByteArray body = listeners[std::size_t(i)]->Body();
      const QByteArray mp3 = i % 2 ? IcyStream::Parse(body, Mp3ResponseHead::kMetaInt).mp3 : body;
      EXPECT_EQ(Mp3FrameSync::FindBoundary(mp3, 0), 0) << "it starts on a frame";
      bool whole = true;
      for (qsizetype at = 0; at + 3 <= mp3.size(); at += Frame().size()) {
        whole = whole && mp3.sliced(at, 3) == Frame().first(3);
      }
      EXPECT_TRUE(whole) << "whole frames back to back, nothing between";
    }
    listeners.clear();
    ASSERT_TRUE(WaitUntil([&] { return went == (round + 1) * kPerRound; }, 15000)) << went;
    EXPECT_EQ(encoding.Ends(), 0) << "the last listener gone, the encoding runs on";
  }
  EXPECT_EQ(server.ClientCount(), 0);
  EXPECT_EQ(encoding.Starts(), 1);
  server.Stop();
  EXPECT_TRUE(WaitUntil([&] { return encoding.Ends() == 1; })) << "off air, the stream ends";
  encoding.Stop();
}

}  // namespace
}  // namespace tw
