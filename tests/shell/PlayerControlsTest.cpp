/*
 * Tests the controls that start, stop and adjust local playback: the monitor panel, the preview of
 * a playlist row and the player page. Two kinds of player stand behind the same controls, a media
 * object that is given a URL and a built-in player that runs or stops. The chosen kind decides
 * which one a button reaches and which range the volume slider has. The tests therefore set the
 * kind first, press the controls, and then read the player's state together with the labels and
 * sliders that mirror it.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Monitor.h"
#include "broadcast/Preview.h"
#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/EmbeddedPlayer.h"
#include "shell/ShellFixture.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

TEST_F(ShellTest, ListeningControlsDriveTheMonitorAndItsPanelHides) {
  LocalPlayers& players = station->Players();
  station->Settings().Radio.Port.Set(u"1"_s);  // nobody listens there; the URL is what counts
  for (const char* name : {"N106", "N107"}) {
    EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
  }
  Find<QToolButton>("sSpeedButton15")->click();
  // The address is put together from the port setting, here 1. Stopping is recognised by the URL
  // becoming empty again.
  EXPECT_EQ(players.Media().Url(), u"mms://localhost:1"_s);
  EXPECT_EQ(Find<QSlider>("sTrackBar1")->maximum(), 100);
  Find<QAction>("N107")->trigger();
  EXPECT_TRUE(players.Media().Url().isEmpty());

  // The same actions now lead to the built-in player. The slider's range changes with it, from a
  // maximum of 100 to a minimum of -5000, and its value goes unscaled into DxVolume.
  players.UseNetPlayer.Set(LocalPlayers::kBuiltIn);
  Find<QAction>("N106")->trigger();
  EXPECT_TRUE(players.Monitor().Player().Running());
  QSlider* volume = Find<QSlider>("sTrackBar1");
  EXPECT_EQ(volume->minimum(), -5000);
  volume->setValue(-1500);
  EXPECT_EQ(players.DxVolume.Get(), -1500);
  Find<QToolButton>("sSpeedButton16")->click();
  EXPECT_FALSE(players.Monitor().Player().Running());

  QWidget* panel = Find<QWidget>("sPanel16");
  EXPECT_TRUE(panel->isVisible());
  // The signal is emitted directly, which spares the test from finding the link's position inside
  // the label's text.
  emit Find<QLabel>("sLabel22")->linkActivated(u"hide"_s);
  EXPECT_FALSE(panel->isVisible());
  // The link and the check box are two ways to one state: hiding the panel by the link also clears
  // the box, and a click on the box brings the panel back.
  EXPECT_FALSE(Find<QCheckBox>("sCheckBox3")->isChecked());
  Find<QCheckBox>("sCheckBox3")->click();
  EXPECT_TRUE(panel->isVisible());
}

TEST_F(ShellTest, PreviewOfTheSelectedRowShowsInTheStatusStrip) {
  const QString file = dir.path() + u"/row.wav"_s;
  QProcess ffmpeg;
  // A 65 second tone is made with the ffmpeg program, which must be on the path; otherwise the
  // wait returns false and the test ends here. The length passes one minute so that both parts of
  // the time are seen: the label reads 1:05 and the progress bar ends at 65.
  ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                             u"sine=frequency=440:duration=65"_s, u"-y"_s, file});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000));
  station->Playlist().AddFile(file);
  // The preview plays the selected row, so the selection has to come before the action.
  station->Playlist().Table().SelectOnly(0);
  LocalPlayers& players = station->Players();
  players.UsePlayer.Set(LocalPlayers::kBuiltIn);
  QAction* listen = Find<QAction>("PlayPreview1");
  EXPECT_TRUE(listen->isEnabled());
  listen->trigger();
  EXPECT_TRUE(players.Preview().Player().Running());
  EXPECT_EQ(Find<QLabel>("Panel28")->text(), u"1:05"_s);
  EXPECT_EQ(Find<QProgressBar>("ProgressBar6")->maximum(), 65);
  EXPECT_EQ(Find<QSlider>("TrackBar5")->minimum(), -5000);
  Find<QToolButton>("sSpeedButton17")->click();
  EXPECT_TRUE(players.Preview().Player().Paused());
  Find<QToolButton>("sSpeedButton9")->click();
  EXPECT_FALSE(players.Preview().Player().Running());
  // Stopping clears both the elapsed time and the length, not just the player.
  EXPECT_EQ(Find<QLabel>("Panel27")->text(), u"0:00"_s);
  EXPECT_EQ(Find<QLabel>("Panel28")->text(), u"0:00"_s);
}

TEST_F(ShellTest, PlayerPageAndTheQualityGroup) {
  LocalPlayers& players = station->Players();
  EXPECT_EQ(Find<QSlider>("sTrackBar3")->value(), 100);
  station->Settings().Radio.Port.Set(u"1620"_s);
  Find<QPushButton>("sBitBtn15")->click();
  EXPECT_EQ(players.Media().Url(), u"mms://127.0.0.1:1620"_s);
  Find<QSlider>("sTrackBar3")->setValue(40);
  // One slider move must reach both the player and the stored volume.
  EXPECT_EQ(players.Media().Volume(), 40);
  EXPECT_EQ(players.WmpVolume.Get(), 40);
  Find<QPushButton>("sBitBtn16")->click();
  EXPECT_TRUE(players.Media().Url().isEmpty());
  Find<QPushButton>("sBitBtn20")->click();  // nothing plays: no full screen
  EXPECT_FALSE(players.MediaFullScreen.Get());
  // Full screen leaves only the video in the window, and gives the rest back after.
  window->ShowPage(u"Плеер"_s);
  players.MediaFullScreen.Set(true);
  EXPECT_TRUE(Find<QWidget>("WindowsMediaPlayer1")->isVisible());
  EXPECT_FALSE(Find<QWidget>("Panel17")->isVisible());
  EXPECT_FALSE(Find<QPushButton>("sBitBtn15")->isVisible());
  players.MediaFullScreen.Set(false);
  EXPECT_TRUE(Find<QWidget>("Panel17")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("sBitBtn15")->isVisible());

  Find<QLineEdit>("sEdit10")->setText(u"1.5"_s);
  Find<QPushButton>("Button27")->click();
  // The entry 1.5 ends as a factor of 1, so the fraction does not reach the player.
  EXPECT_EQ(players.Monitor().Player().SpeedFactor, 1);
  Find<QLineEdit>("sEdit8")->setText(u"250"_s);
  Find<QPushButton>("Button25")->click();
  EXPECT_EQ(players.Monitor().Player().Playback.latencyMs, 250);
  EXPECT_EQ(Find<QComboBox>("ComboBoxUsePlayer")->currentText(), u"Windows Media Player"_s);

  // "Настройки качества" of the monitor panel opens the sound settings.
  Find<QPushButton>("sButton1")->click();
  auto* pages = Find<QTabWidget>("PageControl2");
  EXPECT_EQ(pages->tabText(pages->currentIndex()), u"Настройки"_s);
  // The button is visible just if its settings page is the current one too, so this checks the
  // inner page after the outer tab.
  EXPECT_TRUE(Find<QPushButton>("Button27")->isVisible());
}

}  // namespace
}  // namespace tw::test
