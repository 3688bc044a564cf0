/*
 * Runs live shows through the whole main window: a presenter's HTTP upload reaches a playing
 * radio, the strip offers the operator its buttons, and the settings page edits the account and
 * recording options. The first test needs the radio playing before the upload, and the presenter's
 * entry stored before that. The second follows each edit from control to setting to the file
 * written when the station is destroyed. The fixture owns both window and station, and the window
 * has to go first because it works on the station.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "broadcast/Broadcast.h"
#include "broadcast/RadioControl.h"
#include "live/LiveInput.h"
#include "platform/audio/NullCapture.h"
#include "report/EventReport.h"
#include "shell/ShellFixture.h"
#include "support/EngineTestSupport.h"
#include "support/HttpGrab.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

// A station on free ports whose radio can run, its window shown, and a presenter's account.
class LiveShellTest : public ::testing::Test {
 protected:
  // Chat and service ports are given as 0, while the radio's port is a setting and gets a concrete
  // free number. The window exists before Start, so it is there for what start-up changes. The
  // capture factory is replaced before any radio starts, so the test does not depend on a sound
  // input of the machine.
  void SetUp() override {
    StationOptions options;
    options.folder = dir.path();
    options.keyFolder = dir.path() + u"/keys"_s;
    options.chatPort = 0;
    options.servicePort = 0;
    station = std::make_unique<Station>(options, prompt);
    window = std::make_unique<MainWindow>(*station);
    station->Start();
    station->Settings().Radio.Port.Set(QString::number(FreePort()));
    station->Settings().Radio.PlayOnStart.Set(false);
    station->Radio().Stream().SetCaptureFactory(
        [](const BroadcastSettings&) { return std::make_unique<NullCapture>(); });
    window->show();
  }
  // The window holds a reference to the station and is released first. The settings test has
  // already closed and destroyed the station when this runs, so Close and Destroy must both bear a
  // second call. A test must not reset the station pointer itself, as it is dereferenced here.
  void TearDown() override {
    window.reset();
    station->Close();
    station->Destroy();
    station.reset();
  }
  // A missing control is recorded as a failure but null is still returned, because a fatal
  // assertion cannot be used in a function that returns a value. Callers therefore assert on the
  // pointers before using them.
  template <typename T>
  T* Find(const char* name) const {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The playlist needs a file before the radio starts. A fatal assertion in here leaves only this
  // helper, and the calling test goes on.
  void StartRadio() {
    station->Playlist().AddFile(MakeTone(dir.path(), u"list.mp3"_s, 440, 30));
    station->Radio().StartRadio();
    ASSERT_TRUE(WaitUntil([&] { return station->Radio().Playing(); }, 20000));
  }
  quint16 Port() const { return quint16(station->Radio().StreamPort()); }
  // Only the end of a line is compared, so whatever the report puts in front of the text does not
  // matter.
  bool HasLine(const QString& line) const {
    for (const QString& l : station->Report().Lines()) {
      if (l.endsWith(line)) {
        return true;
      }
    }
    return false;
  }

  QTemporaryDir dir;
  RecordingPrompt prompt;
  std::unique_ptr<Station> station;
  std::unique_ptr<MainWindow> window;
};

// The main panel's strip follows the show: hidden with no one there; a presenter who waits is
// named with "Принять"; once taken on air, who it is, for how long and how loud, with
// "Завершить прямой эфир", which hands the air back and hides the strip again.
TEST_F(LiveShellTest, TheStripShowsTheShowAndItsButtonsTakeAndEndIt) {
  LiveSettings& live = station->Live().Settings;
  live.Enabled.Set(true);
  // With this off a presenter waits to be accepted. The waiting state checked below would not come
  // about if the air were taken at once.
  live.TakeAir.Set(false);
  live.Presenters.Set({{u"anna"_s, u"secret"_s}});
  auto* strip = Find<QWidget>("LiveStrip");
  auto* who = Find<QLabel>("LiveWho");
  auto* meter = Find<QProgressBar>("LiveLevel");
  auto* accept = Find<QPushButton>("LiveAccept");
  auto* end = Find<QPushButton>("LiveEnd");
  ASSERT_TRUE(strip && who && meter && accept && end);
  // A widget counts as visible only when all its ancestors are too, so the later checks also rely
  // on the window having been shown.
  EXPECT_FALSE(strip->isVisible());
  StartRadio();

  const QString tone = MakeTone(dir.path(), u"live.mp3"_s, 1000, 30, 44100, 2,
                                {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s});
  // The name and password match the entry stored above. The sound follows the blank line directly
  // with no length given, and the tone is encoded as MP3 to agree with the declared content type.
  HttpGrab source(Port(), "PUT /live HTTP/1.1\r\nAuthorization: Basic " +
                              QByteArray("anna:secret").toBase64() +
                              "\r\nContent-Type: audio/mpeg\r\n\r\n" + ReadBytes(tone));
  ASSERT_TRUE(WaitUntil([&] { return strip->isVisible(); }, 10000));
  EXPECT_EQ(who->text(), u"Ждет эфира: anna"_s);
  EXPECT_TRUE(accept->isVisible());
  EXPECT_TRUE(end->isVisible());
  EXPECT_FALSE(meter->isVisible());

  // The click does its work before it returns: the name, the label at 0:00 and the buttons are
  // checked without waiting. Only the meter and the clock need time to pass.
  accept->click();
  EXPECT_EQ(station->Live().LiveName.Get(), u"anna"_s);
  EXPECT_EQ(who->text(), u"В эфире: anna, 0:00"_s);
  EXPECT_FALSE(accept->isVisible());
  EXPECT_TRUE(meter->isVisible());
  // The tone at -18 dBFS moves the meter; the clock counts the show.
  EXPECT_TRUE(WaitUntil([&] { return meter->value() > 0; }, 5000));
  // The text matches only while the clock reads 0:01, so nothing slow may be put between the click
  // and this wait.
  EXPECT_TRUE(WaitUntil([&] { return who->text() == u"В эфире: anna, 0:01"_s; }, 5000))
      << who->text().toStdString();

  end->click();
  // The name and the strip change within the click, but the report of the disconnection comes
  // later and is waited for.
  EXPECT_TRUE(station->Live().LiveName.Get().isEmpty());
  EXPECT_FALSE(strip->isVisible());
  EXPECT_TRUE(WaitUntil([&] { return HasLine(u"Прямой эфир: anna отключен"_s); }, 10000));
  // Ending the show must not stop the station itself.
  EXPECT_TRUE(station->Radio().Playing());
}

// The page edits the [Live] keys: each control its own key, the presenters' table its rows,
// and what reaches options.ini keeps the passwords protected.
TEST_F(LiveShellTest, ThePageEditsTheLiveKeysAndStoresPasswordsProtected) {
  LiveSettings& live = station->Live().Settings;
  auto* enabled = Find<QCheckBox>("LiveEnabled");
  auto* mount = Find<QLineEdit>("LiveMount");
  auto* takeAir = Find<QCheckBox>("LiveTakeAir");
  auto* record = Find<QCheckBox>("LiveRecord");
  auto* shows = Find<QRadioButton>("LiveRecordShows");
  auto* all = Find<QRadioButton>("LiveRecordAll");
  auto* folder = Find<QLineEdit>("LiveRecordFolder");
  auto* table = Find<QTableWidget>("LivePresenters");
  auto* add = Find<QPushButton>("LiveAddPresenter");
  auto* remove = Find<QPushButton>("LiveRemovePresenter");
  ASSERT_TRUE(enabled && mount && takeAir && record && shows && all && folder && table && add &&
              remove);
  // The defaults as the page shows them.
  EXPECT_FALSE(enabled->isChecked());
  EXPECT_EQ(mount->text(), u"live"_s);
  EXPECT_TRUE(takeAir->isChecked());
  EXPECT_FALSE(record->isChecked());
  EXPECT_TRUE(all->isChecked());
  EXPECT_EQ(table->rowCount(), 0);

  // There is no apply step: each setting is expected to hold its new value as soon as its control
  // changes.
  enabled->setChecked(true);
  mount->setText(u"show"_s);
  takeAir->setChecked(false);
  record->setChecked(true);
  shows->setChecked(true);
  folder->setText(dir.path() + u"/shows"_s);
  EXPECT_TRUE(live.Enabled.Get());
  EXPECT_EQ(live.Mount.Get(), u"show"_s);
  EXPECT_FALSE(live.TakeAir.Get());
  EXPECT_TRUE(live.Record.Get());
  // The pair of radio buttons is stored as one word, "live" for shows only and "all" for
  // everything.
  EXPECT_EQ(live.RecordWhat.Get(), u"live"_s);
  EXPECT_EQ(live.RecordFolder.Get(), dir.path() + u"/shows"_s);

  // Each click must create a row with items in both columns, since the items are dereferenced
  // right after.
  add->click();
  add->click();
  table->item(0, 0)->setText(u"anna"_s);
  table->item(0, 1)->setText(u"secret"_s);
  table->item(1, 0)->setText(u"boris"_s);
  table->item(1, 1)->setText(u"other"_s);
  EXPECT_EQ(live.Presenters.Get(),
            (std::vector<LivePresenter>{{u"anna"_s, u"secret"_s}, {u"boris"_s, u"other"_s}}));
  // Removal acts on the current row. Taking out row 0 moves boris from row 1 to row 0, which the
  // password check below relies on.
  table->setCurrentCell(0, 0);
  remove->click();
  EXPECT_EQ(live.Presenters.Get(), (std::vector<LivePresenter>{{u"boris"_s, u"other"_s}}));
  // The password column shows no password.
  auto* masked = dynamic_cast<QStyledItemDelegate*>(table->itemDelegateForColumn(1));
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(masked->displayText(table->item(0, 1)->text(), QLocale()), u"*****"_s);

  // A change made elsewhere (a loaded file) shows on the page.
  live.RecordWhat.Set(u"all"_s);
  EXPECT_TRUE(all->isChecked());
  live.Mount.Set(u"live2"_s);
  EXPECT_EQ(mount->text(), u"live2"_s);

  // The window is released before the station here as well, as in TearDown.
  window.reset();
  station->Close();
  station->Destroy();  // where the settings are written
  const QByteArray ini = ReadBytes(dir.path() + u"/options.ini"_s);
  // These are the last values set, so the mount is live2 and not show. Numbering starts at 1 and
  // follows the remaining rows: boris was added second but is Presenter1 once anna is removed.
  for (const char* key : {"Enabled=1", "Mount=live2", "TakeAir=0", "Presenters=1",
                          "Presenter1=boris", "Password1=tw1:", "Record=1", "RecordWhat=all"}) {
    EXPECT_TRUE(ini.contains(key)) << key << "\n" << ini.toStdString();
  }
  // The search covers the whole file, so neither password may appear there as part of another key
  // or value.
  EXPECT_FALSE(ini.contains("other")) << ini.toStdString();
  EXPECT_FALSE(ini.contains("secret")) << ini.toStdString();
}

}  // namespace
}  // namespace tw::test
