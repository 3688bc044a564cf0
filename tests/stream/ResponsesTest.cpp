/*
 * Builds each kind of answer from a StationStatus and inspects the resulting bytes: the MP3
 * stream's head, the JSON documents, playlists, the listen page, the 404 and the chart. Most tests
 * start from Hostile(), whose texts hold line breaks, quotes, markup and control characters,
 * because each format needs its own way of keeping them harmless. Split() cuts an answer at its
 * blank line and Headers() turns the head into a map, so tests can compare single headers and
 * measure the body against Content-Length. The last test covers the box that hands out status
 * snapshots.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "stream/HttpAnswer.h"
#include "stream/IcecastStatusJson.h"
#include "stream/ListenPage.h"
#include "stream/ListenPlaylist.h"
#include "stream/Mp3ResponseHead.h"
#include "stream/RadioPortAnswer.h"
#include "stream/RadioPortRoute.h"
#include "stream/StationStatus.h"
#include "stream/StationStatusBox.h"
#include "stream/StatusJson.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A station whose every text tries to break out of where it is put.
StationStatus Hostile() {
  // Each text aims at a different format: CR LF at HTTP heads and playlists, quotes and backslash
  // at JSON, tags and ampersands at HTML. Several tests compare against these exact values, so
  // changing one here means changing their expectations too.
  StationStatus s;
  s.name = QStringLiteral("<script>alert(1)</script> Радио «Волна»");
  // If sent raw in a header, this would add an X-Injected header and then end the head early.
  // {{title}} at the end looks like one of the listen page's own placeholders.
  s.description =
      QStringLiteral("Line one\r\nX-Injected: yes\r\n\r\n\"quoted\" & 'single' {{title}}");
  s.link = QStringLiteral("http://example.org/?a=1&b=<2>");
  // Two control characters, which JSON must carry through and an HTTP header must not.
  s.genre = QStringLiteral("rock\x01\x7f");
  s.artist = QStringLiteral("</div><img src=x onerror=alert(2)>");
  // U+2028 is a line separator that is neither CR nor LF; the JSON test expects it back unchanged.
  s.title = QStringLiteral("Песня \\ \"в\" кавычках\u2028");
  s.listeners = 42;
  s.onAir = true;
  s.mp3Kbps = 128;
  return s;
}

// The header lines of a head, by lower-case name (a name seen twice keeps both, joined by |).
QMap<QByteArray, QByteArray> Headers(const QByteArray& head) {
  QMap<QByteArray, QByteArray> out;
  const QList<QByteArray> lines = head.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArray line = lines.at(i);
    // The piece after the last LF is empty and has no CR to check.
    if (line.isEmpty()) {
      continue;
    }
    EXPECT_TRUE(line.endsWith('\r')) << "a bare LF inside the head: " << line.constData();
    line.chop(1);
    // A lone CR was the blank line that ends a head.
    if (line.isEmpty()) {
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    EXPECT_GT(colon, 0) << line.constData();
    const QByteArray name = line.first(colon).toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed();
    // Joining repeats makes an equality check catch them: icy-br sent twice reads "128|128" and no
    // longer equals "128".
    out[name] = out.contains(name) ? out[name] + '|' + value : value;
  }
  return out;
}

// A whole response: its header lines (as Headers gives them) and the body after the blank line.
struct SplitResponse {
  QMap<QByteArray, QByteArray> headers;
  QByteArray body;
};
// Cuts at the first blank line, so a text that smuggled one into the head would push the remaining
// headers into the body and fail the checks on both.
SplitResponse Split(const QByteArray& response) {
  const qsizetype split = response.indexOf("\r\n\r\n");
  EXPECT_GT(split, 0) << "no end of the head";
  // ASSERT macros work only in functions returning void, so the failure is recorded above and an
  // empty result returned. Callers that go on to use the parts can stop on empty headers.
  if (split <= 0) {
    return {};
  }
  // The +2 leaves the last header line its CR LF, which Headers() insists on; the +4 skips the
  // blank line as well.
  return {Headers(response.first(split + 2)), response.sliced(split + 4)};
}

TEST(Mp3ResponseHeadTest, AnnouncesTheStationHeaderSafe) {
  const StationStatus status = Hostile();
  // Both modes must carry the same station headers; they differ in icy-metaint alone.
  for (const bool icy : {false, true}) {
    const QByteArray head = Mp3ResponseHead::Build(status, icy);
    ASSERT_TRUE(head.startsWith("HTTP/1.0 200 OK\r\n"));
    ASSERT_TRUE(head.endsWith("\r\n\r\n"));
    // Looks for the first blank line, so one coming from the description would be found before
    // size - 4.
    EXPECT_EQ(head.indexOf("\r\n\r\n"), head.size() - 4) << "the head ends once, at its end";
    const auto h = Headers(head.first(head.size() - 2));
    EXPECT_EQ(h.value("content-type"), "audio/mpeg");
    EXPECT_EQ(h.value("cache-control"), "no-cache");
    // Markup passes unchanged, since a header is not HTML, and Cyrillic goes out as UTF-8.
    EXPECT_EQ(h.value("icy-name"), status.name.toUtf8());
    EXPECT_EQ(h.value("icy-description"),
              QStringLiteral("Line one X-Injected: yes \"quoted\" & 'single' {{title}}").toUtf8());
    EXPECT_FALSE(h.contains("x-injected"));
    EXPECT_EQ(h.value("icy-url"), status.link.toUtf8());
    // Neither control character from Hostile() may reach the header.
    EXPECT_EQ(h.value("icy-genre"), "rock");
    EXPECT_EQ(h.value("icy-br"), "128");
    // value() gives an empty array for a missing key, so without titles this accepts an absent
    // header.
    EXPECT_EQ(h.value("icy-metaint"), icy ? "16000" : "");
  }
  // Texts the station does not have are left out rather than sent empty.
  StationStatus bare;
  // The bitrate is a number rather than a text and is still announced.
  bare.mp3Kbps = 192;
  const auto h = Headers(Mp3ResponseHead::Build(bare, false));
  EXPECT_FALSE(h.contains("icy-name"));
  EXPECT_FALSE(h.contains("icy-url"));
  EXPECT_EQ(h.value("icy-br"), "192");
}

TEST(StatusJsonTest, CarriesEveryTextExactly) {
  const StationStatus status = Hostile();
  const auto [h, body] = Split(StatusJson::Response(status));
  // Ends the test here if Split() found no end of the head.
  ASSERT_FALSE(h.isEmpty());
  EXPECT_EQ(h.value("content-type"), "application/json");
  EXPECT_EQ(h.value("cache-control"), "no-cache");
  // The length counts bytes, not characters; each Cyrillic letter takes two in UTF-8, so a count
  // taken from a QString would be too small.
  EXPECT_EQ(h.value("content-length"), QByteArray::number(body.size()));
  EXPECT_EQ(h.value("access-control-allow-origin"), "*") << "a page elsewhere may read it";

  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(body, &error).object();
  // A failed parse yields an empty object, so this stops before every comparison below fails with
  // a less useful message.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << body.constData();
  EXPECT_EQ(o.value(u"name").toString(), status.name);
  // Unlike the HTTP header, JSON can hold the line breaks, so they must come back rather than turn
  // into spaces.
  EXPECT_EQ(o.value(u"description").toString(), status.description);
  EXPECT_EQ(o.value(u"link").toString(), status.link);
  EXPECT_EQ(o.value(u"genre").toString(), status.genre);
  EXPECT_EQ(o.value(u"nowPlaying").toObject().value(u"artist").toString(), status.artist);
  EXPECT_EQ(o.value(u"nowPlaying").toObject().value(u"title").toString(), status.title);
  EXPECT_EQ(o.value(u"listeners").toInt(), 42);
  EXPECT_EQ(o.value(u"onAir").toBool(), true);
  // Checked on the raw body because the parser returns the same string for either spelling.
  EXPECT_TRUE(body.contains(QStringLiteral("Радио").toUtf8())) << "UTF-8, not \\u escapes";
}

TEST(IcecastStatusJsonTest, AWidgetFindsTheSourceOnAirAndNoneOffAir) {
  StationStatus status = Hostile();
  for (const StreamFormat f : {StreamFormat::Mp3Low, StreamFormat::Aac, StreamFormat::Opus}) {
    status.offers[IndexOf(f)].on = false;  // the MP3 stream alone: one source, an object
  }
  // The second argument is the base of listenurl, the third the host with its port.
  const auto [h, body] = Split(IcecastStatusJson::Response(status, "http://h:1620", "h:1620"));
  EXPECT_EQ(h.value("content-type"), "application/json");
  EXPECT_EQ(h.value("content-length"), QByteArray::number(body.size()));
  EXPECT_EQ(h.value("access-control-allow-origin"), "*");
  QJsonParseError error;
  const QJsonObject stats =
      QJsonDocument::fromJson(body, &error).object().value(u"icestats").toObject();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << body.constData();
  // The port is cut off: "h:1620" becomes "h".
  EXPECT_EQ(stats.value(u"host").toString(), u"h");
  const QJsonObject source = stats.value(u"source").toObject();
  EXPECT_EQ(source.value(u"listenurl").toString(), u"http://h:1620/stream.mp3");
  EXPECT_EQ(source.value(u"title").toString(), status.artist + u" - " + status.title);
  // The -1 tells a missing number from a real count. 42 is the station's own count, as no offer
  // was given one here.
  EXPECT_EQ(source.value(u"listeners").toInt(-1), 42);
  EXPECT_EQ(source.value(u"server_name").toString(), status.name);
  EXPECT_EQ(source.value(u"server_description").toString(), status.description);
  EXPECT_EQ(source.value(u"genre").toString(), status.genre);
  EXPECT_EQ(source.value(u"bitrate").toInt(), 128);

  status.artist.clear();
  EXPECT_EQ(QJsonDocument::fromJson(IcecastStatusJson::Body(status, "u", "[::1]:80"))
                .object()[u"icestats"][u"source"][u"title"]
                .toString(),
            status.title)
      << "no dangling separator without an artist";
  // The colons inside an IPv6 address must not be taken for the port's: "[::1]:80" loses just
  // ":80".
  EXPECT_EQ(QJsonDocument::fromJson(IcecastStatusJson::Body(status, "u", "[::1]:80"))
                .object()[u"icestats"][u"host"]
                .toString(),
            u"[::1]");
  status.onAir = false;
  const QJsonObject off =
      QJsonDocument::fromJson(IcecastStatusJson::Body(status, "u", "h")).object();
  // A widget can still read icestats off air; only source goes away.
  EXPECT_TRUE(off[u"icestats"].isObject());
  EXPECT_FALSE(off[u"icestats"].toObject().contains(u"source")) << "off air: nothing mounted";
}

// Several streams on offer are several sources, each with its URL, type, bitrate and listeners.
TEST(IcecastStatusJsonTest, EveryStreamOnOfferIsASourceOfItsOwn) {
  // The AAC offer is left untouched, so its expected 96 kbps and 0 listeners are the defaults of
  // StationStatus. A change to those defaults shows up here.
  StationStatus status = Hostile();
  status.offers[IndexOf(StreamFormat::Mp3)].listeners = 5;
  // In order: on offer, bitrate in kbps, listeners.
  status.offers[IndexOf(StreamFormat::Opus)] = {true, 48, 3};
  status.offers[IndexOf(StreamFormat::Mp3Low)].on = false;
  const QJsonArray sources =
      QJsonDocument::fromJson(IcecastStatusJson::Body(status, "http://h:1620", "h:1620"))
          .object()[u"icestats"][u"source"]
          .toArray();
  const struct {
    const char16_t* url;
    const char16_t* type;
    int kbps;
    int listeners;
  } expected[] = {{u"http://h:1620/stream.mp3", u"audio/mpeg", 128, 5},
                  {u"http://h:1620/stream.aac", u"audio/aac", 96, 0},
                  {u"http://h:1620/stream.opus", u"audio/ogg", 48, 3}};
  // Must stop on a wrong count, since the loop pairs sources with expectations by index. It also
  // fails if a lone source object came instead of an array, as toArray() is then empty.
  ASSERT_EQ(sources.size(), qsizetype(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const QJsonObject source = sources.at(qsizetype(i)).toObject();
    EXPECT_EQ(source[u"listenurl"_s].toString(), QString::fromUtf16(expected[i].url));
    EXPECT_EQ(source[u"server_type"_s].toString(), QString::fromUtf16(expected[i].type));
    EXPECT_EQ(source[u"bitrate"_s].toInt(), expected[i].kbps);
    // AAC expects 0, which toInt() would also return for a missing number; with -1 as the default
    // the two differ.
    EXPECT_EQ(source[u"listeners"_s].toInt(-1), expected[i].listeners);
  }
}

TEST(ListenPlaylistTest, NamesEveryStreamOnOneLineEach) {
  // Written raw, this name would put a second File2 line into the pls and a stray directive into
  // the m3u.
  const QString name = u"Радио\r\nFile2=http://evil/\n#EXTINF"_s;
  const QList<ListenPlaylist::Entry> entries = {{"http://h:1620/stream.mp3", name},
                                                {"http://h:1620/stream.opus", u"Opus"_s}};
  const struct {
    RadioPortRoute::PlaylistFormat format;
    QByteArray type;
    // The whole body is compared, so order, numbering and CR LF endings are all fixed. Each line
    // break in the name becomes one space, and the length -1 marks a stream without an end.
    QByteArray body;
  } cases[] = {
      {RadioPortRoute::PlaylistFormat::M3u, "audio/x-mpegurl; charset=utf-8",
       "#EXTM3U\r\n#EXTINF:-1,Радио File2=http://evil/ #EXTINF\r\nhttp://h:1620/stream.mp3\r\n"
       "#EXTINF:-1,Opus\r\nhttp://h:1620/stream.opus\r\n"},
      {RadioPortRoute::PlaylistFormat::Pls, "audio/x-scpls",
       "[playlist]\r\nNumberOfEntries=2\r\nFile1=http://h:1620/stream.mp3\r\n"
       "Title1=Радио File2=http://evil/ #EXTINF\r\nLength1=-1\r\n"
       "File2=http://h:1620/stream.opus\r\nTitle2=Opus\r\nLength2=-1\r\nVersion=2\r\n"},
  };
  for (const auto& c : cases) {
    const auto [h, body] = Split(ListenPlaylist::Response(c.format, entries));
    EXPECT_EQ(h.value("content-type"), c.type);
    EXPECT_EQ(h.value("content-length"), QByteArray::number(body.size()));
    EXPECT_EQ(body, c.body);
  }
}

TEST(HttpAnswerTest, NotFoundAndTheHeadOfAnAnswer) {
  const auto [h, body] = Split(HttpAnswer::NotFound());
  EXPECT_TRUE(HttpAnswer::NotFound().startsWith("HTTP/1.0 404 Not Found\r\n"));
  EXPECT_EQ(h.value("content-length"), QByteArray::number(body.size()));
  EXPECT_FALSE(body.isEmpty());

  const QByteArray page = ListenPage::Response(Hostile());
  // HeadOf cuts a finished answer instead of building a second one, so a HEAD reply cannot drift
  // from the GET. The checks below hold it to an exact prefix of the page's answer.
  const QByteArray head = HttpAnswer::HeadOf(page);
  EXPECT_TRUE(head.endsWith("\r\n\r\n"));
  EXPECT_TRUE(page.startsWith(head));
  EXPECT_EQ(head.count("\r\n\r\n"), 1);
  EXPECT_TRUE(head.contains(
      QByteArray("Content-Length: ").append(QByteArray::number(page.size() - head.size()))))
      << "HEAD tells the length the body would have";
}

TEST(RadioPortAnswerTest, TheHistoryAsTheStationDrewIt) {
  // The routes are filled in by hand, so this covers Build alone and not how a request is
  // classified.
  RadioPortRoute::Route history;
  history.kind = RadioPortRoute::Kind::History;
  RadioPortRoute::Route chart;
  chart.kind = RadioPortRoute::Kind::ListenerChart;

  // Before the station has drawn them: no plays, and no picture.
  StationStatus status;
  // An empty recentPlays still gives valid JSON that a script can loop over, while an empty chart
  // becomes a plain 404.
  EXPECT_EQ(Split(RadioPortAnswer::Build(history, status, "h:1620")).body, "{\"plays\":[]}");
  EXPECT_EQ(RadioPortAnswer::Build(chart, status, "h:1620"), HttpAnswer::NotFound());

  status.recentPlays = R"({"plays":[{"title":"a"}]})";
  status.listenerChart = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  const auto [jh, json] = Split(RadioPortAnswer::Build(history, status, "h:1620"));
  // The stored bytes go out as they are, neither parsed nor escaped again.
  EXPECT_EQ(json, status.recentPlays);
  EXPECT_EQ(jh.value("content-type"), "application/json");
  const QByteArray svgAnswer = RadioPortAnswer::Build(chart, status, "h:1620");
  const auto [sh, svg] = Split(svgAnswer);
  EXPECT_TRUE(svgAnswer.startsWith("HTTP/1.0 200 OK\r\n"));
  EXPECT_EQ(svg, status.listenerChart);
  EXPECT_EQ(sh.value("content-type"), "image/svg+xml; charset=utf-8");
  EXPECT_EQ(sh.value("content-length"), QByteArray::number(svg.size()));
  // Tells the browser to keep to the declared type and not guess one from the content.
  EXPECT_EQ(sh.value("x-content-type-options"), "nosniff");
}

TEST(ListenPageTest, StationTextsAreShownAsText) {
  const StationStatus status = Hostile();
  const auto [h, page] = Split(ListenPage::Response(status));
  ASSERT_FALSE(h.isEmpty());
  EXPECT_EQ(h.value("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(h.value("content-length"), QByteArray::number(page.size()));
  EXPECT_TRUE(h.value("content-security-policy").contains("default-src 'none'"));

  // Our own markup: the one inline script, no element or attribute from a station text.
  EXPECT_EQ(page.count("<script"), 1);
  EXPECT_EQ(page.count("<img"), 1);  // the listener chart's
  EXPECT_TRUE(page.contains("<img id=\"chart\" class=\"chart\" src=\"/listeners.svg\""));
  // The artist begins with exactly these characters. The page's own markup must therefore keep
  // something, such as a line break, between a closing div and the next tag, or this fails without
  // any station text being at fault.
  EXPECT_FALSE(page.contains("</div><"));
  EXPECT_TRUE(page.contains(QByteArray("&lt;script&gt;alert(1)&lt;/script&gt; " +
                                       QStringLiteral("Радио «Волна»").toUtf8())));
  EXPECT_TRUE(page.contains("&lt;/div&gt;&lt;img src=x onerror=alert(2)&gt;"));
  EXPECT_TRUE(page.contains("&quot;quoted&quot; &amp; &#39;single&#39; {{title}}"))
      << "a text holding a placeholder is not filled again";
  EXPECT_TRUE(page.contains(">42<"));
  EXPECT_TRUE(page.contains(QStringLiteral("Сейчас в эфире").toUtf8()));
  EXPECT_TRUE(page.contains(QStringLiteral("Слушать").toUtf8()));
  EXPECT_TRUE(page.contains("src=\"/stream.mp3\""));
  // The one left is the {{title}} in the description, so this also relies on the page showing the
  // description once.
  EXPECT_EQ(page.count("{{"), 1) << "every placeholder of the page is filled";

  // Nothing from outside: no address with a scheme or a protocol-relative one.
  EXPECT_FALSE(page.contains("http:"));
  // Needs its own check, as "http:" does not occur inside "https:". Hostile()'s link has a scheme,
  // so these checks also fail if the page prints it.
  EXPECT_FALSE(page.contains("https:"));
  EXPECT_FALSE(page.contains("\"//"));
  EXPECT_FALSE(page.contains("@import"));

  // A default status is off the air, and Body() must cope with all its texts being empty.
  StationStatus off;
  EXPECT_TRUE(ListenPage::Body(off).contains(QStringLiteral("Эфир не идёт").toUtf8()));
}

TEST(ListenPageTest, FillsEachPlaceholderOnce) {
  struct Case {
    QByteArray page;
    QByteArray want;
  } cases[] = {
      {"<p>{{a}}</p>{{b}}", "<p>[{{b}}]</p>B"},
      {"{{unknown}} {{a}}", "{{unknown}} [{{b}}]"},
      {"open {{a", "open {{a"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListenPage::Fill(c.page, {{"a", "[{{b}}]"}, {"b", "B"}}), c.want) << c.page.data();
  }
}

// Readers hold a shared pointer to a const status, so Publish must swap in a new object; writing
// into the current one would change what a reader is still using.
TEST(StationStatusBoxTest, AHeldSnapshotNeverChanges) {
  StationStatusBox box;
  // Before the first Publish there is already a default status to read, so callers can dereference
  // without a null check.
  EXPECT_EQ(*box.Current(), StationStatus());
  StationStatus first;
  first.title = QStringLiteral("one");
  box.Publish(first);
  const std::shared_ptr<const StationStatus> held = box.Current();
  StationStatus second;
  second.title = QStringLiteral("two");
  box.Publish(second);
  // The held pointer keeps the first status alive after the box has moved on to the second.
  EXPECT_EQ(held->title, QStringLiteral("one"));
  EXPECT_EQ(box.Current()->title, QStringLiteral("two"));
}

}  // namespace
}  // namespace tw
