/*
 * Builds the main window as one column of panels around the tabbed pages and joins the parts by
 * signals. The constructor makes the dialogs and menus first, then the pages, and then the
 * connections, because the later steps use pointers that the earlier ones set. Pages are asked for
 * by their visible caption, not by an index, so the tab texts here double as keys. Dropped files
 * go on to the station's playlist, and closing the window closes the station once.
 */
#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include "chat/ListenerServers.h"
#include "convert/Mp3Converter.h"
#include "shell/AboutDialog.h"
#include "shell/Binding.h"
#include "shell/BroadcastPage.h"
#include "shell/ConvertPage.h"
#include "shell/InfoPage.h"
#include "shell/ListenersChatPage.h"
#include "shell/MainMenu.h"
#include "shell/MainPanel.h"
#include "shell/NewsPage.h"
#include "shell/NowPlayingPanel.h"
#include "shell/PlaceholderPage.h"
#include "shell/PlaylistPage.h"
#include "shell/PollsPage.h"
#include "shell/RadioCommands.h"
#include "shell/RemoteControlMenu.h"
#include "shell/ReportPage.h"
#include "shell/SettingsPage.h"
#include "shell/ShellTexts.h"
#include "shell/StationStatusBar.h"
#include "shell/StatusStrip.h"
#include "shell/Tray.h"
#include "shell/settings/ViewSettingsPage.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A page caption matches itself and itself followed by a count: "Радио" finds "Радио (0)".
bool CaptionMatches(const QString& tabText, const QString& caption) {
  // The space and the bracket belong to the match, so "Радио" finds "Радио (3)" but not a longer
  // word such as "Радиостанция".
  return tabText == caption || tabText.startsWith(caption + u" ("_s);
}

}  // namespace

MainWindow::MainWindow(Station& station, QWidget* parent) : QMainWindow(parent), station_(station) {
  setObjectName(u"TForm1"_s);
  setAcceptDrops(true);
  setWindowTitle(QString::fromUtf16(kMainCaption));
  resize(kWidth, kHeight);
  // With no screen the window keeps its default place. On a free area of 1920 by 1040 at 0, 0 the
  // corner comes to 442, 160.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  about_ = new AboutDialog(station.Installation(), this);
  tray_ = new Tray(this);
  auto* menu = new MainMenu(station.Installation(), station.Listeners().Options, this);
  // Added to the window as well, so that a shortcut set on this action can work while the menu is
  // closed.
  addAction(menu->HelpAction());

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* mainPanel = new MainPanel(station, menu, central);
  column->addWidget(mainPanel);
  column->addWidget(new NowPlayingPanel(station, central));
  // Sets pages_, settings_, broadcast_ and listeners_, which are null before it, so the attach
  // calls below must stay after it. The stretch of 1 gives the pages the spare height.
  column->addWidget(BuildPages(), 1);
  listeners_->AttachToMainMenu(menu);
  AttachRemoteControlMenu(menu, station.Remote());
  auto* strip = new StatusStrip(station, central);
  column->addWidget(strip);
  setCentralWidget(central);
  auto* statusBar = new StationStatusBar(station, this);
  setStatusBar(statusBar);
  // The view settings get widgets that belong to other parts, so the panel, the strip, the status
  // bar and the playlist must all exist by now.
  settings_->View()->Attach(strip->DateLabel(), mainPanel, statusBar, strip,
                            broadcast_->Playlist()->ProgressPanel());

  connect(menu, &MainMenu::AboutRequested, this, &MainWindow::ShowAbout);
  connect(tray_, &Tray::AboutRequested, this, &MainWindow::ShowAbout);
  connect(menu, &MainMenu::TrayRequested, this, &MainWindow::HideToTray);
  connect(mainPanel, &MainPanel::TrayRequested, this, &MainWindow::HideToTray);
  // An exit entry asks the station, and the window closes when the station answers with
  // ExitRequested. The title bar's close button goes straight to closeEvent.
  connect(menu, &MainMenu::ExitRequested, &station, &Station::RequestExit);
  connect(tray_, &Tray::ExitRequested, &station, &Station::RequestExit);
  connect(&station, &Station::ExitRequested, this, &QWidget::close);
  connect(&station, &Station::ShowPage, this, &MainWindow::ShowPage);
  new RadioCommands(this, station);  // after every part that holds a broadcast control
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::BuildPages() {
  pages_ = new QTabWidget(this);
  pages_->setObjectName(u"PageControl2"_s);
  pages_->tabBar()->setExpanding(false);
  pages_->setUsesScrollButtons(false);  // tabs on several lines where the style allows
  settings_ = new SettingsPage(station_);
  settings_->setObjectName(u"PageSettings"_s);
  broadcast_ = new BroadcastPage(station_);
  auto* broadcast = broadcast_;
  broadcast->setObjectName(u"PageBroadcast"_s);
  listeners_ = new ListenersChatPage(station_);
  auto* report = new ReportPage(station_);
  report->setObjectName(u"PageReport"_s);
  auto* info = new InfoPage(station_);
  info->setObjectName(u"PageInfo"_s);

  // The pages are made without a parent; addTab hands each one to the tab widget, which owns it
  // from then on.
  pages_->addTab(broadcast, u"Содержимое трансляции"_s);
  pages_->addTab(listeners_, u"Слушатели (0)"_s);
  pages_->addTab(new PlaceholderPage(u"PagePlayer"_s), u"Плеер"_s);
  pages_->addTab(new NewsPage(station_.News()), u"Новости"_s);
  pages_->addTab(new PollsPage(station_.Poll()), u"Опросы"_s);
  pages_->addTab(settings_, u"Настройки"_s);
  pages_->addTab(new ConvertPage(station_.Converter()), u"Конвертирование"_s);
  // The caption must stay equal to the text of the converter's tab, or the request finds no page.
  connect(&station_.Converter(), &Mp3Converter::PageRequested, this,
          [this] { ShowPage(u"Конвертирование"_s); });
  pages_->addTab(report, u"Отчет"_s);
  pages_->addTab(info, u"Информация"_s);
  // Taken once and captured by value, here 1. A tab inserted before this one or moved at run time
  // would make the caption land on the wrong tab.
  const int listenersTab = pages_->indexOf(listeners_);
  Follow<QString>(
      pages_, station_.Listeners().PageCaption,
      [this, listenersTab](const QString& caption) { pages_->setTabText(listenersTab, caption); });
  return pages_;
}

// The search goes to any depth, so tab sets inside the pages are switched too, each to its first
// match. A match in an inner set does not raise the outer page that holds it, and an unknown
// caption leaves these sets as they are.
void MainWindow::ShowPage(const QString& caption) {
  // Each page set brings its own page of that caption forward; the others keep theirs.
  for (QTabWidget* set : findChildren<QTabWidget*>()) {
    for (int i = 0; i < set->count(); ++i) {
      if (CaptionMatches(set->tabText(i), caption)) {
        set->setCurrentIndex(i);
        break;
      }
    }
  }
  settings_->ShowPage(caption);
}

void MainWindow::HideToTray() {
  tray_->HideToTray();
}

void MainWindow::ShowAbout() {
  about_->ShowCentred();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Links that are not local files are accepted by the drag but dropped from the list here.
    if (url.isLocalFile()) {
      files.append(url.toLocalFile());
    }
  }
  station_.Playlist().DropFiles(files);
  event->acceptProposedAction();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    // Set before the call, so a close event that arrives during Close, or after the window was
    // closed once, does not close the station again.
    closed_ = true;
    station_.Close();
  }
  QMainWindow::closeEvent(event);
}

}  // namespace tw
