// Writes a PNG of every page of the window, every settings page and each skin, on a demo
// station, so the whole window can be reviewed without clicking through it.
// Usage (scripts/screenshots does this): QT_QPA_PLATFORM=offscreen tw_screenshots DIR
//   [--size WIDTHxHEIGHT] [--icon-theme NAME] [--skin office2010|ios4|web|off]
// --size takes every picture at that window size (a maximised window on a wide screen, say);
// --icon-theme sets the desktop's icon theme ("hicolor" stands for a desktop without one);
// --skin takes every page in that skin (the default one otherwise).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QIcon>
#include <QStackedWidget>
#include <QTabWidget>
#include <clocale>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "chat/ListenerList.h"
#include "chat/ListenerServers.h"
#include "platform/text/Cp1251.h"
#include "platform/text/AtomicFile.h"
#include "shell/FileBrowserPage.h"
#include "shell/MainWindow.h"
#include "shell/QtTranslation.h"
#include "shell/ShellPrompt.h"
#include "shell/Skins.h"
#include "station/DemoContent.h"
#include "station/Station.h"
#include "stats/AudienceCounts.h"
#include "stats/Clock.h"
#include "stats/StatsRecorder.h"

namespace {

using namespace Qt::StringLiterals;

// Lets the window lay out, paint and follow the demo broadcast for a moment.
void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

constexpr int kPictureListeners = 300;
constexpr QSize kLaptopScreen(1366, 768);

int FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

bool Save(QWidget& window, const QString& dir, const QString& name) {
  Settle(150);
  const QString path = dir + u'/' + name + u".png"_s;
  if (!window.grab().save(path)) {
    QTextStream(stderr) << "cannot write " << path << Qt::endl;
    return false;
  }
  QTextStream(stdout) << path << Qt::endl;
  return true;
}

// A day of listeners coming and going and a track every five minutes in the station's history,
// so the statistics page has a chart and tracks to show.
void FillHistory(const QString& folder) {
  struct Stepping : tw::Clock {
    QDateTime Now() const override { return now; }
    QDateTime now = QDateTime::currentDateTime().addDays(-1);
  } clock;
  struct Wave : tw::AudienceCounts {
    tw::ListenerSample Counts() const override { return counts; }
    tw::ListenerSample counts;
  } audience;
  tw::StatsRecorder history(clock, folder, audience);
  for (int minute = 0; minute < 24 * 60; ++minute) {
    const int hour = (minute / 60 + clock.now.time().hour()) % 24;
    const int evening = hour >= 18 ? 24 - hour : hour / 2;
    audience.counts = {0, 2 + evening + minute % 3, 1 + (minute / 7) % 3, 3 + evening / 2, 2};
    if (minute % 5 == 0) {
      history.TrackStarted(u"Демо - Тон %1"_s.arg(minute / 5 % 12 + 1),
                           u"/demo/tone-%1.mp3"_s.arg(minute / 5 % 12 + 1));
    }
    history.Sample();
    clock.now = clock.now.addSecs(60);
  }
  history.AirEnded();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // for the embedded player, as main() sets it
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2 || args.size() % 2 != 0) {
    QTextStream(stderr) << "usage: tw_screenshots DIR [--size WxH] [--icon-theme NAME] [--skin NAME]"
                        << Qt::endl;
    return 2;
  }
  const QString out = QDir(args[1]).absolutePath();
  QSize size;
  QString skinName;
  for (int i = 2; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--size"_s) {
      const QStringList parts = args[i + 1].split(u'x');
      size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    } else if (args[i] == u"--skin"_s) {
      skinName = args[i + 1];
    } else if (args[i] == u"--icon-theme"_s) {
      QIcon::setThemeName(args[i + 1]);
    }
  }
  QDir().mkpath(out);
  tw::InstallQtTranslation(app);

  // A demo station on ports of its own, so it never meets a running station.
  QTemporaryDir home;
  tw::StationOptions options;
  options.folder = home.path();
  options.keyFolder = home.path() + u"/keys"_s;
  options.demo = true;
  options.chatPort = FreePort();
  options.servicePort = FreePort();
  tw::AtomicFile::Write(home.path() + u"/options.ini"_s,
                        tw::Cp1251::Encode(u"[Radio]\r\nPort=%1\r\n"_s.arg(FreePort())));
  FillHistory(options.folder);
  if (!tw::DemoContent::Fill(options.folder)) {
    QTextStream(stderr) << "cannot fill the demo station" << Qt::endl;
    return 1;
  }
  tw::ShellPrompt prompt;
  tw::Station station(options, prompt);
  tw::MainWindow window(station);
  prompt.SetParent(&window);
  station.Start();
  // Through the view page's own switches, so its pictures show the skin they are taken in.
  auto* skinList = window.findChild<QComboBox*>(u"sComboBox4"_s);
  auto* skinnedSwitch = window.findChild<QCheckBox*>(u"CheckBox83"_s);
  if (skinList == nullptr || skinnedSwitch == nullptr) {
    QTextStream(stderr) << "no skin switches on the view page" << Qt::endl;
    return 1;
  }
  const std::pair<int, const char16_t*> skins[] = {{tw::Skins::kOffice2010, u"office2010"},
                                                   {tw::Skins::kIos4, u"ios4"},
                                                   {tw::Skins::kWeb, u"web"}};
  for (const auto& [skin, name] : skins) {
    if (skinName == QString::fromUtf16(name)) {
      skinList->setCurrentIndex(skin);
    }
  }
  skinnedSwitch->setChecked(skinName != u"off"_s);
  window.show();
  if (size.isValid()) {
    window.resize(size);
  }
  QTextStream(stdout) << "icon theme: " << QIcon::themeName() << Qt::endl;
  Settle(2500);  // the first track is on air

  bool ok = true;
  auto* pages = window.findChild<QTabWidget*>(u"PageControl2"_s);
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    ok = Save(window, out, u"page-%1-%2"_s.arg(i + 1).arg(pages->widget(i)->objectName())) && ok;
  }
  pages->setCurrentWidget(window.findChild<QWidget*>(u"PageSettings"_s));
  auto* tree = window.findChild<QTreeWidget*>(u"SettingsTree"_s);
  auto* settingsPages = window.findChild<QStackedWidget*>(u"SettingsPages"_s);
  int n = 0;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    tree->setCurrentItem(*it);
    QWidget* shown = settingsPages->currentWidget();
    QString name = shown->objectName();  // the page's name, inside its scroll area
    for (QWidget* w : shown->findChildren<QWidget*>()) {
      if (w->objectName().startsWith(u"Settings"_s)) {
        name = w->objectName();
        break;
      }
    }
    ok = Save(window, out, u"settings-%1-%2"_s.arg(++n, 2, 10, QChar(u'0')).arg(name)) && ok;
    // A page longer than the window, whole, as if it did not scroll.
    auto* scroll = qobject_cast<QScrollArea*>(shown);
    if (scroll != nullptr && scroll->widget()->height() > scroll->viewport()->height()) {
      ok = Save(*scroll->widget(), out,
                u"settings-%1-%2-whole"_s.arg(n, 2, 10, QChar(u'0')).arg(name)) &&
           ok;
    }
  }
  // The broadcast page's two file pages.
  pages->setCurrentIndex(0);
  if (auto* browser = window.findChild<tw::FileBrowserPage*>()) {
    browser->ShowFolder(home.path() + u"/demo"_s);
  }
  if (auto* inner = window.findChild<QTabWidget*>(u"PageControlBroadcast"_s)) {
    for (int i = 1; i < inner->count(); ++i) {
      inner->setCurrentIndex(i);
      ok = Save(window, out, u"page-1-%1-%2"_s.arg(i + 1).arg(inner->widget(i)->objectName())) &&
           ok;
    }
    inner->setCurrentIndex(0);
  }
  // The listener page with a few hundred players.
  for (int i = 0; i < kPictureListeners; ++i) {
    tw::ListenerConnection row;
    row.Nick = u"Слушатель-%1"_s.arg(i + 1, 3, 10, QChar(u'0'));
    row.Version = u"0.6"_s;
    row.Address = u"10.0.%1.%2"_s.arg(i / 250).arg(i % 250 + 1);
    row.Colour = u"63FF00"_s;
    station.Listeners().List().Append(row);
  }
  emit station.ShowPage(u"Слушатели"_s);
  emit station.ShowPage(u"Чат"_s);
  ok = Save(window, out, u"listeners-%1"_s.arg(kPictureListeners)) && ok;
  // The whole window at the size of a small laptop's screen.
  pages->setCurrentIndex(0);
  const QSize first = window.size();
  window.resize(kLaptopScreen);
  ok = Save(window, out, u"main-1366x768"_s) && ok;
  window.resize(first);

  for (const auto& [skin, name] : skins) {
    skinList->setCurrentIndex(skin);
    ok = Save(window, out, u"skin-"_s + QString::fromUtf16(name)) && ok;
  }
  skinnedSwitch->setChecked(false);
  ok = Save(window, out, u"skin-off"_s) && ok;
  skinnedSwitch->setChecked(true);
  skinList->setCurrentIndex(tw::Skins::kDefaultSkin);

  window.close();
  station.Close();
  station.Destroy();
  return ok ? 0 : 1;
}
