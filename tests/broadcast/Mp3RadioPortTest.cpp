#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "broadcast/RadioControl.h"
#include "broadcast/RadioFixture.h"
#include "chat/ListenerServers.h"
#include "stream/Mp3FrameSync.h"
#include "stream/Mp3ResponseHead.h"
#include "support/HttpGrab.h"
#include "support/IcyStream.h"
#include "support/StreamProbe.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::HttpGrab;
using test::IcyStream;
using test::WaitUntil;

// A station whose name tries to run as markup on the listen page.
constexpr char16_t kName[] = u"<script>window.__injected = 1</script> Волна «Тонвелл»";

// A running station with its two tracks repeating, as a listener finds it on the radio port.
class Mp3RadioPort : public test::RadioFixture {
 protected:
  Mp3RadioPort() {
    const auto& t = test::SharedTracks();
    AddRows({t.a, t.b});
    StationSettings& s = station_->Settings();
    s.General.RepeateRadio.Set(true);
    s.Radio.RadioName.Set(QString::fromUtf16(kName));
    s.Radio.RadioDisc.Set(u"Тоны & проверки"_s);
    s.Radio.Genre.Set(u"ambient"_s);
    s.Radio.RadioLink.Set(u"http://station.example/"_s);
  }
  void StartRadio() {
    station_->Radio().StartRadio();
    ASSERT_TRUE(WaitFor(u"item 0"_s));
  }
  quint16 Port() const { return quint16(station_->Radio().StreamPort()); }
  QString Url(const QString& path) const {
    return u"http://127.0.0.1:%1%2"_s.arg(Port()).arg(path);
  }
};

// ffprobe hears MP3 at the bitrate of the settings with the station's name; an MP3 listener is
// a listener of the station like a WMA one, and the status tells it.
TEST_F(Mp3RadioPort, FfprobeHearsMp3AtTheSetBitrateAndItsListenersCount) {
  struct Case {
    const char16_t* setting;
    int kbps;
  } cases[] = {{u"128", 128}, {u"96", 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kbps);
    station_->Settings().Icecast.Bitrate.Set(QString::fromUtf16(c.setting));
    StartRadio();
    const QJsonObject probe = test::ProbeStream(Url(u"/stream.mp3"_s));
    const QJsonObject stream = probe[u"streams"_s].toArray().at(0).toObject();
    EXPECT_EQ(stream[u"codec_name"_s].toString(), u"mp3"_s);
    EXPECT_EQ(stream[u"bit_rate"_s].toString().toInt(), c.kbps * 1000);
    EXPECT_EQ(stream[u"sample_rate"_s].toString(), u"44100"_s);
    EXPECT_EQ(probe[u"format"_s][u"tags"_s][u"icy-name"_s].toString(), QString::fromUtf16(kName));
    EXPECT_EQ(probe[u"format"_s][u"tags"_s][u"icy-br"_s].toString(), QString::number(c.kbps));

    {
      HttpGrab listener(Port(), HttpGrab::Get("/stream.mp3"));
      ASSERT_TRUE(
          WaitUntil([&] { return station_->Listeners().StreamListeners.Get() == 1; }, 10000));
      HttpGrab status(Port(), HttpGrab::Get("/status.json"));
      ASSERT_TRUE(WaitUntil([&] { return status.Closed(); }));
      EXPECT_EQ(QJsonDocument::fromJson(status.Body())[u"listeners"_s].toInt(), 1);
      ASSERT_TRUE(WaitUntil([&] { return listener.Body().size() > 4; }));
      EXPECT_GT(Mp3FrameSync::FrameLength(listener.Body(), 0), 0) << "it starts on a frame";
    }
    EXPECT_TRUE(WaitUntil([&] { return station_->Listeners().StreamListeners.Get() == 0; }, 10000));
    station_->Radio().StopRadio();
    ASSERT_TRUE(WaitFor(u"done"_s));
    events_.clear();
  }
  EXPECT_GE(station_->Stats().PeakListeners, 1);
}

// A player that asks for titles reads the track on air and each change, a block after exactly
// icy-metaint bytes of MP3 each time.
TEST_F(Mp3RadioPort, IcyTitlesFollowTheTracks) {
  StartRadio();
  HttpGrab player(Port(), HttpGrab::Get("/stream.mp3", "Icy-MetaData: 1\r\n"));
  ASSERT_TRUE(WaitUntil(
      [&] {
        return IcyStream::Parse(player.Body(), Mp3ResponseHead::kMetaInt).Titles().size() >= 3;
      },
      20000));
  EXPECT_TRUE(player.Head().contains("icy-metaint: 16000\r\n"));
  const IcyStream icy = IcyStream::Parse(player.Body(), Mp3ResponseHead::kMetaInt);
  ASSERT_TRUE(icy.error.isEmpty()) << icy.error.constData();
  for (std::size_t i = 0; i < icy.blocks.size(); ++i) {
    EXPECT_EQ(icy.blocks[i].mp3Before, qint64(i + 1) * Mp3ResponseHead::kMetaInt) << i;
  }
  const std::vector<QByteArray> titles = icy.Titles();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    EXPECT_TRUE(titles[i] == "Artist A - Title A" || titles[i] == "Artist B - Title B")
        << titles[i].constData();
    if (i > 0) {
      EXPECT_NE(titles[i], titles[i - 1]) << "a block repeats a title only when it changed";
    }
  }
  EXPECT_GT(Mp3FrameSync::FrameLength(icy.mp3, 0), 0);
}

// With a crossfade, each 1 s track overlaps the next by half of it: the item changes come twice
// as often, each track once, and the ICY titles follow them one change each.
TEST_F(Mp3RadioPort, WithACrossfadeEachTrackIsAnnouncedOnce) {
  station_->Settings().Sound.Crossfade.Set(2);
  StartRadio();
  HttpGrab player(Port(), HttpGrab::Get("/stream.mp3", "Icy-MetaData: 1\r\n"));
  ASSERT_TRUE(WaitFor(u"item 0"_s) && WaitUntil([&] { return Count(u"item 1"_s) >= 3; }, 20000));
  QStringList items;
  QList<qint64> times;
  for (qsizetype i = 0; i < events_.size(); ++i) {
    if (events_[i].startsWith(u"item "_s)) {
      items << events_[i];
      times << eventTimes_[i];
    }
  }
  for (qsizetype i = 1; i < items.size(); ++i) {
    EXPECT_NE(items[i], items[i - 1]) << i;
  }
  const double mean = double(times.back() - times[1]) / double(times.size() - 2);
  EXPECT_NEAR(mean, 500, 120);
  const std::vector<QByteArray> titles =
      IcyStream::Parse(player.Body(), Mp3ResponseHead::kMetaInt).Titles();
  for (std::size_t i = 1; i < titles.size(); ++i) {
    EXPECT_NE(titles[i], titles[i - 1]) << i;
  }
}

// A browser's page and the status it polls tell the station's texts and the track on air; the
// page shows the name as text.
TEST_F(Mp3RadioPort, ThePageAndItsStatusTellTheStationAndTheTrack) {
  StartRadio();
  HttpGrab status(Port(), HttpGrab::Get("/status.json"));
  ASSERT_TRUE(WaitUntil([&] { return status.Closed(); }));
  const QJsonObject o = QJsonDocument::fromJson(status.Body()).object();
  EXPECT_EQ(o[u"name"_s].toString(), QString::fromUtf16(kName));
  EXPECT_EQ(o[u"description"_s].toString(), u"Тоны & проверки"_s);
  EXPECT_EQ(o[u"link"_s].toString(), u"http://station.example/"_s);
  EXPECT_EQ(o[u"genre"_s].toString(), u"ambient"_s);
  EXPECT_TRUE(o[u"onAir"_s].toBool());
  const QString artist = o[u"nowPlaying"_s][u"artist"_s].toString();
  const QString title = o[u"nowPlaying"_s][u"title"_s].toString();
  EXPECT_TRUE((artist == u"Artist A"_s && title == u"Title A"_s) ||
              (artist == u"Artist B"_s && title == u"Title B"_s))
      << artist.toStdString() << " / " << title.toStdString();

  HttpGrab page(Port(), HttpGrab::Get("/", "Accept: text/html\r\n"));
  ASSERT_TRUE(WaitUntil([&] { return page.Closed(); }));
  const QString html = QString::fromUtf8(page.Body());
  EXPECT_TRUE(html.contains(
      u"<h1 id=\"name\">&lt;script&gt;window.__injected = 1&lt;/script&gt; Волна «Тонвелл»</h1>"_s))
      << html.toStdString();
  EXPECT_TRUE(html.contains(u"Тоны &amp; проверки"_s));
  EXPECT_EQ(station_->Listeners().StreamListeners.Get(), 0) << "neither is a listener";

  // A text changed while on air is told at once.
  station_->Settings().Radio.RadioName.Set(u"Волна Тонвелл"_s);
  HttpGrab again(Port(), HttpGrab::Get("/status.json"));
  ASSERT_TRUE(WaitUntil([&] { return again.Closed(); }));
  EXPECT_EQ(QJsonDocument::fromJson(again.Body())[u"name"_s].toString(), u"Волна Тонвелл"_s);
}

}  // namespace
}  // namespace tw
