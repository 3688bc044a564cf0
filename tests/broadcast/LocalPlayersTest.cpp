/*
 * Exercises the station's listening side, where a file preview and a monitor of the station's own
 * stream each play through a built-in player or an embedded one. The tests make short tones with
 * ffmpeg, choose the player kind, start playback through the station and then read back the
 * observable clock, level, slider and address. Monitor and preview have a built-in player each but
 * share the single embedded one, and several tests turn on that difference. The player kind and
 * the play-on-start switch are set before playback begins, because starting is what acts on them.
 * State that follows playback is polled with a time limit, while state that a call changes
 * directly is checked at once.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <cmath>
#include <vector>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Monitor.h"
#include "broadcast/Preview.h"
#include "broadcast/RadioControl.h"
#include "broadcast/RadioFixture.h"
#include "convert/Mp3Converter.h"
#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/EmbeddedPlayer.h"
#include "playlist/Playlist.h"
#include "playlist/TagPanel.h"
#include "support/RecordingPlayback.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Made by the ffmpeg command: `inputs` are lavfi sources, merged into the channels of one file.
QString MakeAudio(const QString& path, const QStringList& inputs, const QStringList& extra = {}) {
  QStringList args = {u"-v"_s, u"error"_s};
  for (const QString& input : inputs) {
    args << u"-f"_s << u"lavfi"_s << u"-i"_s << input;
  }
  // A single input needs no filter, and amerge takes at least two. Two sines give
  // "amerge=inputs=2", whose output has the first source in channel 0 and the second in channel 1,
  // the order the channel-swap test relies on.
  if (inputs.size() > 1) {
    args << u"-filter_complex"_s << u"amerge=inputs=%1"_s.arg(inputs.size());
  }
  // The extra options must stand after the inputs and before the path, since ffmpeg applies
  // options to the next file named: here they set the output's tags or channel count.
  args << extra << u"-y"_s << path;
  QProcess ffmpeg;
  ffmpeg.start(u"ffmpeg"_s, args);
  ffmpeg.waitForFinished(60000);
  return path;
}

// The frequency of a tone by its zero crossings over samples [from, to) of 44.1 kHz.
double Frequency(const std::vector<float>& s, size_t from, size_t to) {
  // Starts one past `from` because each step compares a sample with the one before it. A sample of
  // exactly zero counts as positive, so touching zero from above is no crossing.
  int crossings = 0;
  for (size_t i = from + 1; i < to && i < s.size(); ++i) {
    crossings += (s[i - 1] < 0) != (s[i] < 0);
  }
  // A tone crosses zero twice in each period, so 880 crossings in 44100 samples are 440 periods in
  // one second, 440 Hz. The divisor is the whole window even if the samples end early, so callers
  // need at least `to` samples or the result reads low.
  return crossings / 2.0 / (double(to - from) / 44100);
}

// Adds only a shortcut to the fixture's station. It returns a reference, so a setting made through
// it acts on the players the station itself uses.
class LocalPlayersTest : public test::RadioFixture {
 protected:
  LocalPlayers& Players() { return station_->Players(); }
};

TEST_F(LocalPlayersTest, BuiltInPreviewOfAToneLoopsAndItsStopShowsZero) {
  const QString tone =
      MakeAudio(Path(u"tone.mp3"_s), {u"sine=frequency=440:duration=3"_s},
                {u"-metadata"_s, u"artist=Tone Artist"_s, u"-metadata"_s, u"title=Three"_s});
  Players().UsePlayer.Set(LocalPlayers::kBuiltIn);
  Preview& preview = Players().Preview();
  std::vector<int> positions;
  // Observed before playback starts, so the positions are collected in order and the return to the
  // start shows as a drop between the last two: 0, 1, 2, 0 ends the wait below because 0 < 2.
  preview.Position.Observe([&](int p) { positions.push_back(p); });
  preview.PlayPreview(tone);
  EXPECT_EQ(preview.Total.Get(), u"0:03"_s);
  EXPECT_EQ(preview.Maximum.Get(), 3);
  // The hint is built from the artist and title tags written into the tone; an untagged file shows
  // its base name instead, as a later test checks.
  EXPECT_EQ(preview.ProgressHint.Get(), u"Tone Artist - Three"_s);
  EXPECT_TRUE(preview.IsPlaying());
  // Elapsed time climbs to the end of the file, then starts again from 0.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return positions.size() >= 2 && positions.back() < positions[positions.size() - 2]; },
      8000));
  // The entry before the drop is the last second shown on the first pass. For a 3 s file it must
  // be at least 2, otherwise playback restarted too early.
  EXPECT_GE(positions[positions.size() - 2], 2);
  EXPECT_EQ(preview.Elapsed.Get(), u"0:00"_s);
  // Reaching 0:01 again shows that the second pass really runs, and that the clock was not merely
  // reset at the end of the file.
  ASSERT_TRUE(test::WaitUntil([&] { return preview.Elapsed.Get() == u"0:01"_s; }, 3000));

  preview.StopPreview();
  EXPECT_FALSE(preview.Player().Running());
  EXPECT_EQ(preview.Elapsed.Get(), u"0:00"_s);
  EXPECT_EQ(preview.Total.Get(), u"0:00"_s);
  EXPECT_EQ(preview.Position.Get(), 0);
}

// With either player the preview's meter lights as the tone is heard and its clock follows:
// a second after the sound began it reads "0:01", within 100 ms; the stop darkens the meter.
TEST_F(LocalPlayersTest, ThePreviewsMeterAndClockFollowTheSoundWithEitherPlayer) {
  const QString tone = MakeAudio(Path(u"level.mp3"_s), {u"sine=frequency=440:duration=3"_s});
  for (const int kind : {LocalPlayers::kBuiltIn, LocalPlayers::kEmbedded}) {
    SCOPED_TRACE(kind);
    Players().UsePlayer.Set(kind);
    Preview& preview = Players().Preview();
    QElapsedTimer clock;
    // Both times come from one clock, with -1 for "not seen yet" because 0 ms is a valid reading.
    // The observers keep only the first moment each condition held.
    qint64 heard = -1;
    qint64 oneSecond = -1;
    const int levelId = preview.Level.Observe([&](int level) {
      if (level > 0 && heard < 0) {
        heard = clock.elapsed();
      }
    });
    const int elapsedId = preview.Elapsed.Observe([&](const QString& text) {
      if (text == u"0:01"_s && oneSecond < 0) {
        oneSecond = clock.elapsed();
      }
    });
    clock.start();
    preview.PlayPreview(tone);
    ASSERT_TRUE(test::WaitUntil([&] { return oneSecond >= 0; }, 15000));
    // Without this check a meter that never lit would leave -1 here and make the difference below
    // meaningless.
    ASSERT_GE(heard, 0);
    // Measured from the first sound and not from the call, so the player's start-up time does not
    // count. Sound at 300 ms and "0:01" at 1290 ms give 990, inside the accepted 850 to 1150.
    EXPECT_NEAR(double(oneSecond - heard), 1000.0, 150.0);
    EXPECT_EQ(preview.Total.Get(), u"0:03"_s);
    EXPECT_EQ(preview.Maximum.Get(), 3);
    EXPECT_GT(preview.Level.Get(), 50);  // a sine at -18 dB
    preview.StopPreview();
    ASSERT_TRUE(test::WaitUntil([&] { return preview.Level.Get() == 0; }, 1000));
    // The observers hold references to this pass's local variables, while the preview outlives the
    // pass. They must be removed before the next pass, or a later change would write to variables
    // that are gone.
    preview.Level.Unobserve(levelId);
    preview.Elapsed.Unobserve(elapsedId);
  }
}

TEST_F(LocalPlayersTest, MonitorHearsTheOwnStreamWithItsChannelsSwappedUntilTheRadioStops) {
  // Left 440 Hz, right 880 Hz, long enough to outlast the buffering.
  const QString stereo = MakeAudio(
      Path(u"stereo.wav"_s),
      {u"sine=frequency=440:duration=8"_s, u"sine=frequency=880:duration=8"_s}, {u"-ac"_s, u"2"_s});
  AddRows({stereo});
  station_->Settings().Radio.PlayOnStart.Set(true);
  Players().UseNetPlayer.Set(LocalPlayers::kBuiltIn);
  Monitor& monitor = Players().Monitor();
  auto recording = std::make_shared<test::PlaybackRecording>();
  // The output factory has to be in place before the radio starts, because that start also starts
  // the monitor. The recording is shared with the factory, so the test can read what the player
  // put out.
  monitor.Player().SetOutputFactory(test::RecordingPlayback::Factory(recording, false));
  int loudest = 0;
  monitor.Level.Observe([&](int level) { loudest = std::max(loudest, level); });

  station_->Radio().StartRadio();  // PlayOnStart: the monitor listens to mms://localhost:port
  EXPECT_EQ(monitor.Player().Location(),
            u"mms://localhost:"_s + station_->Settings().Radio.Port.Get());
  // Three seconds of frames are awaited because the frequencies are measured over the second one,
  // samples 44100 to 88200, which must be there in full.
  ASSERT_TRUE(test::WaitUntil([&] { return recording->Frames() >= 44100 * 3; }, 20000))
      << "the monitor heard nothing";
  EXPECT_EQ(recording->Format(), (AudioFormat{44100, 2}));
  // The file has 440 Hz on the left and 880 Hz on the right, so the opposite is expected of the
  // recorded channels.
  const std::vector<float> left = recording->Channel(0);
  const std::vector<float> right = recording->Channel(1);
  // Away from the start, where the encoder's first frames may still be ramping up.
  EXPECT_NEAR(Frequency(left, 44100, 44100 * 2), 880, 10);
  EXPECT_NEAR(Frequency(right, 44100, 44100 * 2), 440, 10);
  EXPECT_GT(loudest, 50);

  station_->Radio().StopRadio();
  EXPECT_FALSE(monitor.Player().Running());
  EXPECT_EQ(monitor.Level.Get(), 0);
}

// With the default (embedded) radio player the monitor's meter lights while the own stream is
// heard, and the radio's stop darkens it.
TEST_F(LocalPlayersTest, TheMonitorsMeterFollowsTheOwnStreamOnTheEmbeddedPlayer) {
  AddRows({MakeAudio(Path(u"long.wav"_s), {u"sine=frequency=440:duration=10"_s})});
  station_->Settings().Radio.PlayOnStart.Set(true);
  EXPECT_EQ(Players().UseNetPlayer.Get(), LocalPlayers::kEmbedded);
  Monitor& monitor = Players().Monitor();
  // Keeps the highest level seen, as the meter moves and a poll could miss its peak.
  int loudest = 0;
  monitor.Level.Observe([&](int level) { loudest = std::max(loudest, level); });

  station_->Radio().StartRadio();  // PlayOnStart: the monitor listens to the own stream
  EXPECT_EQ(Players().Media().Url(), u"mms://localhost:"_s + station_->Settings().Radio.Port.Get());
  ASSERT_TRUE(test::WaitUntil([&] { return loudest > 50; }, 20000))
      << "the monitor's meter stayed dark, loudest " << loudest;
  EXPECT_FALSE(monitor.Player().Running());  // the built-in player is not the one heard

  station_->Radio().StopRadio();
  EXPECT_TRUE(test::WaitUntil([&] { return monitor.Level.Get() == 0; }, 1000));
}

TEST_F(LocalPlayersTest, ThePlayerPagePlaysTheOwnStreamInTheEmbeddedPlayer) {
  AddRows({MakeAudio(Path(u"long.wav"_s), {u"sine=frequency=440:duration=10"_s})});
  station_->Radio().StartRadio();
  // The first row must be on air before the player page connects to the stream.
  ASSERT_TRUE(WaitFor(u"item 0"_s));
  Players().PlayRadio();
  EmbeddedPlayer& media = Players().Media();
  EXPECT_EQ(media.Url(), u"mms://127.0.0.1:"_s + station_->Settings().Radio.Port.Get());
  // The stream's clock starts where the station's encoder was when the player joined.
  double first = 0;
  // The condition also stores the reading, so `first` ends as the earliest position above zero. If
  // that is 12.4, the next wait needs more than 13.4: progress is measured from the joining point,
  // not from zero.
  ASSERT_TRUE(test::WaitUntil([&] { return (first = media.PositionSeconds()) > 0; }, 15000));
  ASSERT_TRUE(test::WaitUntil([&] { return media.PositionSeconds() > first + 1; }, 15000))
      << "the embedded player does not advance in the own stream";
  EXPECT_TRUE(media.IsPlaying());
  station_->Radio().StopRadio();  // the radio's stop stops the embedded player too
  EXPECT_TRUE(media.Url().isEmpty());
}

TEST_F(LocalPlayersTest, TheMonitorSlidersVolumeStartsTheBuiltInPreviewsSlider) {
  const QString tone = MakeAudio(Path(u"t.wav"_s), {u"sine=frequency=440:duration=2"_s});
  Players().UseNetPlayer.Set(LocalPlayers::kBuiltIn);
  Players().UsePlayer.Set(LocalPlayers::kBuiltIn);
  Monitor& monitor = Players().Monitor();
  // The test serves no stream on this port; only the slider and the volume matter here.
  monitor.PlayNet(u"mms://127.0.0.1:%1/"_s.arg(test::FreePort()));
  EXPECT_EQ(monitor.Slider.Minimum.Get(), -5000);
  EXPECT_EQ(monitor.Slider.Maximum.Get(), 0);
  // One slider move reaches both the running player and the volume remembered for the built-in
  // kind. The preview started below takes its own slider and volume from that memory.
  monitor.Slider.Position.Set(-2000);
  EXPECT_EQ(monitor.Player().Volume(), -2000);
  EXPECT_EQ(Players().DxVolume.Get(), -2000);

  Preview& preview = Players().Preview();
  preview.PlayPreview(tone);
  EXPECT_EQ(preview.Slider.Minimum.Get(), -5000);
  EXPECT_EQ(preview.Slider.Position.Get(), -2000);
  EXPECT_EQ(preview.Player().Volume(), -2000);
  // The embedded kind keeps its own memory.
  EXPECT_EQ(Players().WmpVolume.Get(), 100);
}

TEST_F(LocalPlayersTest, WithBothOnTheEmbeddedPlayerAPreviewReplacesTheMonitorStream) {
  const QString tone = MakeAudio(Path(u"p.wav"_s), {u"sine=frequency=440:duration=5"_s});
  EXPECT_EQ(Players().UsePlayer.Get(), LocalPlayers::kEmbedded);  // the defaults
  EXPECT_EQ(Players().UseNetPlayer.Get(), LocalPlayers::kEmbedded);
  EmbeddedPlayer& media = Players().Media();
  const QString stream = u"mms://127.0.0.1:%1/"_s.arg(test::FreePort());
  Players().Monitor().PlayNet(stream);
  // Monitor and preview share this one embedded player, so its address is the stream now and
  // becomes the tone once the preview starts.
  EXPECT_EQ(media.Url(), stream);
  EXPECT_EQ(Players().Monitor().Slider.Maximum.Get(), 100);

  Players().Preview().PlayPreview(tone);
  EXPECT_EQ(media.Url(), tone);
  EXPECT_EQ(Players().Preview().ProgressHint.Get(), u"p"_s);
  // The address changes with the call, but the path being played follows later and has to be
  // awaited. The pause below also needs playback to be running, since PauseResume toggles.
  ASSERT_TRUE(test::WaitUntil([&] { return media.PlayingPath() == tone && media.IsPlaying(); }))
      << media.PlayingPath().toStdString();
  EXPECT_TRUE(Players().Preview().IsPlaying());

  Players().Preview().PauseResume();
  EXPECT_FALSE(media.IsPlaying());
  Players().Preview().PauseResume();
  EXPECT_TRUE(media.IsPlaying());
  Players().Preview().StopPreview();
  ASSERT_TRUE(test::WaitUntil([&] { return media.PlayingPath().isEmpty(); }));
  EXPECT_FALSE(media.IsPlaying());
}

TEST_F(LocalPlayersTest, QualityButtonsReachTheMonitorOnlyAndReadWholeNumbers) {
  Monitor& monitor = Players().Monitor();
  BuiltInPlayer& player = monitor.Player();
  // Until a button is pressed the creation settings hold, whatever the fields say.
  EXPECT_EQ(player.Playback.latencyMs, 170);
  // The field reads 200 while the player still works with 170: a field's text has no effect until
  // its button is applied.
  EXPECT_EQ(monitor.QualityField(Monitor::kLatency).Get(), u"200"_s);
  struct Case {
    Monitor::Quality button;
    QString text;
    std::function<int()> applied;
    int expected;
  };
  // Each row reads its setting through a function called after the button is applied, so it sees
  // the new value. The texts show how numbers are read: "1.5" gives 1, and " 90ms" gives 90, with
  // the leading space skipped and the letters ignored.
  const std::vector<Case> cases = {
      {Monitor::kSpeedFactor, u"1.5"_s, [&] { return player.SpeedFactor; }, 1},
      {Monitor::kFramesInBuffer, u"32768"_s, [&] { return player.Playback.framesInBuffer; }, 32768},
      {Monitor::kLatency, u"200"_s, [&] { return player.Playback.latencyMs; }, 200},
      {Monitor::kPollingInterval, u" 90ms"_s, [&] { return player.Playback.pollingIntervalMs; },
       90},
      {Monitor::kMaxWait, u"5000"_s, [&] { return player.Reading.maxWaitMs; }, 5000},
      {Monitor::kBufferingTime, u"3"_s, [&] { return player.Reading.bufferingSeconds; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    monitor.QualityField(c.button).Set(c.text);
    monitor.ApplyQuality(c.button);
    EXPECT_EQ(c.applied(), c.expected);
  }
  // The preview has a built-in player of its own, which must still hold its creation settings
  // after every monitor button was applied.
  const BuiltInPlayer& preview = Players().Preview().Player();
  EXPECT_EQ(preview.Playback.latencyMs, 170);
  EXPECT_EQ(preview.Playback.framesInBuffer, 44100);
  EXPECT_EQ(preview.SpeedFactor, 1);
}

TEST_F(LocalPlayersTest, TrackPreviewPlaysTheBroadcastsRowInTheEmbeddedPlayerUntilTheStop) {
  // The operator moves on while row 0 plays: a long one, however slow the machine.
  const test::RadioTracks& tracks = test::SharedTracks();
  AddRows({test::LongTrack(), tracks.b});
  Players().TrackPreview.Set(true);
  station_->Radio().StartRadio();
  EXPECT_EQ(Players().Media().Url(), test::LongTrack());
  // Waits until row 0 is on air, so that the skip moves from it to row 1 and the embedded player's
  // address must follow.
  ASSERT_TRUE(WaitFor(u"item 0"_s));
  station_->Radio().NextTrack();
  EXPECT_EQ(Players().Media().Url(), tracks.b);
  station_->Radio().StopRadio();
  EXPECT_TRUE(Players().Media().Url().isEmpty());
}

TEST_F(LocalPlayersTest, AFileAboutToBeRewrittenIsLetGoAndARowClickShowsItsLength) {
  const QString tone = MakeAudio(Path(u"r.wav"_s), {u"sine=frequency=440:duration=4"_s});
  const QString other = MakeAudio(Path(u"o.wav"_s), {u"sine=frequency=440:duration=4"_s});
  Players().UsePlayer.Set(LocalPlayers::kBuiltIn);
  Preview& preview = Players().Preview();
  preview.PlayPreview(tone);
  // Now each player holds a different file, the built-in one `tone` and the embedded one `other`.
  // Each notice below must release only the player that has the named file.
  Players().OpenMediaFile(other);
  emit station_->Playlist().Tags().FileAboutToBeRewritten(other);
  EXPECT_TRUE(preview.Player().Running());  // another file: the preview plays on
  EXPECT_TRUE(Players().Media().Url().isEmpty());
  emit station_->Playlist().Tags().FileAboutToBeRewritten(tone);
  EXPECT_FALSE(preview.Player().Running());

  // With no preview running, the clicked row's length goes straight to the total. Once one plays,
  // the same signal must leave the total alone; "9:99" could not be mistaken for the tone's own
  // 0:04.
  emit station_->Playlist().RowDurationShown(u"3:25"_s);
  EXPECT_EQ(preview.Total.Get(), u"3:25"_s);
  preview.PlayPreview(tone);
  emit station_->Playlist().RowDurationShown(u"9:99"_s);  // a preview plays: its own length
  EXPECT_EQ(preview.Total.Get(), u"0:04"_s);
}

TEST_F(LocalPlayersTest, TheFilePagesAndTheConverterPreviewThroughTheStation) {
  const QString tone = MakeAudio(Path(u"f.wav"_s), {u"sine=frequency=440:duration=3"_s});
  Players().UsePlayer.Set(LocalPlayers::kBuiltIn);
  // The file pages reach the same preview object as the rest of the station, so starting and
  // stopping there shows in its player and its total.
  station_->FileTools.PlayPreview(tone);
  EXPECT_TRUE(Players().Preview().Player().Running());
  EXPECT_EQ(Players().Preview().Total.Get(), u"0:03"_s);
  station_->FileTools.StopPreview();
  EXPECT_FALSE(Players().Preview().Player().Running());
  EXPECT_EQ(Players().Preview().Total.Get(), u"0:00"_s);
  // "Прослушать в станции" after a conversion.
  station_->Converter().AfterActions.playPreview(tone);
  // The converter's after-action is called directly, without a conversion, to check that it leads
  // to the station's preview and passes the file on.
  EXPECT_TRUE(Players().Preview().Player().Running());
  EXPECT_EQ(Players().Preview().File(), tone);
}

}  // namespace
}  // namespace tw
