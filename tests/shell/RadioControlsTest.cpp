/*
 * Drives the radio's controls and follows their effect into the mixer, the device settings, the
 * options and the playlist, and back into labels, tooltips and the lamp. The start and stop test
 * runs a stream over a generated track, so it waits with time limits for states that arrive later;
 * its track, ports and capture must be in place before the start button is clicked. The other
 * tests read their results at once.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolButton>

#include "broadcast/Broadcast.h"
#include "broadcast/Microphone.h"
#include "broadcast/RadioControl.h"
#include "chat/ListenerServers.h"
#include "platform/audio/NullCapture.h"
#include "shell/CommandKeys.h"
#include "shell/Led.h"
#include "shell/LedBar.h"
#include "shell/PlaylistPage.h"
#include "shell/ShellFixture.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

TEST_F(ShellTest, MicrophoneRulesThroughTheWidgets) {
  Broadcast& mixer = station->Radio().Stream();
  auto* button = Find<QToolButton>("ButtonRecordMode");
  auto* microphone = Find<QSlider>("TrackBar6");
  auto* music = Find<QSlider>("TrackBar3");
  auto* bar = Find<LedBar>("ProgressBar8");
  ASSERT_TRUE(button->isEnabled());
  // This text belongs to the button before its first click: after switching on and off the
  // microphone is off again, but the tooltip is a different one.
  EXPECT_EQ(button->toolTip(), WithKey(u"Выключить микрофон"_s, MicrophoneKey()));

  // Off: the slider changes nothing, and the bar stays dark though the capture reports.
  microphone->setValue(1000);
  EXPECT_EQ(mixer.MicrophoneVolume(), 0);
  // Emitted by hand in place of a capture, so the bar's rule is tested without sound hardware.
  emit mixer.MicrophoneLevel(80);
  EXPECT_EQ(bar->Value(), 0);

  // On: full volume whatever the slider shows, until the slider moves.
  button->click();
  EXPECT_EQ(mixer.MicrophoneVolume(), Microphone::kFullVolume);
  EXPECT_EQ(button->toolTip(), WithKey(u"Отключить микрофон"_s, MicrophoneKey()));
  EXPECT_TRUE(Find<QAction>("N117")->isChecked());
  emit mixer.MicrophoneLevel(80);
  EXPECT_EQ(bar->Value(), 80);
  microphone->setValue(2000);
  EXPECT_EQ(mixer.MicrophoneVolume(), 2000);
  button->click();
  EXPECT_EQ(mixer.MicrophoneVolume(), 0);
  EXPECT_EQ(bar->Value(), 0);
  EXPECT_EQ(button->toolTip(), WithKey(u"Включить микрофон"_s, MicrophoneKey()));

  // Lowering the music while the microphone is on, and back.
  Find<QCheckBox>("sCheckBox4")->setChecked(true);
  EXPECT_EQ(Find<QSlider>("sTrackBar2")->value(), 30000);
  EXPECT_EQ(music->value(), Microphone::kFullVolume);
  button->click();
  EXPECT_EQ(music->value(), 30000);
  EXPECT_EQ(mixer.MusicVolume(), 30000);
  button->click();
  EXPECT_EQ(music->value(), Microphone::kFullVolume);
  music->setValue(12345);
  EXPECT_EQ(mixer.MusicVolume(), 12345);
}

TEST_F(ShellTest, DeviceNumberShowsThatDevicesName) {
  Microphone& sound = station->Radio().Sound();
  sound.CaptureDevices.Set({u"Built-in"_s, u"USB microphone"_s});
  sound.PlaybackDevices.Set({u"Speakers"_s, u"Headphones"_s});
  // Device numbers count from 0, so 1 picks the second capture name, while the playback label
  // still shows the first of its own list.
  Find<QSpinBox>("SpinEdit8")->setValue(1);
  EXPECT_EQ(Find<QLabel>("Label19")->text(), u"USB microphone"_s);
  EXPECT_EQ(station->Radio().Stream().Settings().captureDevice, 1);
  EXPECT_EQ(Find<QLabel>("Label20")->text(), u"Speakers"_s);  // the playback choice stays
}

TEST_F(ShellTest, FailureNoticeIsUsableOnlyWithTheForcedRestart) {
  auto* restart = Find<QCheckBox>("sCheckBox10");
  auto* notice = Find<QCheckBox>("sCheckBox11");
  EXPECT_FALSE(notice->isEnabled());
  restart->setChecked(true);
  EXPECT_TRUE(notice->isEnabled());
  restart->setChecked(false);
  EXPECT_FALSE(notice->isEnabled());
}

TEST_F(ShellTest, PlayOrderButtonsChooseTheOrder) {
  RadioOptions& options = station->Radio().Options;
  auto* normal = Find<QRadioButton>("RadioButton9");
  auto* random = Find<QRadioButton>("RadioButton10");
  EXPECT_TRUE(normal->isChecked());
  EXPECT_EQ(random->text(), u"Случайный порядок (beta)"_s);
  random->click();
  EXPECT_TRUE(options.RandomOrder.Get());
  EXPECT_FALSE(normal->isChecked());
  normal->click();
  EXPECT_FALSE(options.RandomOrder.Get());
  Find<QCheckBox>("CheckBox71")->setChecked(false);
  EXPECT_FALSE(options.TrayTrackInfo.Get());
}

TEST_F(ShellTest, StartAndStopButtonsDriveTheRadioAndTheLamp) {
  QTemporaryDir tracks;
  const QString track = tracks.path() + u"/tone.mp3"_s;
  QProcess ffmpeg;
  // Makes a 12 second tone with tags, the source of the "Lab - Tone" and "0:12" expected below. If
  // ffmpeg cannot be started, waitForFinished returns false and the test stops there.
  ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                             u"sine=frequency=440:duration=12"_s, u"-metadata"_s, u"title=Tone"_s,
                             u"-metadata"_s, u"artist=Lab"_s, track});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000));
  station->Playlist().AddFile(track);
  station->Settings().Radio.Port.Set(QString::number(test::FreePort()));
  station->Listeners().ChatPort.Set(0);
  station->Listeners().ServicePort.Set(0);
  // Replaced before the start, so the stream takes this capture whatever device the settings name.
  station->Radio().Stream().SetCaptureFactory(
      [](const BroadcastSettings&) { return std::make_unique<NullCapture>(); });
  auto* status = Find<QLabel>("LabelStatus");
  auto* lamp = Find<Led>("JvLED1");
  EXPECT_EQ(status->text(), u"Отключено"_s);
  for (const char* name : {"N118", "N119", "N30", "N31", "N131", "N132", "N71", "N28", "N29"}) {
    EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
  }

  Find<QCheckBox>("CheckBox71")->setChecked(false);  // no track in the tray's hint
  Find<QToolButton>("Button1")->click();
  EXPECT_EQ(status->text(), u"Запуск"_s);
  // The first status is already there when click() returns; playing is reached later and has to be
  // waited for.
  ASSERT_TRUE(WaitUntil([&] { return status->text() == u"Воспроизведение"_s; }, 10000));
  EXPECT_EQ(Find<QLabel>("Label14")->text(), u"Lab - Tone"_s);
  EXPECT_EQ(Find<QLabel>("Label6")->text(), u"0:12"_s);  // long enough to outlast the checks
  EXPECT_EQ(window->findChild<QSystemTrayIcon*>()->toolTip(), u"Sonvale Station"_s);
  // The window on the screen asks for the levels: the playlist's bar follows the tone.
  EXPECT_TRUE(WaitUntil([&] { return station->Radio().Sound().MusicLevel.Get() > 50; }, 5000));

  // "Обнулить статистику" while the radio runs: 0:00, and the time goes on from there.
  ASSERT_TRUE(WaitUntil([&] { return station->Stats().RadioSeconds >= 1; }, 5000));
  Find<QPushButton>("ButtonResetStatistics")->click();
  EXPECT_EQ(Find<QLabel>("StatRadioTime")->text(), u"0:00"_s);
  EXPECT_EQ(station->Stats().RadioSeconds, 0);
  EXPECT_TRUE(WaitUntil([&] { return station->Stats().RadioSeconds >= 1; }, 5000));
  // Blinking: lit and dark in turn while on.
  EXPECT_TRUE(WaitUntil([&] { return lamp->IsOn(); }, 2000));
  EXPECT_TRUE(WaitUntil([&] { return !lamp->IsOn(); }, 2000));

  Find<QToolButton>("Button2")->click();
  EXPECT_EQ(status->text(), u"Остановка..."_s);
  EXPECT_EQ(Find<QLabel>("Panel14")->text(), u"00:00"_s);
  ASSERT_TRUE(WaitUntil([&] { return status->text() == u"Остановлено"_s; }, 10000));
  // The condition is never true, so this is a plain 800 ms pause with its result ignored. A lamp
  // that still blinked could be dark by chance right after the stop; the pause gives it time to
  // light again.
  WaitUntil([] { return false; }, 800);
  EXPECT_FALSE(lamp->IsOn());
  EXPECT_EQ(station->Radio().Sound().MusicLevel.Get(), 0);  // the meters fall with the stream
}

TEST_F(ShellTest, PlayingAChosenRowMovesTheRadioThere) {
  QTemporaryDir tracks;
  for (const QString& name : {u"a.mp3"_s, u"b.mp3"_s}) {
    // A single byte is enough, as the test looks at the position in the list and not at sound.
    WriteBytes(tracks.path() + u'/' + name, "x");
    station->Playlist().AddFile(tracks.path() + u'/' + name);
  }
  // Rows count from 0 in the signal and the player, while the panel counts from 1: row 1 shows as
  // "2".
  emit Find<PlaylistPage>("PagePlaylist")->PlayRowRequested(1);
  EXPECT_EQ(station->Playlist().Player().CurrentIndex(), 1);
  EXPECT_EQ(Find<QLabel>("Panel10")->text(), u"2"_s);
}

TEST_F(ShellTest, InstalledCodecsComeAsOneMessage) {
  Find<QPushButton>("ButtonCodecs")->click();
  // Stops before calls[0] is read if nothing was recorded, and rules out a separate message per
  // codec.
  ASSERT_EQ(prompt.calls.size(), 1u);
  EXPECT_EQ(prompt.calls[0].what, u"Message"_s);
  EXPECT_TRUE(prompt.calls[0].text.contains(u"Windows Media Audio"_s))
      << prompt.calls[0].text.toStdString();
}

}  // namespace
}  // namespace tw::test
