/*
 * Follows the MP3 conversion page from its first state to a finished file, working its widgets by
 * object name and reading back the station's converter and playlist. A playlist row reaches the
 * page through the context menu action N68, the start button begins the run, and the gauge and
 * status label report on it. Tests that really convert first have ffmpeg synthesise a sine tone,
 * so that program must be on the PATH.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "convert/Mp3Converter.h"
#include "playlist/Playlist.h"
#include "shell/PlaylistPage.h"
#include "shell/ShellFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

using ConvertPageTest = test::ShellTest;

TEST_F(ConvertPageTest, ControlsStartWithTheirCaptionsAndDefaults) {
  EXPECT_EQ(Find<QLabel>("sLabelFX1")->text(), u"Конвертирование файлов в MP3"_s);
  EXPECT_TRUE(Find<QLineEdit>("sFilenameEdit1")->text().isEmpty());
  EXPECT_EQ(Find<QLineEdit>("sDirectoryEdit2")->text(), Mp3Converter::DefaultOutputFolder());
  auto* bitrate = Find<QComboBox>("sComboBox1");
  QStringList entries;
  for (int i = 0; i < bitrate->count(); ++i) {
    entries.append(bitrate->itemText(i));
  }
  // The order counts as well as the values: the list rises, and the default below is its last and
  // highest entry.
  EXPECT_EQ(entries, (QStringList{u"32"_s, u"40"_s, u"56"_s, u"64"_s, u"80"_s, u"96"_s, u"112"_s,
                                  u"128"_s, u"160"_s, u"192"_s, u"224"_s, u"256"_s, u"320"_s}));
  EXPECT_EQ(bitrate->currentText(), u"320"_s);
  EXPECT_FALSE(Find<QCheckBox>("sCheckBox8")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("sCheckBox1")->isChecked());
  EXPECT_EQ(Find<QComboBox>("sComboBox2")->currentText(), u"Прослушать в станции"_s);
  EXPECT_EQ(Find<QComboBox>("sComboBox2")->count(), 3);
  EXPECT_TRUE(Find<QCheckBox>("sCheckBox2")->isChecked());
  EXPECT_EQ(Find<QProgressBar>("sGauge1")->value(), 0);
  EXPECT_EQ(Find<QProgressBar>("sGauge1")->text(), u"0%"_s);
  EXPECT_EQ(Find<QLabel>("sLabel9")->text(), u"Не начато"_s);
}

TEST_F(ConvertPageTest, SwitchesEnableTheirFieldsAndTheButtonsFollowTheRun) {
  auto* useSource = Find<QCheckBox>("sCheckBox8");
  auto* folder = Find<QLineEdit>("sDirectoryEdit2");
  auto* afterOn = Find<QCheckBox>("sCheckBox1");
  auto* after = Find<QComboBox>("sComboBox2");
  EXPECT_TRUE(folder->isEnabled());
  useSource->setChecked(true);
  // This switch works in reverse: turning it on disables the folder field and its button, whereas
  // the next one enables its list when on.
  EXPECT_FALSE(folder->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("sDirectoryButton2")->isEnabled());
  useSource->setChecked(false);
  EXPECT_TRUE(folder->isEnabled());
  afterOn->setChecked(false);
  EXPECT_FALSE(after->isEnabled());
  afterOn->setChecked(true);
  EXPECT_TRUE(after->isEnabled());

  auto* start = Find<QPushButton>("sBitBtn5");
  auto* cancel = Find<QPushButton>("sBitBtn13");
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(cancel->isEnabled());
  const QString source = dir.path() + u"/long.wav"_s;
  // Five minutes of sound keep the conversion busy until cancel is clicked; a short file might be
  // finished by then.
  QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                  u"sine=frequency=440:duration=300"_s, u"-y"_s, source});
  Find<QLineEdit>("sFilenameEdit1")->setText(source);
  folder->setText(dir.path());
  start->click();
  // click() returns while the conversion is still going, so the buttons can be checked in their
  // running state.
  EXPECT_FALSE(start->isEnabled());
  EXPECT_TRUE(cancel->isEnabled());
  cancel->click();
  // Cancelling takes effect within the click, so nothing is waited for, and the gauge goes back to
  // 0.
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_EQ(Find<QLabel>("sLabel9")->text(), u"Остановлено"_s);
  EXPECT_EQ(Find<QProgressBar>("sGauge1")->value(), 0);
}

TEST_F(ConvertPageTest, PlaylistEntryFillsTheSourceAndShowsThePage) {
  PlaylistEntry e;
  e.Title = u"Песня"_s;
  // This file need not exist, because the action only fills in the source and brings the page to
  // the front; no run starts.
  e.Path = u"/music/Song.FLAC"_s;
  station->Playlist().Table().Append(e);
  QAction* convert =
      window->findChild<PlaylistPage*>()->ContextMenu()->findChild<QAction*>(u"N68"_s);
  ASSERT_NE(convert, nullptr);
  convert->trigger();  // no row selected: nothing
  EXPECT_TRUE(Find<QLineEdit>("sFilenameEdit1")->text().isEmpty());
  station->Playlist().Table().SelectOnly(0);
  convert->trigger();
  EXPECT_EQ(Find<QLineEdit>("sFilenameEdit1")->text(), u"/music/Song.FLAC"_s);
  EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentWidget(), Find<QWidget>("PageConvert"));
  EXPECT_FALSE(station->Converter().Running.Get());
}

// The operator's road: a FLAC row of the playlist, "Конвертировать...", "Конвертировать"; the
// gauge runs to "Готово", the preview plays the MP3, then it is the playlist's last row.
TEST_F(ConvertPageTest, APlaylistFlacBecomesAnMp3ThatIsPreviewedAndAdded) {
  const QString flac = dir.path() + u"/Song.flac"_s;
  QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                  u"sine=frequency=440:duration=3"_s, u"-y"_s, flac});
  PlaylistEntry e;
  e.Title = u"Песня"_s;
  e.Path = flac;
  station->Playlist().Table().Append(e);
  station->Playlist().Table().SelectOnly(0);
  QStringList previewed;
  // -1 tells a preview that was never called from one called with an empty playlist.
  int rowsAtPreview = -1;
  // Replaces the playback, so no sound is made, and notes how many rows the playlist had at that
  // moment.
  station->Converter().AfterActions.playPreview = [&](const QString& path) {
    previewed.append(path);
    rowsAtPreview = station->Playlist().Table().Count();
  };
  std::vector<int> gauge;
  QObject::connect(Find<QProgressBar>("sGauge1"), &QProgressBar::valueChanged,
                   [&](int value) { gauge.push_back(value); });

  window->findChild<PlaylistPage*>()->ContextMenu()->findChild<QAction*>(u"N68"_s)->trigger();
  // The output goes beside the source instead of into the default folder. It has to be set before
  // the start button is clicked.
  Find<QLineEdit>("sDirectoryEdit2")->setText(dir.path());
  Find<QPushButton>("sBitBtn5")->click();
  // The wait is raised to 60000 because a real encoder runs here, and the label changes only as
  // its events are handled.
  ASSERT_TRUE(
      test::WaitUntil([&] { return Find<QLabel>("sLabel9")->text() == u"Готово"_s; }, 60000));
  const QString mp3 = dir.path() + u"/Song.mp3"_s;
  EXPECT_EQ(previewed, QStringList{mp3});
  // One row during the preview and two afterwards: the MP3 is played first and added second.
  EXPECT_EQ(rowsAtPreview, 1);
  ASSERT_EQ(station->Playlist().Table().Count(), 2);
  EXPECT_EQ(station->Playlist().Table().Row(1).Path, mp3);
  ASSERT_FALSE(gauge.empty());
  // Only the last value is pinned, since the steps in between depend on how the encoder reports
  // its progress.
  EXPECT_EQ(gauge.back(), 100);
  EXPECT_TRUE(Find<QPushButton>("sBitBtn5")->isEnabled());
}

}  // namespace
}  // namespace tw
