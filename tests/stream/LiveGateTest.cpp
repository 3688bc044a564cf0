/*
 * Tests the way a live source gets on air, from the bytes of its request head to the gate's
 * verdict. The first test checks the parser alone; the fixture then feeds parsed heads to a gate
 * with two accounts and records its events as lines of text. The gate tests run in a fixed order
 * of steps, as each verdict depends on who is on air and on earlier failures. Time is passed in by
 * hand, so a ban runs out without any waiting.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/audio/LiveSource.h"
#include "stream/LiveGate.h"
#include "stream/SourceRequest.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Joins user and password with a colon before encoding, so a password may hold colons of its own
// but a user name may not.
QByteArray Basic(const QByteArray& user, const QByteArray& password) {
  return "Authorization: Basic " + QByteArray(user + ':' + password).toBase64() + "\r\n";
}

// What a source client's head tells: method, mount, credentials, type, the wait for 100, the
// title of an update; and what it must not be made to hold.
TEST(SourceRequest, ReadsWhatSourceClientsSend) {
  struct Case {
    const char* name;
    QByteArray head;
    SourceRequest::Kind kind;
    QByteArray mount;
    // False when the header is absent, is not valid base64, has no colon or carries a password one
    // byte over the bound; user and password are then both empty, so nothing half-read reaches the
    // gate.
    bool credentials;
    QString user;
    // The split is at the first colon: "anna:p:w" gives user "anna" and password "p:w".
    QString password;
    // Lower-cased and cut at the semicolon: "audio/ogg; codecs=opus" becomes "audio/ogg".
    QByteArray type;
    bool expect;
    // Form decoding: "+" is a space and %D0%A2 one Cyrillic letter, while the invalid escape %zz
    // stays as written. The mount in the same query is decoded too and loses its slash: %2Flive
    // gives "live".
    QString song;
  } cases[] = {
      {"put",
       "PUT /live HTTP/1.1\r\n" + Basic("anna", "p:w") +
           "Content-Type: audio/ogg; codecs=opus\r\nExpect: 100-continue\r\n",
       SourceRequest::Kind::Source,
       "live",
       true,
       u"anna"_s,
       u"p:w"_s,
       "audio/ogg",
       true,
       {}},
      {"source",
       "SOURCE /live ICE/1.0\r\n" + Basic("source", "pw") + "content-type: AUDIO/MPEG\n",
       SourceRequest::Kind::Source,
       "live",
       true,
       u"source"_s,
       u"pw"_s,
       "audio/mpeg",
       false,
       {}},
      {"metadata",
       "GET /admin/metadata?mode=updinfo&mount=%2Flive&song=A+-+%D0%A2%zz HTTP/1.0\r\n" +
           Basic("anna", "pw"),
       SourceRequest::Kind::Metadata,
       "live",
       true,
       u"anna"_s,
       u"pw"_s,
       {},
       false,
       u"A - Т%zz"_s},
      {"no credentials",
       "PUT /live HTTP/1.1\r\n",
       SourceRequest::Kind::Source,
       "live",
       false,
       {},
       {},
       {},
       false,
       {}},
      {"broken base64",
       "PUT /live HTTP/1.1\r\nAuthorization: Basic ***\r\n",
       SourceRequest::Kind::Source,
       "live",
       false,
       {},
       {},
       {},
       false,
       {}},
      {"no colon",
       "PUT /live HTTP/1.1\r\nAuthorization: Basic " + QByteArray("anna").toBase64() + "\r\n",
       SourceRequest::Kind::Source,
       "live",
       false,
       {},
       {},
       {},
       false,
       {}},
      {"over-long password",
       "PUT /live HTTP/1.1\r\n" +
           Basic("anna", QByteArray(SourceRequest::kMaxCredentialBytes + 1, 'x')),
       SourceRequest::Kind::Source,
       "live",
       false,
       {},
       {},
       {},
       false,
       {}},
      {"listener",
       "GET /stream.mp3 HTTP/1.1\r\n",
       SourceRequest::Kind::None,
       {},
       false,
       {},
       {},
       {},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceRequest::Parsed p = SourceRequest::Parse(c.head);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.mount, c.mount);
    EXPECT_EQ(p.hasCredentials, c.credentials);
    EXPECT_EQ(p.user, c.user);
    EXPECT_EQ(p.password, c.password);
    EXPECT_EQ(p.contentType, c.type);
    EXPECT_EQ(p.expectContinue, c.expect);
    EXPECT_EQ(p.song, c.song);
  }
  // Three times the bound goes in and exactly the bound comes out: a long title is cut, not
  // refused, unlike a long password.
  const QByteArray longSong =
      "GET /admin/metadata?mode=updinfo&song=" + QByteArray(3 * SourceRequest::kMaxSongBytes, 'a') +
      " HTTP/1.0\r\n";
  EXPECT_EQ(SourceRequest::Parse(longSong).song.size(), SourceRequest::kMaxSongBytes);
  // 14 bytes of request line, 2 of line end, 4 of header and 4 for the two line ends make 24, the
  // offset of "OggS".
  EXPECT_EQ(SourceRequest::BodyStart("PUT / HTTP/1.1\r\nA: b\r\n\r\nOggS"), 24);
  // With bare LF the same head takes 14 + 1 + 4 + 2 = 21 bytes.
  EXPECT_EQ(SourceRequest::BodyStart("PUT / HTTP/1.1\nA: b\n\nOggS"), 21);
  // No blank line yet, so there is no body to point at.
  EXPECT_EQ(SourceRequest::BodyStart("PUT / HTTP/1.1\r\nA: b\r\n"), -1);
}

// A gate with two presenters, and everything it reports, in order, in seen_. Tests compare that
// whole list, so an event too many fails them as much as a missing one; they clear it between
// phases.
class LiveGateTest : public ::testing::Test {
 protected:
  LiveGateTest() {
    LiveGate::Config config;
    config.enabled = true;
    config.accounts = {{u"anna"_s, u"secret"_s}, {u"boris"_s, u"other"_s}};
    gate_.Configure(config);
    LiveGate::Events events;
    events.connected = [this](quint64, const QString& name, const QString&,
                              std::shared_ptr<LiveSource>) { seen_ << u"in "_s + name; };
    events.disconnected = [this](quint64, const QString& name) { seen_ << u"out "_s + name; };
    events.title = [this](quint64, const QString& title) { seen_ << u"title "_s + title; };
    // Refusal lines are kept word for word, with no prefix, so tests can check exactly what they
    // give away.
    events.refused = [this](const QString& line) { seen_ << line; };
    gate_.SetEvents(events);
  }
  // Goes through the real parser, so the gate sees what a client's head would give it; extra holds
  // further header lines, each with its own line end.
  LiveGate::Admission Put(const QByteArray& user, const QByteArray& password,
                          const QString& address, const QByteArray& extra = {}) {
    return gate_.Admit(
        SourceRequest::Parse(QByteArray("PUT /live HTTP/1.1\r\n" + Basic(user, password) + extra)),
        address, now_);
  }
  LiveGate gate_;
  QStringList seen_;
  // Stands still until a test adds to it.
  LiveGate::Clock::time_point now_ = LiveGate::Clock::now();
};

// Who gets in: a presenter by name or as "source" with their password, one at a time; a wrong
// password is 401 and a line that names neither the user nor the password.
TEST_F(LiveGateTest, LetsOnePresenterInAtATime) {
  // The second case pairs boris with anna's password: a named user must give their own. Three
  // failures stay under the five that would ban the host.
  struct Case {
    QByteArray user;
    QByteArray password;
    LiveGate::Verdict verdict;
  } refused[] = {
      {"anna", "wrong", LiveGate::Verdict::Unauthorized},
      {"boris", "secret", LiveGate::Verdict::Unauthorized},
      {"source", "nothing", LiveGate::Verdict::Unauthorized},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Put(c.user, c.password, u"10.0.0.1"_s).verdict, c.verdict);
  }
  for (const QString& line : seen_) {
    EXPECT_EQ(line, u"Прямой эфир: неверный логин или пароль от 10.0.0.1"_s);
  }
  seen_.clear();
  // "source" names no account, so the password alone tells who it is; the event below reads "in
  // anna".
  const LiveGate::Admission anna = Put("source", "secret", u"10.0.0.2"_s);
  ASSERT_EQ(anna.verdict, LiveGate::Verdict::Taken);
  EXPECT_TRUE(anna.source);
  // The password is right, but the place is taken. The line reported names the presenter on air
  // and the refused address, not boris.
  EXPECT_EQ(Put("boris", "other", u"10.0.0.3"_s).verdict, LiveGate::Verdict::Busy);
  EXPECT_EQ(seen_, (QStringList{u"in anna"_s,
                                u"Прямой эфир: источник от 10.0.0.3 отклонен, в эфире anna"_s}));
  // 22 is the length of the status line up to the end of "Forbidden".
  EXPECT_EQ(LiveGate::Answer(LiveGate::Verdict::Busy, false, false).left(22),
            "HTTP/1.0 403 Forbidden");
  seen_.clear();
  // Only the presenter on air changes the title.
  const auto update = [this](const QByteArray& user, const QByteArray& password) {
    return gate_.UpdateTitle(
        SourceRequest::Parse(
            QByteArray("GET /admin/metadata?mode=updinfo&mount=/live&song=Song HTTP/1.0\r\n" +
                       Basic(user, password))),
        u"10.0.0.2"_s, now_);
  };
  // Valid credentials are not enough: boris is not on air, and no title event is recorded for him.
  EXPECT_EQ(update("boris", "other"), LiveGate::Verdict::NoMount);
  // Anna came in as "source" but may update under her own name, as both lead to the same account.
  EXPECT_EQ(update("anna", "secret"), LiveGate::Verdict::Taken);
  // Frees the place by the id that Admit gave out; without it boris would be met with Busy below.
  gate_.Ended(anna.id);
  EXPECT_EQ(seen_, (QStringList{u"title Song"_s, u"out anna"_s}));
  // A refused type does not occupy the gate: the next attempt, without that header, gets in.
  EXPECT_EQ(Put("boris", "other", u"10.0.0.3"_s, "Content-Type: video/webm\r\n").verdict,
            LiveGate::Verdict::Unsupported);
  EXPECT_EQ(Put("boris", "other", u"10.0.0.3"_s).verdict, LiveGate::Verdict::Taken);
}

// Five failures in a minute shut the host out for a minute, even with the right password;
// other hosts and the host after its minute are let in.
TEST_F(LiveGateTest, RefusesAHostThatFailsFiveTimesInAMinute) {
  for (int i = 0; i < LiveGate::kMaxFailures; ++i) {
    // Failures fall at 10, 20, 30, 40 and 50 seconds, all within one minute.
    now_ += std::chrono::seconds(10);
    // The fifth failure itself is still answered Unauthorized; the ban shows from the next attempt
    // on.
    EXPECT_EQ(Put("anna", "wrong", u"10.0.0.9"_s).verdict, LiveGate::Verdict::Unauthorized);
  }
  EXPECT_TRUE(seen_.contains(
      u"Прямой эфир: адрес 10.0.0.9 заблокирован на минуту после пяти неудачных попыток входа"_s));
  EXPECT_EQ(Put("anna", "secret", u"10.0.0.9"_s).verdict, LiveGate::Verdict::Banned);
  // One second past the ban, so the check does not hang on how the exact end is treated.
  now_ += LiveGate::kBanTime + std::chrono::seconds(1);
  const LiveGate::Admission in = Put("anna", "secret", u"10.0.0.9"_s);
  EXPECT_EQ(in.verdict, LiveGate::Verdict::Taken);
  gate_.Ended(in.id);
  // Failures spread over more than a minute never add up to a ban.
  for (int i = 0; i < 2 * LiveGate::kMaxFailures; ++i) {
    // At 20 seconds apart, even a minute counted with both its ends holds four failures (0, 20,
    // 40, 60), one short of a ban, though ten are made in all.
    now_ += std::chrono::seconds(20);
    EXPECT_EQ(Put("anna", "wrong", u"10.0.0.8"_s).verdict, LiveGate::Verdict::Unauthorized);
  }
  // Asks just that the host is not banned, whatever else the verdict may be.
  EXPECT_NE(Put("anna", "secret", u"10.0.0.8"_s).verdict, LiveGate::Verdict::Banned);
}

}  // namespace
}  // namespace tw
