/*
 * Checks what listeners see of the history on the web: the recent plays as JSON and the last day's
 * audience as an SVG chart. Both are read back with Qt's own parsers rather than compared as text,
 * so layout may change while content and escaping may not. The last test joins the parts: a
 * recorder and a station name drive a publisher, which hands both documents to a callback after a
 * change.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "stats/HistoryJson.h"
#include "stats/ListenerSvg.h"
#include "stats/StatsFixture.h"
#include "stats/StatsRecorder.h"
#include "stats/WebHistoryPublisher.h"

namespace tw {
namespace {

constexpr qint64 kNow = 1'800'000'000;
constexpr qint64 kDay() {
  return 24 * 3600;
}

TEST(HistoryJsonTest, TheNewestFirstWithTitlesEscaped) {
  const QString nasty = QStringLiteral("Ночь \"</script>\" \\ \x01 & <b>");
  // Oldest first, as the recorder keeps them; the body turns the order round.
  std::deque<PlayRecord> plays(2);
  plays[0].title = QStringLiteral("Старый");
  plays[0].start = kNow - 600;
  plays[0].offset = 3 * 3600;
  plays[0].listenersAtStart = 2;
  plays[1].title = nasty;
  plays[1].start = kNow - 300;
  plays[1].offset = 3 * 3600;
  plays[1].listenersAtStart = 5;

  const QByteArray body = HistoryJson::Body(plays);
  EXPECT_FALSE(body.contains('\x01'));  // a control character travels escaped
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << body.constData();
  const QJsonArray list = doc.object().value(QStringLiteral("plays")).toArray();
  ASSERT_EQ(list.size(), 2);
  const QJsonObject first = list.at(0).toObject();
  // The parser undoes the escapes, so quotes, backslash and control character must all come back
  // unchanged.
  EXPECT_EQ(first.value(QStringLiteral("title")).toString(), nasty);
  EXPECT_EQ(first.value(QStringLiteral("start")).toString(),
            QStringLiteral("2027-01-15T10:55:00+03:00"));
  EXPECT_EQ(first.value(QStringLiteral("listeners")).toInt(), 5);
  EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("title")).toString(),
            QStringLiteral("Старый"));
  EXPECT_EQ(HistoryJson::Body({}), QByteArray("{\"plays\":[]}"));
}

// The parts of a chart that the tests look at. shortestLine stays -1 when there is no line at all.
struct Svg {
  QString title;
  int polylines = 0;
  int shortestLine = -1;  // the fewest distinct x of a polyline's points
  QStringList texts;
};

Svg ReadSvg(const QByteArray& bytes) {
  Svg svg;
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("title")) {
      svg.title = xml.readElementText();
    } else if (xml.isStartElement() && xml.name() == QLatin1String("polyline")) {
      ++svg.polylines;
      // A set, so points above each other count as one: a line with a single x has no width and
      // would not show as a stretch of time.
      QSet<QString> xs;
      for (const QString& point : xml.attributes()
                                      .value(QLatin1String("points"))
                                      .toString()
                                      .split(u' ', Qt::SkipEmptyParts)) {
        xs.insert(point.section(u',', 0, 0));
      }
      svg.shortestLine =
          svg.shortestLine < 0 ? int(xs.size()) : std::min(svg.shortestLine, int(xs.size()));
    } else if (xml.isStartElement() && xml.name() == QLatin1String("text")) {
      svg.texts.append(xml.readElementText());
    }
  }
  // The loop also ends at the first XML error, so without this check a broken chart would pass for
  // a short one.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << bytes.constData();
  return svg;
}

TEST(ListenerSvgTest, IsWellFormedAndEscapesTheStationName) {
  std::deque<ListenerSample> samples;
  for (int minute = 0; minute < 24 * 60; ++minute) {
    if (minute >= 600 && minute < 660) {
      continue;  // the station was off for an hour: the line breaks there
    }
    // The times run from 23 h 59 min before now up to now itself, and the counts repeat 0 to 8.
    samples.push_back({kNow - kDay() + 60 + minute * 60, minute % 9, 0, 0, 0});
  }
  // If this 99 were taken in, it would also raise the top of the scale from 8 to 99.
  samples.push_front({kNow - 2 * kDay(), 99, 0, 0, 0});  // older than the day: not drawn
  const QString name = QStringLiteral("Рок & \"ролл\" <live> \x02");
  const Svg svg = ReadSvg(ListenerSvg::Draw(samples, kNow, 3 * 3600, name));
  // XML 1.0 cannot hold the control character even when escaped, so it turns into a blank; with
  // the blank before it, two stand ahead of the colon.
  EXPECT_EQ(svg.title, QStringLiteral("Рок & \"ролл\" <live>  : Слушатели за 24 часа"));
  EXPECT_EQ(svg.polylines, 2);
  ASSERT_GE(svg.texts.size(), 2);
  EXPECT_EQ(svg.texts.at(0), QStringLiteral("8"));  // the scale's top, the day's most
  // kNow is 11:00 at +03:00: marks at 12:00, 18:00, 00:00, 06:00 of the day before it.
  EXPECT_EQ(svg.texts.mid(2), (QStringList{QStringLiteral("12:00"), QStringLiteral("18:00"),
                                           QStringLiteral("00:00"), QStringLiteral("06:00")}));
}

TEST(ListenerSvgTest, AnEmptyDayIsAnEmptyChart) {
  const Svg svg = ReadSvg(ListenerSvg::Draw({}, kNow, 0, QString()));
  // With no samples there is no line, but the document is still well formed and keeps its title.
  EXPECT_EQ(svg.polylines, 0);
  EXPECT_EQ(svg.title, QStringLiteral("Слушатели за 24 часа"));
}

TEST(WebHistoryPublisherTest, RedrawsAtEachPlayMinuteAndName) {
  QTemporaryDir dir;
  test::FakeClock clock;
  test::FakeCounts counts;
  clock.Set(2027, 1, 15, 11, 0);
  StatsRecorder recorder(clock, dir.path(), counts);
  Observable<QString> name{QStringLiteral("Волна")};
  // Declared before the publisher, as are the recorder and the name, so that all of them outlive
  // it and its callback.
  std::vector<std::pair<QByteArray, QByteArray>> published;
  WebHistoryPublisher publisher(recorder, clock, name,
                                [&](const QByteArray& plays, const QByteArray& chart) {
                                  published.emplace_back(plays, chart);
                                });

  counts.counts = {0, 3, 1, 0, 0};
  recorder.Sample();
  ASSERT_EQ(published.size(), 1u);
  const Svg first = ReadSvg(published.back().second);
  EXPECT_EQ(first.polylines, 1);
  EXPECT_GE(first.shortestLine, 2);  // one sample still draws a dash, not a lone point
  // No play is closed by the first start, so nothing is published. The second start closes the
  // first play, which makes one publication for the two calls.
  recorder.TrackStarted(QStringLiteral("Первый"), QStringLiteral("/1.mp3"));
  recorder.TrackStarted(QStringLiteral("Второй"), QStringLiteral("/2.mp3"));
  ASSERT_EQ(published.size(), 2u);
  // Only closed plays are listed: the second track is still on air, so the first one heads the
  // list.
  EXPECT_EQ(QJsonDocument::fromJson(published.back().first)
                .object()
                .value(QStringLiteral("plays"))
                .toArray()
                .at(0)
                .toObject()
                .value(QStringLiteral("title"))
                .toString(),
            QStringLiteral("Первый"));
  // A new name alone is enough for a redraw, since the chart's title carries it; no sample or play
  // comes in between.
  name.Set(QStringLiteral("Другая"));
  ASSERT_EQ(published.size(), 3u);
  EXPECT_EQ(ReadSvg(published.back().second).title, QStringLiteral("Другая: Слушатели за 24 часа"));
}

}  // namespace
}  // namespace tw
