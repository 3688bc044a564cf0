/*
 * Plays a broadcast through a real port on loopback and checks it from both ends: what ffmpeg's
 * tools receive, and what the broadcast signals about itself. The fixture gathers the signals in
 * events_ and listeners_. Each test fills the playlist, calls Run and waits for the signals,
 * because the outcome arrives after Run has returned.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTcpServer>

#include "broadcast/Broadcast.h"
#include "platform/audio/NullCapture.h"
#include "stream/RadioPortOutput.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The whole radio on loopback: the broadcast on the real stream server, heard by ffmpeg's
// mmsh client as a listener hears it.
class RadioPortTest : public ::testing::Test {
 protected:
  RadioPortTest() : broadcast_(list_, output_) {
    broadcast_.Settings().port = 0;  // a port of the system's choosing
    broadcast_.Settings().bitrate = 128;
    broadcast_.Settings().attributes.artist = u"Станция"_s;
    broadcast_.Settings().attributes.title = u"Описание"_s;
    broadcast_.SetCaptureFactory(
        [](const BroadcastSettings&) { return std::make_unique<NullCapture>(); });
    QObject::connect(&broadcast_, &Broadcast::PlayItemChanged,
                     [this](int i) { events_ << u"item %1"_s.arg(i); });
    QObject::connect(&broadcast_, &Broadcast::ThreadError,
                     [this](const QString& m) { events_ << u"error "_s + m; });
    QObject::connect(&broadcast_, &Broadcast::Done, [this] { events_ << u"done"_s; });
    QObject::connect(&broadcast_, &Broadcast::ListenerConnected,
                     [this](const QString& a) { listeners_ << a; });
  }

  // Valid only once the run is under way: the setting is port 0, so the real number has to come
  // from output_.
  QString Url() const { return u"mmsh://127.0.0.1:%1/"_s.arg(output_.Port()); }

  // list_ and output_ stand before broadcast_, so they are built before it receives them and
  // destroyed after it.
  LockedPlayerList list_;
  RadioPortOutput output_;
  Broadcast broadcast_;
  QStringList events_;
  QStringList listeners_;
};

TEST_F(RadioPortTest, ListenersHearTheStationThroughMmsh) {
  const QString& tone = test::SharedTones().mic1000;  // 3 s at 1000 Hz
  // Nine seconds in all, as the probe and the two-second decode connect one after the other.
  list_.SetPaths({tone, tone, tone});
  ASSERT_TRUE(broadcast_.Run().ok());
  ASSERT_TRUE(test::WaitUntil([this] { return events_.contains(u"item 0"_s); }));
  ASSERT_GT(output_.Port(), 0);

  const QJsonObject probe = test::Probe(Url());
  EXPECT_EQ(probe[u"streams"_s].toArray().at(0).toObject()[u"codec_name"_s].toString(), u"wmav2"_s);
  const QJsonObject tags = probe[u"format"_s].toObject()[u"tags"_s].toObject();
  EXPECT_EQ(tags[u"artist"_s].toString(), u"Станция"_s);
  EXPECT_EQ(tags[u"title"_s].toString(), u"Описание"_s);
  EXPECT_EQ(tags[u"WM/Year"_s].toString(), u"0.7"_s);

  // Two seconds of mono 32-bit floats at 44100 Hz is 88200 samples, or 352800 bytes; the length
  // check below allows 4410 samples either way.
  const QByteArray raw =
      test::RunTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, Url(), u"-t"_s, u"2"_s, u"-ac"_s,
                                  u"1"_s, u"-ar"_s, u"44100"_s, u"-f"_s, u"f32le"_s, u"-"_s});
  std::vector<float> heard(size_t(raw.size()) / sizeof(float));
  std::memcpy(heard.data(), raw.constData(), heard.size() * sizeof(float));
  EXPECT_NEAR(double(heard.size()) / 44100, 2.0, 0.1);
  EXPECT_NEAR(test::ToneFrequency(heard, 44100, 0.2, 1.8), 1000, 10);

  // The signal may be delivered after ffmpeg has finished, and first() needs a non-empty list.
  ASSERT_TRUE(test::WaitUntil([this] { return !listeners_.isEmpty(); }));
  EXPECT_EQ(listeners_.first(), u"127.0.0.1"_s);
  broadcast_.Stop();
  ASSERT_TRUE(test::WaitUntil([this] { return events_.contains(u"done"_s); }));
  // An error entry carries its message after the word, so the joined text is searched; contains on
  // the list would match whole entries only.
  EXPECT_FALSE(events_.join(u'\n').contains(u"error"_s)) << events_.join(u", "_s).toStdString();
  EXPECT_EQ(broadcast_.CurrentStatus(), Broadcast::Status::Idle);
}

TEST_F(RadioPortTest, ATakenPortFailsTheRunThenDone) {
  QTcpServer taken;
  // Held open for the whole test, so the port stays occupied during the run.
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  list_.SetPaths({test::SharedTones().a440});
  // 70000 is above 65535, the highest TCP port, so the two cases fail for different reasons but
  // must report alike.
  for (int port : {int(taken.serverPort()), 70000}) {
    SCOPED_TRACE(port);
    // Without this the second pass would find the first pass's "done" and stop waiting at once.
    events_.clear();
    broadcast_.Settings().port = port;
    // Run still succeeds here; the port failure arrives later as a signal.
    ASSERT_TRUE(broadcast_.Run().ok());
    ASSERT_TRUE(test::WaitUntil([this] { return events_.contains(u"done"_s); }));
    // Comparing the whole list also proves that no item started and that the error came before
    // "done".
    EXPECT_EQ(events_, (QStringList{u"error Cannot create file"_s, u"done"_s}));
  }
}

}  // namespace
}  // namespace tw
