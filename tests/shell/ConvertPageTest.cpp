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
  QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                  u"sine=frequency=440:duration=300"_s, u"-y"_s, source});
  Find<QLineEdit>("sFilenameEdit1")->setText(source);
  folder->setText(dir.path());
  start->click();
  EXPECT_FALSE(start->isEnabled());
  EXPECT_TRUE(cancel->isEnabled());
  cancel->click();
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_EQ(Find<QLabel>("sLabel9")->text(), u"Остановлено"_s);
  EXPECT_EQ(Find<QProgressBar>("sGauge1")->value(), 0);
}

TEST_F(ConvertPageTest, PlaylistEntryFillsTheSourceAndShowsThePage) {
  PlaylistEntry e;
  e.Title = u"Песня"_s;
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

}  // namespace
}  // namespace tw
