/*
 * Checks what the recorder keeps in memory and what it writes to its month files. Sample takes one
 * minute's counts; TrackStarted, TrackFailed and AirEnded open and close plays, and NoteEnd or a
 * wrapped track command says beforehand why the play on air will end. A play joins the recent ones
 * when it is closed, so the tests look at RecentPlays after the next start or stop. Restarts are
 * played through with a second recorder on the same folder, which reads the files back in Start.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "stats/HistoryFiles.h"
#include "stats/NotingTrackCommands.h"
#include "stats/StatsFixture.h"
#include "stats/StatsRecorder.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

class StatsRecorderTest : public ::testing::Test {
 protected:
  // Two minutes before the month ends, so a few steps of the clock carry a test into the next
  // month's file.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    clock_.Set(2027, 1, 31, 23, 58);
  }

  // With an empty name this is the folder itself with a slash at its end, which some tests cut off
  // with chopped(1).
  QString File(const QString& name) const { return dir_.filePath(QStringLiteral("stats/") + name); }

  QTemporaryDir dir_;
  test::FakeClock clock_;
  test::FakeCounts counts_;
  // Declared last because it is built from the members above and reads the clock and counts
  // through references: members are built in order and destroyed in reverse, so those outlive it.
  StatsRecorder recorder_{clock_, dir_.path(), counts_};
};

TEST_F(StatsRecorderTest, MinutesGoToTheFileOfTheirMonth) {
  // The leading time stays 0 in these tests, since Sample stamps the counts with the clock's time.
  counts_.counts = {0, 3, 1, 2, 2};
  recorder_.Sample();
  clock_.Advance(60);
  counts_.counts = {0, 4, 1, 2, 3};
  recorder_.Sample();
  clock_.Advance(60);  // 2027-02-01 00:00 local, still January in UTC: the local month counts
  counts_.counts = {0, 2, 0, 1, 1};
  recorder_.Sample();

  EXPECT_EQ(test::ReadBytes(File(QStringLiteral("listeners-2027-01.csv"))),
            QByteArray("time,wma_listeners,mp3_listeners,chat_players,service_connections\n"
                       "2027-01-31T23:58:00+03:00,3,1,2,2\n"
                       "2027-01-31T23:59:00+03:00,4,1,2,3\n"));
  EXPECT_EQ(test::ReadBytes(File(QStringLiteral("listeners-2027-02.csv"))),
            QByteArray("time,wma_listeners,mp3_listeners,chat_players,service_connections\n"
                       "2027-02-01T00:00:00+03:00,2,0,1,1\n"));
  ASSERT_EQ(recorder_.LastDay().size(), 3u);
  EXPECT_EQ(recorder_.LastDay().back().Stream(), 2);
}

TEST_F(StatsRecorderTest, ADamagedFileIsMendedAndItsBadLinesSkipped) {
  // No sample has been written yet, so the folder has to be made before a damaged file can be put
  // there.
  QDir().mkpath(File(QString()));
  // A line of garbage and a last line that a crash cut short.
  test::WriteBytes(File(QStringLiteral("listeners-2027-01.csv")),
                   "time,wma_listeners,mp3_listeners,chat_players,service_connections\n"
                   "2027-01-31T23:50:00+03:00,1,0,0,0\n"
                   "\x7f\x45LF garbage\x01\n"
                   "2027-01-31T23:51:00+03:00,2,0,0,0\n"
                   "2027-01-31T23:52:00+03:00,5,");
  recorder_.Start();
  // Only the two whole samples count; the garbage and the cut line are passed over without giving
  // up the rest of the file.
  ASSERT_EQ(recorder_.LastDay().size(), 2u);
  EXPECT_EQ(recorder_.LastDay().back().wma, 2);

  counts_.counts = {0, 7, 0, 0, 0};
  recorder_.Sample();
  const QByteArray bytes = test::ReadBytes(File(QStringLiteral("listeners-2027-01.csv")));
  // The cut line is closed with a line break before the new sample is added. Without it both would
  // run together into one bad line and the new sample would be lost at the next start.
  EXPECT_TRUE(bytes.endsWith("2027-01-31T23:52:00+03:00,5,\n2027-01-31T23:58:00+03:00,7,0,0,0\n"))
      << bytes.constData();

  StatsRecorder again(clock_, dir_.path(), counts_);
  again.Start();
  // Samples 1, 2 and 7: the closed but incomplete line is still in the file and is skipped again.
  ASSERT_EQ(again.LastDay().size(), 3u);
  EXPECT_EQ(again.LastDay().back().wma, 7);
  recorder_.Stop();
  again.Stop();
}

TEST(HistoryFilesTest, HandsOnWholeLinesOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.csv"));
  const QByteArray longLine(HistoryFiles::kMaxLine + 1, 'x');
  // One line is a byte over the limit and another more than twice the limit, so skipping has to go
  // on to the line's real end. The lines after them, c and d, must come through whole. The last
  // piece has no line break and is not handed on.
  test::WriteBytes(path, "a\r\nb\n" + longLine + "\nc\n" + longLine + longLine + "\nd\ncut");
  QList<QByteArray> lines;
  ASSERT_TRUE(
      HistoryFiles::ReadLines(path, [&](QByteArrayView l) { lines.append(l.toByteArray()); }));
  EXPECT_EQ(lines, (QList<QByteArray>{"a", "b", "c", "d"}));
  // A file that does not exist gives false, which tells it from an empty one.
  EXPECT_FALSE(
      HistoryFiles::ReadLines(dir.filePath(QStringLiteral("none")), [](QByteArrayView) {}));
}

TEST_F(StatsRecorderTest, EachPlayKeepsHowItEnded) {
  struct Case {
    std::optional<TrackEnd> noted;  // none: the next track starts by itself
    TrackEnd recorded;
  };
  const Case cases[] = {
      {std::nullopt, TrackEnd::Finished},       {TrackEnd::Operator, TrackEnd::Operator},
      {TrackEnd::Requests, TrackEnd::Requests}, {TrackEnd::Remote, TrackEnd::Remote},
      {TrackEnd::Failed, TrackEnd::Failed},
  };
  for (const Case& c : cases) {
    recorder_.TrackStarted(QStringLiteral("T"), QStringLiteral("/t.mp3"));
    clock_.Advance(30);
    if (c.noted) {
      recorder_.NoteEnd(*c.noted);
      recorder_.NoteEnd(TrackEnd::Remote);  // a later cause does not replace the first
    }
    // Closes the play of T, so the newest recent play is T and not Next.
    recorder_.TrackStarted(QStringLiteral("Next"), QStringLiteral("/n.mp3"));
    ASSERT_FALSE(recorder_.RecentPlays().empty());
    EXPECT_EQ(recorder_.RecentPlays().back().ended, c.recorded);
    recorder_.AirEnded();
    // Next had no cause noted, so a stop counts as the operator's. This also shows that the cause
    // noted for T does not carry over to the following play.
    EXPECT_EQ(recorder_.RecentPlays().back().ended, TrackEnd::Operator);
  }
  // A file that fails on air ends as failed; one that fails before it plays is a play of its
  // own, and the track on air goes on.
  recorder_.TrackStarted(QStringLiteral("T"), QStringLiteral("/t.mp3"));
  // The path is that of the track on air, so the failure is only noted here; the play is closed by
  // the next start.
  recorder_.TrackFailed(QStringLiteral("/t.mp3"));
  recorder_.TrackStarted(QStringLiteral("U"), QStringLiteral("/u.mp3"));
  EXPECT_EQ(recorder_.RecentPlays().back().ended, TrackEnd::Failed);
  // Another path than the one on air: a play is recorded at once, titled with the file's name
  // without folder and ending, and U stays open until the stop below.
  recorder_.TrackFailed(QStringLiteral("/music/broken.mp3"));
  EXPECT_EQ(recorder_.RecentPlays().back().title, QStringLiteral("broken"));
  EXPECT_EQ(recorder_.RecentPlays().back().ended, TrackEnd::Failed);
  recorder_.AirEnded();
  EXPECT_EQ(recorder_.RecentPlays().back().title, QStringLiteral("U"));
  EXPECT_EQ(recorder_.RecentPlays().back().ended, TrackEnd::Operator);
  // A stop with a failure noted is the failure's.
  recorder_.TrackStarted(QStringLiteral("T"), QStringLiteral("/t.mp3"));
  recorder_.NoteEnd(TrackEnd::Failed);
  recorder_.AirEnded();
  EXPECT_EQ(recorder_.RecentPlays().back().ended, TrackEnd::Failed);
}

TEST_F(StatsRecorderTest, ACallersTrackCommandsMoveOnAndNoteItsCause) {
  // The sequencer tells of a move it makes; on the last row "next" makes none.
  struct Calls : TrackCommands {
    explicit Calls(StatsRecorder& r) : recorder(r) {}
    void Move(const QString& call) {
      calls << call;
      // The recorder hears of a move while the wrapped call is still running, which is when the
      // caller's cause gets noted.
      if (!stuck) {
        recorder.Moving();
      }
    }
    void NextTrack() override { Move(QStringLiteral("next")); }
    void PreviousTrack() override { Move(QStringLiteral("previous")); }
    void PlaySelectedRow() override { Move(QStringLiteral("play")); }
    StatsRecorder& recorder;
    bool stuck = false;
    QStringList calls;
  } tracks(recorder_);
  // Both wrap the same commands and differ only in the cause they note.
  NotingTrackCommands requests(tracks, recorder_, TrackEnd::Requests);
  NotingTrackCommands remote(tracks, recorder_, TrackEnd::Remote);
  const std::pair<TrackCommands*, TrackEnd> moves[] = {{&requests, TrackEnd::Requests},
                                                       {&remote, TrackEnd::Remote}};
  for (const auto& [commands, cause] : moves) {
    recorder_.TrackStarted(QStringLiteral("A"), QStringLiteral("/a.mp3"));
    commands->NextTrack();
    recorder_.TrackStarted(QStringLiteral("B"), QStringLiteral("/b.mp3"));
    EXPECT_EQ(recorder_.RecentPlays().back().ended, cause);
    // Two moves in a row on one play note the same cause twice; the stop then keeps it instead of
    // falling back to the operator.
    commands->PreviousTrack();
    commands->PlaySelectedRow();
    recorder_.AirEnded();
    EXPECT_EQ(recorder_.RecentPlays().back().ended, cause);
  }
  EXPECT_EQ(tracks.calls, (QStringList{QStringLiteral("next"), QStringLiteral("previous"),
                                       QStringLiteral("play"), QStringLiteral("next"),
                                       QStringLiteral("previous"), QStringLiteral("play")}));

  // A move that does not happen notes nothing: the track still ends by itself.
  for (const auto& [commands, cause] : moves) {
    recorder_.TrackStarted(QStringLiteral("Last"), QStringLiteral("/last.mp3"));
    tracks.stuck = true;
    commands->NextTrack();
    tracks.stuck = false;
    // The stop brings its own cause here. Had the stuck command left one behind, that would have
    // been recorded instead.
    recorder_.AirEnded(TrackEnd::Finished);
    EXPECT_EQ(recorder_.RecentPlays().back().ended, TrackEnd::Finished);
  }
}

TEST_F(StatsRecorderTest, APlayKeepsItsListenerChangeVotesAndRequests) {
  counts_.counts = {0, 4, 1, 0, 0};
  recorder_.TrackStarted(QStringLiteral("Lost two"), QStringLiteral("/a.mp3"));
  clock_.Advance(60);
  counts_.counts = {0, 3, 1, 0, 0};
  // The argument is the rating after the vote, not an amount to add: two calls with 3 and 4 give 2
  // votes and a rating of 4.
  recorder_.VoteCounted(3);
  recorder_.RequestCounted();
  clock_.Advance(60);
  counts_.counts = {0, 2, 1, 0, 0};
  recorder_.VoteCounted(4);
  clock_.Advance(20);
  recorder_.TrackStarted(QStringLiteral("Next"), QStringLiteral("/b.mp3"));

  ASSERT_EQ(recorder_.RecentPlays().size(), 1u);
  const PlayRecord& play = recorder_.RecentPlays().back();
  // WMA and MP3 listeners together: 4 + 1 at the start and 2 + 1 at the end. The 4 in between
  // leaves no trace.
  EXPECT_EQ(play.listenersAtStart, 5);
  EXPECT_EQ(play.listenersAtEnd, 3);
  EXPECT_EQ(play.Change(), -2);
  EXPECT_EQ(play.votes, 2);
  EXPECT_EQ(play.rating, 4);
  EXPECT_EQ(play.requests, 1);
  EXPECT_EQ(play.end - play.start, 140);
  // The play ends at 00:00:20 in February but is filed under January, the month of its start.
  EXPECT_EQ(test::ReadBytes(File(QStringLiteral("plays-2027-01.csv"))),
            QByteArray("start,end,title,path,ended,listeners_start,listeners_end,votes,rating,"
                       "requests\n"
                       "2027-01-31T23:58:00+03:00,2027-02-01T00:00:20+03:00,Lost two,/a.mp3,end,"
                       "5,3,2,4,1\n"));
}

TEST_F(StatsRecorderTest, KeepsTheLastTwentyPlaysAcrossARestart) {
  // At ten seconds a play, number 12 starts at midnight, so the plays spread over two files. The
  // last twenty are 5 to 11 from January and 12 to 24 from February, and a restart has to read
  // both.
  for (int i = 0; i < 25; ++i) {
    recorder_.TrackStarted(QString::number(i), QStringLiteral("/t.mp3"));
    clock_.Advance(10);
  }
  recorder_.AirEnded();
  ASSERT_EQ(recorder_.RecentPlays().size(), 20u);
  EXPECT_EQ(recorder_.RecentPlays().front().title, QStringLiteral("5"));

  StatsRecorder again(clock_, dir_.path(), counts_);
  again.Start();
  ASSERT_EQ(again.RecentPlays().size(), 20u);
  EXPECT_EQ(again.RecentPlays().front().title, QStringLiteral("5"));
  EXPECT_EQ(again.RecentPlays().back().title, QStringLiteral("24"));
  again.Stop();
}

TEST_F(StatsRecorderTest, AFailingWriteIsToldOnceUntilOneSucceeds) {
  // A plain file takes the folder's name, so the folder cannot be made and each write fails until
  // the file is removed.
  test::WriteBytes(File(QString()).chopped(1), "a file where the folder should be");
  QStringList errors;
  QObject::connect(&recorder_, &StatsRecorder::WriteFailed,
                   [&](const QString& e) { errors.append(e); });
  recorder_.Sample();
  recorder_.Sample();
  EXPECT_EQ(errors.size(), 1);
  QFile::remove(File(QString()).chopped(1));
  recorder_.Sample();
  // The write that succeeds adds no message of its own.
  EXPECT_EQ(errors.size(), 1);
  EXPECT_TRUE(test::ReadBytes(File(QStringLiteral("listeners-2027-01.csv")))
                  .endsWith("2027-01-31T23:58:00+03:00,0,0,0,0\n"));
  EXPECT_EQ(recorder_.LastDay().size(), 3u);  // the samples are kept for the pages all the same
}

}  // namespace
}  // namespace tw
