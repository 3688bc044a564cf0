#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>

#include "broadcast/IcecastRelay.h"
#include "broadcast/IcecastServer.h"
#include "broadcast/RadioControl.h"
#include "broadcast/RadioFixture.h"
#include "support/HttpGrab.h"
#include "support/OggTitles.h"
#include "support/StreamProbe.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr char16_t kPassword[] = u"source-secret-42";
constexpr char16_t kMount[] = u"/tonwell.mp3";

// A station that feeds a real Icecast 2 on loopback: the tracks repeat, so the broadcast and
// its titles go on for as long as a test needs. Every status text is kept with its time.
class IcecastFeed : public test::RadioFixture {
 protected:
  IcecastFeed() : icecast_(test::FreePort(), QString::fromUtf16(kPassword)) {
    const auto& t = test::SharedTracks();
    AddRows({t.a, t.b});
    StationSettings& s = station_->Settings();
    s.General.RepeateRadio.Set(true);
    s.Radio.RadioName.Set(u"Волна Тонвелл"_s);
    s.Radio.RadioDisc.Set(u"Тоны для проверки"_s);
    s.Radio.Genre.Set(u"ambient"_s);
    s.Radio.RadioLink.Set(u"http://station.example/"_s);
    s.Icecast.Enabled.Set(true);
    s.Icecast.Host.Set(u"127.0.0.1"_s);
    s.Icecast.Port.Set(icecast_.Port());
    s.Icecast.Mount.Set(QString::fromUtf16(kMount));
    s.Icecast.User.Set(u"source"_s);
    s.Icecast.Password.Set(QString::fromUtf16(kPassword));
    statusObserver_ =
        station_->StatusMessage.Observe([this](const QString& text) { statusTexts_ << text; });
    QObject::connect(&station_->Report(), &EventReport::LineAdded, &context_,
                     [this](const QString& line) {
                       lineTimes_[line.mid(line.indexOf(u"] "_s) + 2)] << clock_.elapsed();
                     });
  }
  // What the fixture's own close step does afterwards no longer reaches this class's members.
  ~IcecastFeed() override { station_->StatusMessage.Unobserve(statusObserver_); }

  int CountLines(const QString& start) const {
    int n = 0;
    for (const QString& line : ReportLines()) {
      n += line.startsWith(start) ? 1 : 0;
    }
    return n;
  }
  bool WaitForLines(const QString& start, int count, int ms) {
    return test::WaitUntil([&] { return CountLines(start) >= count; }, ms);
  }
  QString Where() const { return u"127.0.0.1:%1%2"_s.arg(icecast_.Port()).arg(kMount); }
  QString MountUrl() const { return u"http://127.0.0.1:%1%2"_s.arg(icecast_.Port()).arg(kMount); }
  // Nothing the station showed or wrote holds the password.
  void ExpectNoPasswordShown() const {
    const QString password = QString::fromUtf16(kPassword);
    for (const QString& line : ReportLines() + statusTexts_) {
      EXPECT_FALSE(line.contains(password)) << line.toStdString();
    }
  }

  test::IcecastServer icecast_;
  QStringList statusTexts_;
  QHash<QString, QList<qint64>> lineTimes_;  // when each report line came
  int statusObserver_ = 0;
  QObject context_;
};

// The server takes the station as a source at the set bitrate, with the station's data as the
// stream's headers and the track on air as its title; a bitrate between the offered ones is
// taken as the nearest.
TEST_F(IcecastFeed, CarriesTheStationAtItsMountWithItsTitle) {
  struct Case {
    const char16_t* setting;
    int kbps;
  } cases[] = {{u"128", 128}, {u"100", 96}};
  ASSERT_TRUE(icecast_.Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kbps);
    station_->Settings().Icecast.Bitrate.Set(QString::fromUtf16(c.setting));
    const int connects = CountLines(u"Icecast: подключено"_s);
    station_->Radio().StartRadio();
    ASSERT_TRUE(WaitForLines(u"Icecast: подключено к "_s + Where(), connects + 1, 15000))
        << ReportLines().join(u'\n').toStdString();
    EXPECT_EQ(statusTexts_.last(), u"Icecast: подключено к "_s + Where());
    EXPECT_TRUE(station_->Radio().Icecast().Connected());

    QJsonObject source;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          source = icecast_.Source(QString::fromUtf16(kMount));
          return source[u"title"_s].toString().startsWith(u"Artist "_s);
        },
        15000))
        << QJsonDocument(source).toJson().toStdString();
    EXPECT_EQ(source[u"server_name"_s].toString(), u"Волна Тонвелл"_s);
    EXPECT_EQ(source[u"server_description"_s].toString(), u"Тоны для проверки"_s);
    EXPECT_EQ(source[u"genre"_s].toString(), u"ambient"_s);
    EXPECT_EQ(source[u"server_url"_s].toString(), u"http://station.example/"_s);
    EXPECT_TRUE(source[u"title"_s].toString() == u"Artist A - Title A"_s ||
                source[u"title"_s].toString() == u"Artist B - Title B"_s);

    const QJsonObject probe = test::ProbeStream(MountUrl());
    const QJsonObject stream = probe[u"streams"_s].toArray().at(0).toObject();
    EXPECT_EQ(stream[u"codec_name"_s].toString(), u"mp3"_s);
    EXPECT_EQ(stream[u"bit_rate"_s].toString().toInt(), c.kbps * 1000);
    EXPECT_EQ(stream[u"sample_rate"_s].toString(), u"44100"_s);
    EXPECT_EQ(stream[u"channels"_s].toInt(), 2);
    EXPECT_EQ(probe[u"format"_s][u"tags"_s][u"icy-name"_s].toString(), u"Волна Тонвелл"_s);

    station_->Radio().StopRadio();
    ASSERT_TRUE(WaitFor(u"done"_s));
    events_.clear();
    EXPECT_TRUE(ReportLines().contains(u"Icecast: отключено"_s));
    EXPECT_TRUE(test::WaitUntil(
        [&] { return icecast_.Source(QString::fromUtf16(kMount)).isEmpty(); }, 10000));
  }
  ExpectNoPasswordShown();
}

// Each format with a mount is a source of its own beside the MP3 one: Opus as Ogg, the low MP3
// at its own; an AAC mount is told it cannot be sent, and the
// stop leaves every mount.
TEST_F(IcecastFeed, EveryFormatWithAMountIsASourceOfItsOwn) {
  StationSettings& s = station_->Settings();
  s.Icecast.MountOpus.Set(u"tonwell.opus"_s);  // the slash is added
  s.Icecast.MountLow.Set(u"/tonwell-low.mp3"_s);
  s.Icecast.MountAac.Set(u"/tonwell.aac"_s);
  ASSERT_TRUE(icecast_.Start());
  station_->Radio().StartRadio();
  const struct {
    const char16_t* mount;
    const char16_t* codec;
    int sampleRate;
  } mounts[] = {{kMount, u"mp3", 44100},
                {u"/tonwell.opus", u"opus", 48000},
                {u"/tonwell-low.mp3", u"mp3", 44100}};
  for (const auto& m : mounts) {
    SCOPED_TRACE(QString::fromUtf16(m.mount).toStdString());
    const QString where = u"127.0.0.1:%1%2"_s.arg(icecast_.Port()).arg(m.mount);
    ASSERT_TRUE(WaitForLines(u"Icecast: подключено к "_s + where, 1, 15000))
        << ReportLines().join(u'\n').toStdString();
    const QJsonObject probe =
        test::ProbeStream(u"http://127.0.0.1:%1%2"_s.arg(icecast_.Port()).arg(m.mount));
    const QJsonObject stream = probe[u"streams"_s].toArray().at(0).toObject();
    EXPECT_EQ(stream[u"codec_name"_s].toString(), QString::fromUtf16(m.codec));
    EXPECT_EQ(stream[u"sample_rate"_s].toString().toInt(), m.sampleRate);
  }
  EXPECT_TRUE(station_->Radio().Icecast().Connected(StreamFormat::Opus));
  EXPECT_EQ(CountLines(u"Icecast: ошибка настроек: AAC"_s), 1)
      << ReportLines().join(u'\n').toStdString();
  const QJsonObject opus = icecast_.Source(u"/tonwell.opus"_s);
  EXPECT_EQ(opus[u"server_type"_s].toString(), u"audio/ogg"_s);
  EXPECT_EQ(opus[u"server_name"_s].toString(), u"Волна Тонвелл"_s);

  station_->Radio().StopRadio();
  ASSERT_TRUE(WaitFor(u"done"_s));
  for (const auto& m : mounts) {
    EXPECT_TRUE(test::WaitUntil(
        [&] { return icecast_.Source(QString::fromUtf16(m.mount)).isEmpty(); }, 10000))
        << QString::fromUtf16(m.mount).toStdString();
  }
  ExpectNoPasswordShown();
}

// The Opus mount carries each track's title as the comment of the track's own logical stream:
// what the server passes on to its listeners has both headers of every part and the titles of
// the tracks in turn. (Icecast 2.4 reads no Opus comments into its status, and refuses a title
// request for an Ogg mount, so the stream itself is where the title is.)
TEST_F(IcecastFeed, TheOpusMountCarriesEachTracksTitleInItsComments) {
  StationSettings& s = station_->Settings();
  s.Icecast.Mount.Set(QString());
  s.Icecast.MountOpus.Set(u"/tonwell.opus"_s);
  ASSERT_TRUE(icecast_.Start());
  station_->Radio().StartRadio();
  ASSERT_TRUE(test::WaitUntil(
      [&] { return icecast_.Source(u"/tonwell.opus"_s)[u"subtype"_s].toString() == u"Opus"_s; },
      15000))
      << ReportLines().join(u'\n').toStdString();
  test::HttpGrab listener(quint16(icecast_.Port()), test::HttpGrab::Get("/tonwell.opus"));
  ASSERT_TRUE(test::WaitUntil(
      [&] { return test::OggTitles::Parse(listener.Body()).Distinct().size() >= 4; }, 20000))
      << listener.Head().constData() << listener.Body().size() << " bytes";
  station_->Radio().StopRadio();
  ASSERT_TRUE(WaitFor(u"done"_s));

  const test::OggTitles ogg = test::OggTitles::Parse(listener.Body());
  EXPECT_TRUE(ogg.pagesWhole);
  EXPECT_EQ(ogg.heads, int(ogg.titles.size())) << "each part has both its headers";
  const std::vector<QByteArray> seen = ogg.Distinct();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(seen[i] == "Artist A - Title A" || seen[i] == "Artist B - Title B")
        << seen[i].constData();
    EXPECT_TRUE(i == 0 || seen[i] != seen[i - 1]);
  }
}

// A format switched off on air leaves the server; switched on again, its mount comes back.
// Switched off before the start, its mount is not sent at all.
TEST_F(IcecastFeed, AFormatSwitchedOffLeavesTheServerAndOnComesBack) {
  StationSettings& s = station_->Settings();
  s.Icecast.MountOpus.Set(u"/tonwell.opus"_s);
  s.Icecast.MountLow.Set(u"/tonwell-low.mp3"_s);
  s.Formats.Mp3Low.Set(false);
  ASSERT_TRUE(icecast_.Start());
  station_->Radio().StartRadio();
  const auto up = [&](const char16_t* mount) {
    return test::WaitUntil([&] { return !icecast_.Source(QString::fromUtf16(mount)).isEmpty(); },
                           15000);
  };
  const auto gone = [&](const char16_t* mount) {
    return test::WaitUntil([&] { return icecast_.Source(QString::fromUtf16(mount)).isEmpty(); },
                           10000);
  };
  ASSERT_TRUE(up(u"/tonwell.opus")) << ReportLines().join(u'\n').toStdString();
  ASSERT_TRUE(up(kMount));
  EXPECT_TRUE(icecast_.Source(u"/tonwell-low.mp3"_s).isEmpty());

  s.Formats.Opus.Set(false);
  EXPECT_TRUE(gone(u"/tonwell.opus"));
  EXPECT_FALSE(station_->Radio().Icecast().Connected(StreamFormat::Opus));
  s.Formats.Mp3Low.Set(true);
  EXPECT_TRUE(up(u"/tonwell-low.mp3")) << ReportLines().join(u'\n').toStdString();
  s.Formats.Opus.Set(true);
  EXPECT_TRUE(up(u"/tonwell.opus"));
  EXPECT_FALSE(icecast_.Source(QString::fromUtf16(kMount)).isEmpty()) << "the MP3 mount stays";

  station_->Radio().StopRadio();
  ASSERT_TRUE(WaitFor(u"done"_s));
  EXPECT_TRUE(gone(u"/tonwell.opus"));
  EXPECT_TRUE(gone(u"/tonwell-low.mp3"));
}

// A wrong password is a refusal: reported, and tried again after 1 s, then 2 s.
TEST_F(IcecastFeed, AWrongPasswordIsReportedAndRetriedLaterEachTime) {
  ASSERT_TRUE(icecast_.Start());
  station_->Settings().Icecast.Password.Set(u"wrong-password"_s);
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitForLines(u"Icecast: сервер отказал: "_s, 3, 15000))
      << ReportLines().join(u'\n').toStdString();
  EXPECT_EQ(CountLines(u"Icecast: подключено"_s), 0);
  EXPECT_TRUE(statusTexts_.last().startsWith(
      u"Icecast: сервер отказал: неверный пользователь или пароль"_s))
      << statusTexts_.last().toStdString();
  QList<qint64> refusals;
  for (auto i = lineTimes_.cbegin(); i != lineTimes_.cend(); ++i) {
    if (i.key().startsWith(u"Icecast: сервер отказал: "_s)) {
      refusals += i.value();
    }
  }
  std::sort(refusals.begin(), refusals.end());
  ASSERT_GE(refusals.size(), 3);
  EXPECT_GE(refusals[1] - refusals[0], 900);
  EXPECT_GE(refusals[2] - refusals[1], 1900);
  const QString password = u"wrong-password"_s;
  for (const QString& line : ReportLines() + statusTexts_) {
    EXPECT_FALSE(line.contains(password)) << line.toStdString();
  }
}

// A second source for a mount the station holds is told the mount is taken, not that its
// password is wrong.
TEST_F(IcecastFeed, AMountInUseIsToldApartFromAWrongPassword) {
  ASSERT_TRUE(icecast_.Start());
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitForLines(u"Icecast: подключено к "_s, 1, 15000))
      << ReportLines().join(u'\n').toStdString();
  ShoutConnection second;
  ShoutTarget target = station_->Radio().Icecast().Target();
  auto failure = ShoutConnection::Failure::None;
  const Result r = second.Open(target, {}, &failure);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(failure, ShoutConnection::Failure::Refused);
  EXPECT_EQ(r.error(), u"точка монтирования "_s + QString::fromUtf16(kMount) +
                           u" уже занята другим источником"_s);
}

// Settings that name no server are one settings error, shown once and never tried.
TEST_F(IcecastFeed, AHostWrittenAsAUrlOrLeftEmptyIsOneSettingsError) {
  for (const char16_t* host : {u"", u"http://127.0.0.1:8000/"}) {
    SCOPED_TRACE(QString::fromUtf16(host).toStdString());
    station_->Report().Clear();
    station_->Settings().Icecast.Host.Set(QString::fromUtf16(host));
    station_->Radio().StartRadio();
    ASSERT_TRUE(WaitForLines(u"Icecast: ошибка настроек: "_s, 1, 5000));
    EXPECT_TRUE(statusTexts_.last().startsWith(u"Icecast: ошибка настроек: "_s));
    EXPECT_FALSE(station_->Radio().Icecast().Running());
    test::WaitUntil([] { return false; }, 2500);  // a retry would come after 1 s, then 2 s
    EXPECT_EQ(CountLines(u"Icecast: "_s), 1) << ReportLines().join(u'\n').toStdString();
    station_->Radio().StopRadio();
    ASSERT_TRUE(WaitFor(u"done"_s));
    events_.clear();
  }
}

// Icecast killed and started again: the loss is reported, and the station is its source again.
TEST_F(IcecastFeed, SurvivesTheServerGoingAwayAndComingBack) {
  ASSERT_TRUE(icecast_.Start());
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitForLines(u"Icecast: подключено к "_s, 1, 15000))
      << ReportLines().join(u'\n').toStdString();
  icecast_.Kill();
  ASSERT_TRUE(WaitForLines(u"Icecast: соединение потеряно"_s, 1, 15000))
      << ReportLines().join(u'\n').toStdString();
  EXPECT_FALSE(station_->Radio().Icecast().Connected());
  ASSERT_TRUE(icecast_.Start()) << icecast_.ErrorLog().toStdString();
  ASSERT_TRUE(WaitForLines(u"Icecast: подключено к "_s, 2, 20000))
      << ReportLines().join(u'\n').toStdString();
  // The new connection carries the title too.
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        return icecast_.Source(QString::fromUtf16(kMount))[u"title"_s].toString().startsWith(
            u"Artist "_s);
      },
      10000));
  const QJsonObject stream = test::ProbeStream(MountUrl())[u"streams"_s].toArray().at(0).toObject();
  EXPECT_EQ(stream[u"codec_name"_s].toString(), u"mp3"_s);
  ExpectNoPasswordShown();
}

}  // namespace
}  // namespace tw
