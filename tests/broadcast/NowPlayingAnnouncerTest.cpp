/*
 * Drives the announcer directly, with no broadcast running, and compares the bytes that connected
 * clients receive. Service clients come from Quiet(), so what they hold afterwards was sent by the
 * call under test. A table of cases sets the dialect, the content choice and the own-text fields
 * before a track start. The other tests cover the switch that mutes track starts and the record
 * sent when no track source is set.
 */
#include "broadcast/NowPlayingAnnouncer.h"
#include "support/AudienceFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::Player;
using test::Settle;
using test::WaitUntil;

class NowPlayingAnnouncerTest : public test::AudienceFixture {
 protected:
  // A service client whose greeting (counts and the record) has been taken off.
  std::unique_ptr<Player> Quiet() {
    auto p = ServiceClient();
    // The greeting arrives through the event loop; clearing before it has come would leave it to
    // mix with the records under test.
    Settle();
    p->received.clear();
    return p;
  }
  NowPlayingAnnouncer& A() { return station->Announcer(); }
  void Own(const QString& artist, const QString& title, const QString& album, const QString& year,
           const QString& genre, const QString& duration, const QString& rating) {
    A().OwnArtist.Set(artist);
    A().OwnTitle.Set(title);
    A().OwnAlbum.Set(album);
    A().OwnYear.Set(year);
    A().OwnGenre.Set(genre);
    A().OwnDuration.Set(duration);
    A().OwnRating.Set(rating);
  }

  // Artist A, title T, no album, 2001, Pop, 3:05, rating 4.
  const NowPlayingTrack track{u"A"_s, u"T"_s, QString(), u"2001"_s, u"Pop"_s, u"3:05"_s, u"4"_s};
};

TEST_F(NowPlayingAnnouncerTest, TrackStartSendsTheRecordOfTheChosenContentThenTheVote) {
  struct Case {
    const char* name;
    NowPlayingContent content;
    bool ownEditorsFilled;
    std::array<bool, 5> useOwn;  // artist, title, album, year, genre
    ChatDialect dialect;
    QByteArray record;
  };
  const std::array<bool, 5> allOn{true, true, true, true, true};
  const std::array<bool, 5> allOff{false, false, false, false, false};
  // In the last case only title and year are own: ot and 1999 replace T and 2001, while A, the
  // empty album and Pop stay the track's. Mixed content has no switch for length and rating, so
  // 3:05 and 4 remain.
  const Case cases[] = {
      {"the default record", NowPlayingContent::TrackData, true, allOn, ChatDialect::Arcp2,
       "#ID3A|T||2001|Pop|3:05|4|"},
      {"ARCP1 tag", NowPlayingContent::TrackData, false, allOn, ChatDialect::Arcp1,
       "ID3A|T||2001|Pop|3:05|4|"},
      {"own text, empty editors", NowPlayingContent::OwnText, false, allOn, ChatDialect::Arcp2,
       "#ID3|||||0:00|0|"},
      {"own text", NowPlayingContent::OwnText, true, allOn, ChatDialect::Arcp2,
       "#ID3oa|ot|oal|1999|og|9:99|5|"},
      {"mixed, all on: own tags, the track's length and rating", NowPlayingContent::Mixed, true,
       allOn, ChatDialect::Arcp2, "#ID3oa|ot|oal|1999|og|3:05|4|"},
      {"mixed, all off equals the track's data", NowPlayingContent::Mixed, true, allOff,
       ChatDialect::Arcp2, "#ID3A|T||2001|Pop|3:05|4|"},
      {"mixed, title and year own",
       NowPlayingContent::Mixed,
       true,
       {false, true, false, true, false},
       ChatDialect::Arcp2,
       "#ID3A|ot||1999|Pop|3:05|4|"},
  };
  auto first = Quiet();
  auto second = Quiet();
  first->received.clear();  // the counts the second one's arrival sent
  auto chat = ChatPlayer();
  // Taking the chat greeting off here lets the isEmpty() check at the end prove that no record
  // followed.
  ASSERT_TRUE(chat->Got("#STP1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The announcer keeps its settings from case to case, so a case sets the dialect, the content,
    // the editors and the five switches anew.
    L().Options.Dialect.Set(c.dialect);
    A().Content.Set(c.content);
    if (c.ownEditorsFilled) {
      Own(u"oa"_s, u"ot"_s, u"oal"_s, u"1999"_s, u"og"_s, u"9:99"_s, u"5"_s);
    } else {
      Own({}, {}, {}, {}, {}, u"0:00"_s, u"0"_s);
    }
    Observable<bool>* use[] = {&A().UseOwnArtist, &A().UseOwnTitle, &A().UseOwnAlbum,
                               &A().UseOwnYear, &A().UseOwnGenre};
    for (int i = 0; i < 5; ++i) {
      use[i]->Set(c.useOwn[i]);
    }
    A().AnnounceTrackStart(track);
    // The vote carries the track's own rating 4 even where the record shows 5 or 0 from the
    // editors, and it keeps its # in ARCP1 too.
    EXPECT_TRUE(first->Got(c.record + "#VOTE4|"));
    EXPECT_TRUE(second->Got(c.record + "#VOTE4|"));
  }
  Settle();
  EXPECT_TRUE(chat->received.isEmpty());  // the chat connections get nothing
}

TEST_F(NowPlayingAnnouncerTest, UpdateId3TagsOffSilencesTheTrackStartButNotSendToAll) {
  // SendToAll() takes no track, so it needs this source to find the one playing.
  L().SetTrackSource([this] { return track; });
  auto p = Quiet();
  station->Settings().General.UpdateID3Tags.Set(false);
  A().AnnounceTrackStart(track);
  Settle();
  EXPECT_TRUE(p->received.isEmpty());
  A().SendToAll();  // the record only, no vote
  EXPECT_TRUE(p->Got("#ID3A|T||2001|Pop|3:05|4|"));
  Settle();
  EXPECT_TRUE(p->received.isEmpty());
  // The lambda reads a member of this derived fixture, which is destroyed before the base's
  // members, so the source is taken away first.
  L().SetTrackSource(nullptr);
}

TEST_F(NowPlayingAnnouncerTest, SendToAllWithNothingPlayingSendsEmptyTags) {
  auto p = Quiet();
  A().SendToAll();
  EXPECT_TRUE(p->Got("#ID3|||||0:00|0|"));
}

}  // namespace
}  // namespace tw
