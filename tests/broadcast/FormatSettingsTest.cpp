#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "broadcast/Broadcast.h"
#include "broadcast/RadioControl.h"
#include "broadcast/RadioFixture.h"
#include "support/HttpGrab.h"
#include "support/Mp3Frames.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::HttpGrab;
using test::WaitUntil;

// A running station whose operator changes the [Formats] settings while listeners are on.
class FormatSettingsTest : public test::RadioFixture {
 protected:
  FormatSettingsTest() {
    const auto& t = test::SharedTracks();
    AddRows({t.a, t.b});
    station_->Settings().General.RepeateRadio.Set(true);
  }
  void StartRadio() {
    station_->Radio().StartRadio();
    ASSERT_TRUE(WaitFor(u"item 0"_s));
    ASSERT_TRUE(HttpGrab::WaitForStreams(Port()));
  }
  quint16 Port() const { return quint16(station_->Radio().StreamPort()); }
  // The whole answer to a short request.
  QByteArray Fetch(const QByteArray& path) const {
    HttpGrab grab(Port(), HttpGrab::Get(path));
    EXPECT_TRUE(WaitUntil([&] { return grab.Closed(); }, 5000)) << path.constData();
    return grab.Received();
  }
  EncodedStream& Encoding(StreamFormat f) { return station_->Radio().Stream().Encoding(f); }
};

// A format switched off while on air closes its listeners and is not found from then on, its
// encoder stops; switched on again it is served at once.
TEST_F(FormatSettingsTest, AFormatSwitchedOffClosesItsListenersAndOnServesAgain) {
  auto& formats = station_->Settings().Formats;
  const struct {
    StreamFormat format;
    QByteArray path;
    Observable<bool>& on;
  } cases[] = {{StreamFormat::Opus, "/stream.opus", formats.Opus},
               {StreamFormat::Aac, "/stream.aac", formats.Aac},
               {StreamFormat::Mp3Low, "/stream-low.mp3", formats.Mp3Low}};
  StartRadio();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.constData());
    HttpGrab listener(Port(), HttpGrab::Get(c.path));
    HttpGrab other(Port(), HttpGrab::Get("/stream.mp3"));
    ASSERT_TRUE(WaitUntil([&] { return listener.Body().size() > 2000; }, 15000))
        << listener.Received().left(200).constData();
    ASSERT_TRUE(WaitUntil([&] { return other.Body().size() > 2000; }, 15000));

    c.on.Set(false);
    EXPECT_TRUE(WaitUntil([&] { return listener.Closed(); }, 5000));
    EXPECT_TRUE(Fetch(c.path).startsWith("HTTP/1.0 404 "));
    EXPECT_FALSE(Fetch("/listen.m3u").contains(c.path));
    EXPECT_TRUE(WaitUntil([&] { return !Encoding(c.format).Encoding(); }, 5000));
    EXPECT_FALSE(other.Closed()) << "the other formats' listeners stay";

    c.on.Set(true);
    HttpGrab again(Port(), HttpGrab::Get(c.path));
    EXPECT_TRUE(WaitUntil([&] { return again.Body().size() > 2000; }, 15000))
        << again.Received().left(200).constData();
    EXPECT_TRUE(Fetch("/listen.m3u").contains(c.path));
  }
}

// A bitrate changed on air reaches the encoder once the operator has stopped changing it: the
// listener already on hears the old bitrate, then the last one set, and nothing between; the
// status tells the new one.
TEST_F(FormatSettingsTest, ABitrateChangedOnAirIsHeardByTheListenerAlreadyOn) {
  auto& formats = station_->Settings().Formats;
  StartRadio();
  HttpGrab listener(Port(), HttpGrab::Get("/stream-low.mp3"));
  ASSERT_TRUE(WaitUntil([&] { return listener.Body().size() > 8000; }, 15000))
      << listener.Received().size() << " bytes, closed " << listener.Closed() << ": "
      << listener.Received().left(200).constData();
  for (const int kbps : {80, 96, 112, 128}) {  // the spin box stepped up
    formats.Mp3LowBitrate.Set(kbps);
  }
  ASSERT_TRUE(WaitUntil(
      [&] { return Encoding(StreamFormat::Mp3Low).CurrentSettings().kbps == 128; }, 5000));
  ASSERT_TRUE(
      WaitUntil([&] { return test::WalkMp3Frames(listener.Body()).kbps.contains(128); }, 10000));
  const test::Mp3Frames frames = test::WalkMp3Frames(listener.Body());
  EXPECT_FALSE(frames.broken);
  EXPECT_EQ(frames.kbps, (std::set<int>{64, 128}));
  EXPECT_FALSE(listener.Closed());

  const QByteArray status = Fetch("/status.json");
  const QJsonObject o =
      QJsonDocument::fromJson(status.sliced(status.indexOf("\r\n\r\n") + 4)).object();
  bool found = false;
  for (const QJsonValue s : o[u"streams"_s].toArray()) {
    if (s[u"path"_s].toString() == u"/stream-low.mp3"_s) {
      found = true;
      EXPECT_EQ(s[u"bitrate"_s].toInt(), 128);
    }
  }
  EXPECT_TRUE(found) << status.constData();
}

}  // namespace
}  // namespace tw
