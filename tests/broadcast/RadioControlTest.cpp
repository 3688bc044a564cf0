/*
 * Runs a station through its radio control, track sequencer and watchdog and checks what the
 * operator, the listeners and the report see. Most of the control flow is asynchronous: a call
 * starts the engine, and the tests then wait for its item, skipped, error and done events, which
 * the fixture gathers in events_. Some tests send the stream's PlayItemChanged signal by hand
 * instead, to check the track-start routine with no audio running. Tests that loop over several
 * runs clear the events and the report and rewind the list between them, since the station is
 * shared by the cases.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include "audience/News.h"
#include "broadcast/Broadcast.h"
#include "broadcast/Microphone.h"
#include "broadcast/RadioControl.h"
#include "broadcast/RadioFixture.h"
#include "broadcast/TrackSequencer.h"
#include "broadcast/Watchdog.h"
#include "chat/ListenerServers.h"
#include "platform/system/LocalAddress.h"
#include "platform/text/LineFile.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistTable.h"
#include "station/TrackCommands.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using Radio = test::RadioFixture;

// Checks placed right after StartRadio() or StopRadio() see what the call itself did; those after
// WaitFor() need the engine to have reported back. That is why the status reads Запуск first and
// Воспроизведение only after item 0.
TEST_F(Radio, StartAndStopRunTheirStepsAndASecondStartIsBusy) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b});
  RadioControl& radio = station_->Radio();
  station_->Profile().Address.Set(u"10.0.0.7"_s);   // what the panel shows before the start
  station_->Settings().Users.MaxUsers.Set(u"3"_s);  // "Максимум:" limits the stream too
  station_->Settings().Radio.RadioName.Set(u"Волна"_s);

  radio.StartRadio();
  // The station data is brought up to date, so the handshake answers with it.
  EXPECT_TRUE(station_->Listeners().StationInfoLine.Get().startsWith(u"Волна|"_s));
  EXPECT_TRUE(station_->Listeners().StationInfoLine.Get().endsWith(u"|1.0|T|"_s));
  // The bare record holds the address shown before the start; the panel is refreshed after.
  EXPECT_EQ(LineFile::Read(Path(u"mystation.txt"_s)),
            QStringList{u"mms://10.0.0.7:"_s + station_->Settings().Radio.Port.Get()});
  EXPECT_EQ(station_->Profile().Address.Get(), LocalAddress::LocalIPAddress());
  EXPECT_EQ(radio.Shown.Status.Get(), u"Запуск"_s);
  EXPECT_TRUE(radio.Shown.PlayLamp.Get());
  EXPECT_TRUE(station_->Radio().TimerRadio.isActive());
  EXPECT_TRUE(station_->Listeners().Chat().IsOpen());
  EXPECT_TRUE(station_->Listeners().Service().IsOpen());
  EXPECT_GT(radio.StreamPort(), 0);
  EXPECT_EQ(radio.Stream().Settings().maxClients, 3);
  ASSERT_TRUE(WaitFor(u"item 0"_s));
  EXPECT_EQ(radio.Shown.Status.Get(), u"Воспроизведение"_s);

  // With the first start's record removed, its absence after the refused start proves that the
  // second call wrote nothing.
  QFile::remove(Path(u"mystation.txt"_s));
  const size_t callsBefore = prompt_.calls.size();
  radio.StartRadio();
  ASSERT_EQ(prompt_.calls.size(), callsBefore + 1);
  EXPECT_EQ(prompt_.calls.back().what, u"Message"_s);
  EXPECT_EQ(prompt_.calls.back().text, u"Component is Busy"_s);
  EXPECT_FALSE(QFile::exists(Path(u"mystation.txt"_s)));
  EXPECT_EQ(ReportLines().count(u"Запуск радио"_s), 1);

  // A stop has two phases: the lamp, the timer and the servers go off within the call, while the
  // engine is still ending. The position returns to 0 by the time done has come.
  radio.StopRadio();
  EXPECT_TRUE(station_->Radio().StoppedByOperator.Get());
  EXPECT_EQ(radio.Shown.Status.Get(), u"Остановка..."_s);
  EXPECT_FALSE(radio.Shown.PlayLamp.Get());
  EXPECT_FALSE(station_->Radio().TimerRadio.isActive());
  EXPECT_FALSE(station_->Listeners().Chat().IsOpen());
  EXPECT_FALSE(station_->Listeners().Service().IsOpen());
  EXPECT_EQ(radio.Shown.ElapsedText.Get(), u"00:00"_s);
  EXPECT_EQ(station_->Playlist().NowPlayingLabel.Get(), u"Ostrel Tonwell Station 0.7"_s);
  ASSERT_TRUE(WaitFor(u"done"_s));
  EXPECT_EQ(radio.Shown.Position.Get(), 0);

  radio.StopRadio();  // idle: nothing but the flag
  EXPECT_EQ(ReportLines().count(u"Остановка радио"_s), 1);
  // The refused start and the idle stop leave no trace here: the four statuses belong to the one
  // real run.
  EXPECT_EQ(statuses_,
            (QStringList{u"Запуск"_s, u"Воспроизведение"_s, u"Остановка..."_s, u"Остановлено"_s}));
}

TEST_F(Radio, TheStreamCarriesTheLastNewsAndUpdateTakesTheBitrateField) {
  AddRows({test::SharedTracks().a});
  // The news is announced before the start, so the stream settings that StartRadio() prepares must
  // already hold it as the comment.
  station_->News().NewsLine().Set(u"Гость в эфире"_s);
  station_->News().Announce();
  station_->Radio().StartRadio();
  EXPECT_EQ(station_->Radio().Stream().Settings().attributes.comment, u"Гость в эфире"_s);

  // "Обновить данные" begins with the stream's bitrate from the bitrate field.
  station_->Settings().Radio.Bitrate.Set(u"96 kbit"_s);
  station_->Radio().UpdateStationData();
  EXPECT_EQ(station_->Radio().Stream().Settings().bitrate, 96);
}

TEST_F(Radio, StreamListenersReachTheListenerCounts) {
  const auto& t = test::SharedTracks();
  // The rows last about a second each, so four of them keep the station on air long enough for a
  // player that connects late and listens for one second.
  AddRows({t.a, t.b, t.a, t.b});
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"item 0"_s));
  QProcess player;
  player.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s,
                             u"mmsh://127.0.0.1:%1/"_s.arg(station_->Radio().StreamPort()), u"-t"_s,
                             u"1"_s, u"-f"_s, u"null"_s, u"-"_s});
  EXPECT_TRUE(
      test::WaitUntil([&] { return station_->Listeners().StreamListeners.Get() == 1; }, 10000));
  EXPECT_TRUE(test::WaitUntil([&] { return player.state() == QProcess::NotRunning; }, 20000));
  EXPECT_TRUE(
      test::WaitUntil([&] { return station_->Listeners().StreamListeners.Get() == 0; }, 10000));
  // The peak stays at 1 after the current count has gone back to 0.
  EXPECT_EQ(station_->Stats().PeakListeners, 1);
}

TEST_F(Radio, EachTrackStartIsAnnouncedToTheServiceConnections) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b});
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"item 0"_s));
  // The client connects after item 0, so Artist A reaches it in the greeting. Artist B's record,
  // followed by a vote, can come only from the announcement of the next track start.
  QTcpSocket service;
  service.connectToHost(QHostAddress::LocalHost, station_->Listeners().Service().BoundPort());
  QByteArray heard;
  // TCP may split a record over several reads, so the pieces are gathered and the whole text is
  // searched.
  QObject::connect(&service, &QTcpSocket::readyRead, [&] { heard += service.readAll(); });
  ASSERT_TRUE(test::WaitUntil([&] { return heard.contains("#ID3Artist A|Title A|"); }, 10000));
  ASSERT_TRUE(WaitFor(u"item 1"_s));
  EXPECT_TRUE(test::WaitUntil(
      [&] { return heard.contains("#ID3Artist B|Title B||||0:01|0|#VOTE0|"); }, 10000))
      << heard.toStdString();
}

TEST_F(Radio, RecordsBuiltDuringATrackCarryItsRowsRatingAfterAVote) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b});
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"item 0"_s));
  // A listener's vote during the track, as the vote handler writes it.
  PlaylistTable& table = station_->Playlist().Table();
  const int current = table.Player().CurrentIndex();
  // Update() takes a whole entry; starting from a copy of the row keeps its other fields as they
  // were.
  PlaylistEntry entry = table.Row(current);
  entry.Rating = u"7"_s;
  table.Update(current, entry);
  // The rating must come from the row as it is now, not from what the row held when the track
  // started.
  EXPECT_EQ(station_->Listeners().CurrentTrack().rating, u"7"_s);

  // Connecting only after the vote makes the greeting's record the one that has to show 7.
  QTcpSocket service;
  service.connectToHost(QHostAddress::LocalHost, station_->Listeners().Service().BoundPort());
  QByteArray heard;
  QObject::connect(&service, &QTcpSocket::readyRead, [&] { heard += service.readAll(); });
  ASSERT_TRUE(test::WaitUntil([&] { return heard.contains("#ID3"); }, 10000));
  EXPECT_TRUE(heard.contains("|0:01|7|")) << heard.toStdString();
}

// An empty list is refused before the start takes effect: the lamp, the status, the record file
// and the chat server stay as they were while idle.
TEST_F(Radio, EmptyPlaylistWarnsAndStartsNothing) {
  station_->Radio().StartRadio();
  ASSERT_EQ(prompt_.calls.size(), 1u);
  EXPECT_EQ(prompt_.calls[0].what, u"Error"_s);
  EXPECT_EQ(prompt_.calls[0].text, u"Содержимое трансляции отсутствует."_s);
  EXPECT_EQ(prompt_.calls[0].kind, 2);
  EXPECT_FALSE(station_->Radio().Playing());
  EXPECT_FALSE(station_->Radio().Shown.PlayLamp.Get());
  EXPECT_EQ(station_->Radio().Shown.Status.Get(), u"Отключено"_s);
  EXPECT_FALSE(QFile::exists(Path(u"mystation.txt"_s)));
  EXPECT_FALSE(station_->Listeners().Chat().IsOpen());
}

TEST_F(Radio, TakenPortIsReportedAsAThreadErrorThenDone) {
  QTcpServer taken;
  // Port 0 lets the system pick a free port. The server then holds it until the test ends, so the
  // stream cannot listen there.
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  station_->Settings().Radio.Port.Set(QString::number(taken.serverPort()));
  AddRows({test::SharedTracks().a});
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"done"_s));
  // No item event comes before the error, and done still follows it, so code that waits for the
  // end of a run also sees a failed start.
  EXPECT_EQ(events_, (QStringList{u"error Cannot create file"_s, u"done"_s}));
  EXPECT_TRUE(ReportLines().contains(u"Error: Cannot create file"_s));
  EXPECT_EQ(station_->Stats().ErrorCount, 1);
  EXPECT_EQ(station_->StatusMessage.Get(), u"Cannot create file"_s);
  EXPECT_EQ(station_->Radio().Shown.Status.Get(), u"Остановлено"_s);
}

// The track-start routine, driven by the playlist source's item changes alone.
// A radio port that is not one of 1..65535 would listen on a port of the system's choosing
// while the record published the text: the start fails and publishes nothing.
TEST_F(Radio, APortOutside1To65535FailsTheStartAndWritesNoRecord) {
  AddRows({test::SharedTracks().a});
  // The texts fail in different ways: not a number, just below the range, just above it, negative
  // and empty. The failure is visible as soon as StartRadio() returns, with no done to wait for.
  for (const char16_t* port : {u"abc", u"0", u"65536", u"-1", u""}) {
    SCOPED_TRACE(QString::fromUtf16(port).toStdString());
    station_->Settings().Radio.Port.Set(QString::fromUtf16(port));
    station_->Radio().StartRadio();
    EXPECT_FALSE(station_->Radio().Playing());
    EXPECT_FALSE(station_->Radio().Shown.PlayLamp.Get());
    EXPECT_EQ(station_->StatusMessage.Get(), u"Cannot create file"_s);
    EXPECT_FALSE(QFile::exists(Path(u"mystation.txt"_s)));
  }
  EXPECT_TRUE(ReportLines().contains(u"Error: Cannot create file"_s));
}

TEST_F(Radio, TrackStartShowsTheRowOnAir) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.plain, t.b});
  tw::Playlist& list = station_->Playlist();
  RadioControl& radio = station_->Radio();
  struct Case {
    int index;
    QString title;  // Label14
    QString path;   // Label4
    QString next;   // PanelNext
  };
  const Case cases[] = {
      {0, u"Artist A - Title A"_s, t.a, u"plain"_s},
      {1, u"plain"_s, t.plain, u"Artist B - Title B"_s},           // no tags: the file name
      {2, u"Artist B - Title B"_s, t.b, u"Artist A - Title A"_s},  // the last: row 0 next
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The signal is sent by hand and its handlers run within the emit, so the labels can be
    // compared at once, without a wait.
    emit radio.Stream().PlayItemChanged(c.index);
    EXPECT_EQ(list.NowPlayingLabel.Get(), c.title);
    EXPECT_EQ(list.CurrentFileLabel.Get(), c.path);
    EXPECT_EQ(list.NextTrackLabel.Get(), c.next);
    // The position counts from 0 and the maximum is the number of rows, so the last row shows 2
    // with a maximum of 3.
    EXPECT_EQ(list.Current.Get(), c.index);  // StaticText2
    EXPECT_EQ(radio.Shown.Position.Get(), c.index);
    EXPECT_EQ(list.PositionMaximum.Get(), 3);
    EXPECT_EQ(radio.Shown.Duration.Get(), u"0:01"_s);
    EXPECT_EQ(radio.Shown.Status.Get(), u"Воспроизведение"_s);
    EXPECT_EQ(radio.Shown.TrayHint.Get(), c.title + u" - Sonvale Station"_s);
    EXPECT_EQ(radio.Stream().Settings().attributes.track,
              c.index == 1 ? u" - "_s : c.title);  // no file-name fallback for the stream
    // Checking the other rows too proves that the mark moves: on case 1, row 0 has to go back to
    // the normal icon.
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(list.Table().Row(row).icon,
                row == c.index ? PlaylistEntry::Icon::kNowPlaying : PlaylistEntry::Icon::kNormal);
    }
  }
  // With the option off the hint holds the station's name alone. The same track start also has to
  // clear the operator's stop flag, set here by hand.
  radio.Options.TrayTrackInfo.Set(false);
  station_->Radio().StoppedByOperator.Set(true);
  emit radio.Stream().PlayItemChanged(0);
  EXPECT_EQ(radio.Shown.TrayHint.Get(), u"Sonvale Station"_s);
  EXPECT_FALSE(station_->Radio().StoppedByOperator.Get());
}

TEST_F(Radio, PreviousOnTheFirstAndNextOnTheLastDoNothing) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b});
  TrackSequencer& tracks = station_->Radio().Tracks();
  AudioPlayList& player = station_->Playlist().Player();
  // Manual moves do not wrap: Previous() on row 0 stays at 0, and the second Next() stays at 1.
  // PlayRow() and StartOver() go to their row directly.
  tracks.Previous();
  EXPECT_EQ(player.CurrentIndex(), 0);
  tracks.Next();
  EXPECT_EQ(player.CurrentIndex(), 1);
  tracks.Next();
  EXPECT_EQ(player.CurrentIndex(), 1);
  tracks.Previous();
  EXPECT_EQ(player.CurrentIndex(), 0);
  tracks.PlayRow(1);
  EXPECT_EQ(player.CurrentIndex(), 1);
  tracks.StartOver();
  EXPECT_EQ(player.CurrentIndex(), 0);
  // The same commands as the listeners' requests and the remote control reach them.
  station_->Tracks().NextTrack();
  EXPECT_EQ(player.CurrentIndex(), 1);
  station_->Tracks().PreviousTrack();
  EXPECT_EQ(player.CurrentIndex(), 0);
  // While stopped a move changes only the index: no track starts.
  test::WaitUntil([] { return false; }, 50);
  EXPECT_TRUE(events_.isEmpty());
}

TEST_F(Radio, PlayingAMissingRowIsReportedAndNotPlayed) {
  const QString gone = Path(u"gone.mp3"_s);
  // The file exists while its row is added and is removed only afterwards, so the list has a row
  // whose path leads nowhere.
  test::WriteBytes(gone, "x");
  AddRows({test::SharedTracks().a, gone});
  QFile::remove(gone);
  station_->Radio().Tracks().PlayRow(1);
  // The missing row is refused before the move, so row 0 stays the current one.
  EXPECT_EQ(station_->Playlist().Player().CurrentIndex(), 0);
  EXPECT_TRUE(ReportLines().contains(u"Файл не найден \""_s + gone + u'"'));
}

TEST_F(Radio, TrackClockStopsAtTheDuration) {
  AddRows({test::SharedTracks().a});
  RadioControl& radio = station_->Radio();
  emit radio.Stream().PlayItemChanged(0);
  ASSERT_EQ(radio.Shown.DurationSeconds.Get(), 1);
  // The track lasts 1 second: the first tick takes the clock from 0 to 1, and the other two must
  // leave it there.
  for (int i = 0; i < 3; ++i) {
    radio.Tracks().ClockTick();
  }
  EXPECT_EQ(radio.Shown.Elapsed.Get(), 1);
  EXPECT_EQ(radio.Shown.ElapsedText.Get(), u"0:01"_s);
  radio.Tracks().ResetClock();
  // The track start had set the status to Воспроизведение. Changing the status alone is enough to
  // hold the clock at 0; no real stop is needed.
  radio.Shown.Status.Set(u"Остановлено"_s);
  radio.Tracks().ClockTick();  // only while playing
  EXPECT_EQ(radio.Shown.Elapsed.Get(), 0);
  EXPECT_EQ(radio.Shown.ElapsedText.Get(), u"00:00"_s);
}

TEST_F(Radio, RepeatPlaysTheLastTrackToItsEndThenRowZero) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b});
  station_->Settings().General.RepeateRadio.Set(true);
  station_->Radio().StartRadio();
  // The second item 0 is the wrap itself. The exact list below then shows no done between the
  // rows, so the stream went on without ending and starting again.
  ASSERT_TRUE(test::WaitUntil([&] { return Count(u"item 0"_s) == 2; }, 20000));
  EXPECT_EQ(events_, (QStringList{u"item 0"_s, u"item 1"_s, u"item 0"_s}));
  // Both seconds were heard before row 0 came back (a wrap on the last row's start: one).
  EXPECT_GE(eventSeconds_[2] - eventSeconds_[0], 2);
  EXPECT_EQ(station_->Playlist().Current.Get(), 0);
}

TEST_F(Radio, RepeatNeedsTwoRows) {
  const auto& t = test::SharedTracks();
  AddRows({t.a});
  station_->Settings().General.RepeateRadio.Set(true);
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"done"_s));
  // A single row plays once and the run ends, although repeat is on.
  EXPECT_EQ(events_, (QStringList{u"item 0"_s, u"done"_s}));
}

// Rows whose files cannot play, as the broadcast meets them: each is reported (the error
// report naming it), passed over, and the stream plays on; the broadcast never stops for one.
TEST_F(Radio, FilesThatCannotPlayArePassedOverAndTheStreamPlaysOn) {
  const auto& t = test::SharedTracks();
  struct Case {
    const char* what;
    QStringList rows;
    bool repeat;
    QStringList events;    // the first events of the run
    bool invalidReported;  // "Некорректный аудиофайл"
  };
  // Item numbers are row numbers, so passing over row 1 gives item 0 and then item 2. In the
  // second case no skipped event stands between item 1 and the wrap: the invalid last row is
  // reported in its own words and never reaches the stream as a failure.
  const Case cases[] = {
      {"a bad row between two good ones",
       {t.a, t.broken, t.b},
       false,
       {u"item 0"_s, u"skipped broken.mp3"_s, u"item 2"_s, u"done"_s},
       false},
      {"an invalid last row with repeat",
       {t.a, t.b, t.broken},
       true,
       {u"item 0"_s, u"item 1"_s, u"item 0"_s},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What the previous case left would satisfy the waits and the report checks of this one.
    // StartOver() puts the start back on row 0.
    events_.clear();
    station_->Report().Clear();
    station_->Playlist().Table().Clear();
    AddRows(c.rows);
    station_->Settings().General.RepeateRadio.Set(c.repeat);
    station_->Radio().Tracks().StartOver();
    station_->Radio().StartRadio();
    ASSERT_TRUE(test::WaitUntil([&] { return events_.size() >= c.events.size(); }, 20000));
    // With repeat on the run does not end by itself, so only its first events are compared, and
    // the stop below ends it.
    EXPECT_EQ(events_.mid(0, c.events.size()), c.events);
    EXPECT_EQ(ReportLines().contains(u"Некорректный аудиофайл"_s), c.invalidReported);
    EXPECT_FALSE(events_.join(u' ').contains(u"error"_s));
    if (!c.invalidReported) {
      // The error report names the file that failed, not the track that played before it.
      const QStringList last = LineFile::Split(test::ReadBytes(Path(u"LastError.txt"_s)));
      ASSERT_EQ(last.size(), 4);
      EXPECT_EQ(last[3], u"File: "_s + t.broken);
    }
    station_->Radio().StopRadio();
    // The next case needs an idle radio, or its start would be refused as busy. In the case
    // without repeat done has already come, and this passes at once.
    ASSERT_TRUE(test::WaitUntil([&] { return events_.endsWith(u"done"_s); }, 20000));
  }
}

// One failure, one report: the row whose failure leaves nothing to play is told once, as the
// stream's failure, not also as a skipped track.
TEST_F(Radio, EveryRowFailingReportsEachFailureOnce) {
  const auto& t = test::SharedTracks();
  const struct {
    const char* what;
    QStringList rows;
    int failures;
  } cases[] = {{"one bad row", {t.broken}, 1}, {"two bad rows", {t.broken, t.broken}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    station_->Report().Clear();
    // ErrorCount adds up over runs, so without the reset the second case would read 3 instead of
    // 2.
    station_->ResetStatistics();
    station_->Playlist().Table().Clear();
    AddRows(c.rows);
    station_->Radio().Tracks().StartOver();
    station_->Radio().StartRadio();
    ASSERT_TRUE(WaitFor(u"done"_s));
    EXPECT_EQ(events_.filter(u"error "_s).size(), 1) << events_.join(u'\n').toStdString();
    // With two bad rows the first failure is a skipped track, and the second, with nothing left to
    // play, is the stream's one error. The report and the error count include both, so they equal
    // the number of failures.
    EXPECT_EQ(events_.filter(u"skipped "_s).size(), c.failures - 1);
    EXPECT_EQ(ReportLines().filter(u"Error: "_s).size(), c.failures)
        << ReportLines().join(u'\n').toStdString();
    EXPECT_EQ(station_->Stats().ErrorCount, c.failures);
  }
}

TEST_F(Radio, StartOnTheLastRowShowsTheLastRow) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b});
  // Moving while stopped changes the index, and the start then begins from that row.
  station_->Radio().Tracks().Next();
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"item 1"_s));
  EXPECT_EQ(station_->Playlist().NowPlayingLabel.Get(), u"Artist B - Title B"_s);
  EXPECT_EQ(station_->Playlist().Current.Get(), 1);
  // The label names row 0 as next even without repeat, although the run ends after this row.
  EXPECT_EQ(station_->Playlist().NextTrackLabel.Get(), u"Artist A - Title A"_s);
  ASSERT_TRUE(WaitFor(u"done"_s));
}

TEST_F(Radio, RandomRowIsUniformAmongAllButTheOneJustPlayed) {
  // A draw returns a number from 0 to bound - 1.
  const TrackSequencer::Draw draw = [](int bound) {
    return int(QRandomGenerator::global()->bounded(bound));
  };
  // A lone row has no other to give way to, so it is drawn again although it was just played.
  EXPECT_EQ(TrackSequencer::RandomRow(1, 0, draw), 0);
  constexpr int kDraws = 4000;
  for (int count : {2, 3, 5}) {
    for (int justPlayed = 0; justPlayed < count; ++justPlayed) {
      SCOPED_TRACE(testing::Message() << count << " rows, " << justPlayed << " just played");
      std::vector<int> seen(size_t(count), 0);
      for (int i = 0; i < kDraws; ++i) {
        ++seen[size_t(TrackSequencer::RandomRow(count, justPlayed, draw))];
      }
      for (int row = 0; row < count; ++row) {
        if (row == justPlayed) {
          EXPECT_EQ(seen[size_t(row)], 0);
        } else {
          // The tolerance is 4000 * 0.06 = 240 draws. With 5 rows each of the other four should
          // get about 1000, with a standard deviation near 27, so chance alone will practically
          // never fail this. With 2 rows the other one gets all 4000.
          EXPECT_NEAR(seen[size_t(row)], double(kDraws) / (count - 1), kDraws * 0.06);
        }
      }
    }
  }
}

TEST_F(Radio, RandomOrderGoesStraightToTheDrawnRowAndNeverEnds) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b, t.plain, t.a});
  RadioControl& radio = station_->Radio();
  radio.Options.RandomOrder.Set(true);
  // Each draw takes the last of the other rows: after row 0 the last row, never a moment of
  // row 1; a draw on the last row does not end the stream without repeat.
  radio.Tracks().SetDraw([](int bound) { return bound - 1; });
  radio.StartRadio();
  ASSERT_TRUE(test::WaitUntil([&] { return events_.size() >= 4; }, 20000));
  // After row 0 the others are 1, 2 and 3, and the last is 3; after row 3 they are 0, 1 and 2,
  // giving 2; after row 2 they are 0, 1 and 3, giving 3.
  EXPECT_EQ(events_.mid(0, 4), (QStringList{u"item 0"_s, u"item 3"_s, u"item 2"_s, u"item 3"_s}));
}

TEST_F(Radio, RandomOrderWithRepeatKeepsPlaying) {
  const auto& t = test::SharedTracks();
  AddRows({t.a, t.b});
  RadioControl& radio = station_->Radio();
  // No fixed draw is set here: with a single other row even a random choice has one outcome, so
  // the order is still exact.
  radio.Options.RandomOrder.Set(true);
  station_->Settings().General.RepeateRadio.Set(true);
  radio.StartRadio();
  // Two rows: each change goes to the other one.
  ASSERT_TRUE(test::WaitUntil([&] { return events_.size() >= 3; }, 20000));
  EXPECT_EQ(events_.mid(0, 3), (QStringList{u"item 0"_s, u"item 1"_s, u"item 0"_s}));
}

TEST_F(Radio, WatchdogRestartsAfterANaturalEndButNotAfterTheOperatorsStop) {
  AddRows({test::SharedTracks().a});
  station_->Settings().Radio.RunOnCrash.Set(true);
  // A step of 10 ms keeps the wait before the restart short. One forced start doubles it, hence
  // the next delay of 20 below.
  station_->Radio().Watchdog().SetStepMs(10);
  station_->Radio().StartRadio();
  ASSERT_TRUE(test::WaitUntil([&] { return Count(u"item 0"_s) == 2; }, 20000));
  EXPECT_EQ(station_->Stats().ForcedStartCount, 1);
  EXPECT_EQ(ReportLines().count(u"Принудительный запуск [1]"_s), 1);
  EXPECT_EQ(station_->Radio().Watchdog().NextDelayMs(), 20);

  station_->Radio().StopRadio();
  // The first done is the natural end that led to the restart, and the second is the operator's
  // stop.
  ASSERT_TRUE(test::WaitUntil([&] { return Count(u"done"_s) == 2; }, 20000));
  // The pause is ten times the 20 ms delay, so a restart still on its way would show up in the
  // counts.
  test::WaitUntil([] { return false; }, 200);
  EXPECT_EQ(Count(u"item 0"_s), 2);
  EXPECT_EQ(station_->Stats().ForcedStartCount, 1);
  EXPECT_FALSE(station_->Radio().Watchdog().RestartPending());
}

TEST_F(Radio, FailingRestartsWaitLongerUntilARunPlaysAMinute) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  station_->Settings().Radio.Port.Set(QString::number(taken.serverPort()));
  AddRows({test::SharedTracks().a});
  station_->Settings().Radio.RunOnCrash.Set(true);
  tw::Watchdog& watchdog = station_->Radio().Watchdog();
  watchdog.SetStepMs(1);
  // The watchdog reads this clock instead of real time. It stands still unless the test moves it,
  // so a failed run lasts 0 ms.
  qint64 now = 0;
  watchdog.SetClock([&] { return now; });
  std::vector<int> delays;
  QObject::connect(station_.get(), &Station::StatisticsChanged, [&] {
    // The signal also comes for other statistics, such as the error count. Comparing with the
    // number of forced starts records one delay for each restart.
    if (int(delays.size()) < station_->Stats().ForcedStartCount) {
      delays.push_back(watchdog.NextDelayMs());
      if (delays.size() == 3) {
        // The clock moves while the third restart is under way, so when that run fails it looks as
        // long as a good one, and the next delay starts again from the bottom.
        now += Watchdog::kGoodRunMs;  // the third restart plays for a minute
      }
    }
  });
  station_->Radio().StartRadio();
  ASSERT_TRUE(test::WaitUntil([&] { return delays.size() >= 10; }, 20000));
  // The port is still taken, so without this the watchdog would go on restarting.
  station_->Settings().Radio.RunOnCrash.Set(false);
  // With a step of 1 ms the delay doubles with each restart: 2, 4, 8. The run that seemed to last
  // a minute brings it back to 2, and it then climbs through 4, 8, 16 and 32. The next doubling
  // would give 64, but the limit is 60 steps, where it stays.
  EXPECT_EQ(delays, (std::vector<int>{2, 4, 8, 2, 4, 8, 16, 32, 60, 60}));
  EXPECT_EQ(ReportLines().count(u"Принудительный запуск [10]"_s), 1);
}

}  // namespace
}  // namespace tw
