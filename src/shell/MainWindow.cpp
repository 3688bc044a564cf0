/*
 * Builds the station's top window as one column of panels with the tab pages in the middle, then
 * joins menus, tray, buttons and station by signals. The constructor depends on its order:
 * BuildPages sets the page pointers that the menu, the view settings and the command table read
 * further down. Controls that run the same command are collected from their different regions into
 * one table, which the four command objects receive. After that the window mostly forwards: page
 * requests go to the tab sets, dropped files to the playlist, and the first close to the station.
 */
#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "chat/ListenerServers.h"
#include "convert/Mp3Converter.h"
#include "platform/system/LocalPath.h"
#include "shell/AboutDialog.h"
#include "shell/Binding.h"
#include "shell/BroadcastPage.h"
#include "shell/CommandControls.h"
#include "shell/CommandIcons.h"
#include "shell/ConvertPage.h"
#include "shell/InfoPage.h"
#include "shell/ListenersChatPage.h"
#include "shell/LiveStrip.h"
#include "shell/MainMenu.h"
#include "shell/MainPanel.h"
#include "shell/MonitorPanel.h"
#include "shell/NewsPage.h"
#include "shell/NowPlayingPanel.h"
#include "shell/PlayerCommands.h"
#include "shell/PlayerPage.h"
#include "shell/PlaylistPage.h"
#include "shell/PollsPage.h"
#include "shell/PreviewPanel.h"
#include "shell/PublicationCommands.h"
#include "shell/RadioCommands.h"
#include "shell/RemoteControlMenu.h"
#include "shell/ReportPage.h"
#include "shell/ScreenFit.h"
#include "shell/SettingsPage.h"
#include "shell/ShellTexts.h"
#include "shell/Skins.h"
#include "shell/StationStatusBar.h"
#include "shell/StatsPage.h"
#include "shell/StatusStrip.h"
#include "shell/Tray.h"
#include "shell/WheelGuard.h"
#include "shell/WindowCommands.h"
#include "shell/WrappingTabWidget.h"
#include "shell/settings/ViewSettingsPage.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A page caption matches itself and itself followed by a count: "Радио" finds "Радио (0)".
constexpr int kTabIconSize = 14;
// Tab fonts at or below this size are left as they are: 9 points become 8, while 7 stay 7.
constexpr qreal kSmallestTabPoints = 7;

// The space and the bracket belong to the prefix, so "Радио" finds "Радио (3)" but not
// "Радиостанция".
bool CaptionMatches(const QString& tabText, const QString& caption) {
  return tabText == caption || tabText.startsWith(caption + u" ("_s);
}

}  // namespace

MainWindow::MainWindow(Station& station, QWidget* parent) : QMainWindow(parent), station_(station) {
  setObjectName(u"TForm1"_s);
  setAcceptDrops(true);
  setWindowTitle(QString::fromUtf16(kMainCaption));
  setWindowIcon(ProgramIcon());
  WheelGuard::Install();
  skins_ = new Skins(this);
  resize(kWidth, kHeight);
  // Without a primary screen the pointer is null; the window then keeps the size set above and its
  // position is left to the window system.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred with its frame, and no larger than the area a desktop panel leaves.
    const QRect available = screen->availableGeometry();
    const QMargins frame = ScreenFit::LikelyFrame(this);
    // setGeometry takes the rectangle without the frame, so the frame is added for centring and
    // removed again afterwards. With margins of 4 at the sides and bottom and 30 on top, 1036 x
    // 719 is centred as 1044 x 753.
    QRect outer = QRect(QPoint(), size()).marginsAdded(frame);
    outer.moveCenter(available.center());
    setGeometry(ScreenFit::Fit(outer.marginsRemoved(frame), frame, available));
  }

  about_ = new AboutDialog(station.Installation(), this);
  tray_ = new Tray(this);
  auto* menu = new MainMenu(station.Installation(), station.Listeners().Options, this);
  // Qt triggers a shortcut through the widgets its action was added to, so the window takes these
  // actions itself and their keys do not depend on the menu being open.
  addActions(menu->KeyedActions());

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* mainPanel = new MainPanel(station, menu, central);
  column->addWidget(mainPanel);
  // A row of its own, seen only while a show is on or waits: in the panel's row it made the
  // window wider than a small screen.
  column->addWidget(new LiveStrip(station.Live(), central));
  column->addWidget(new NowPlayingPanel(station, central));
  // The stretch of 1 gives the spare height to the pages; the other rows have none. This call also
  // sets settings_, broadcast_, listeners_ and info_, which are still null before it and are used
  // from the next line on.
  column->addWidget(BuildPages(), 1);
  listeners_->AttachToMainMenu(menu);
  AttachRemoteControlMenu(menu, station.Remote());
  auto* strip = new StatusStrip(station, central);
  column->addWidget(strip);
  setCentralWidget(central);
  auto* statusBar = new StationStatusBar(station, this);
  setStatusBar(statusBar);
  // The settings page is built inside BuildPages, before the strip and the status bar exist, so it
  // receives these widgets here and not through its constructor.
  ViewSettingsPage::Regions regions;
  regions.skins = skins_;
  regions.pages = pages_;
  regions.dateLabel = strip->DateLabel();
  regions.previewMeter = mainPanel->PreviewMeter();
  regions.monitorPanel = strip->MonitorPanel();
  regions.monitorHide = strip->MonitorHide();
  regions.mainPanel = mainPanel;
  regions.statusBar = statusBar;
  regions.statusStrip = strip;
  regions.progressPanel = broadcast_->Playlist()->ProgressPanel();
  settings_->View()->Attach(regions);

  connect(menu, &MainMenu::AboutRequested, this, &MainWindow::ShowAbout);
  connect(tray_, &Tray::AboutRequested, this, &MainWindow::ShowAbout);
  connect(menu, &MainMenu::TrayRequested, this, &MainWindow::HideToTray);
  connect(mainPanel, &MainPanel::TrayRequested, this, &MainWindow::HideToTray);
  // An exit entry asks the station instead of closing the window. The window closes when the
  // station emits ExitRequested, and closeEvent then runs as it does for the window's own close
  // button.
  connect(menu, &MainMenu::ExitRequested, &station, &Station::RequestExit);
  connect(tray_, &Tray::ExitRequested, &station, &Station::RequestExit);
  connect(&station, &Station::ExitRequested, this, &QWidget::close);
  connect(&station, &Station::ShowPage, this, &MainWindow::ShowPage);
  // Each command's controls, by type from the regions that own them.
  const MainMenu::Entries& m = menu->Commands();
  const Tray::Entries& t = tray_->Commands();
  const MainPanel::Buttons& b = mainPanel->Commands();
  // A list holds each place a command can be given from, so its length varies: starting the radio
  // has a menu entry, a tray entry and a panel button, while starting over has no panel button. A
  // new control for an existing command belongs in its list here.
  CommandControls controls;
  controls.startRadio = {m.startRadio, t.play, b.startRadio};
  controls.stopRadio = {m.stopRadio, t.stop, b.stopRadio};
  controls.previousTrack = {m.previousTrack, t.previousTrack, b.previousTrack};
  controls.nextTrack = {m.nextTrack, t.nextTrack, b.nextTrack};
  controls.startOver = {m.startOver, t.startOver};
  controls.microphone = {m.microphone, b.microphone};
  controls.codecs = {info_->CodecsButton()};
  controls.quickLoad = {m.quickLoad};
  controls.quickSave = {m.quickSave};
  controls.refresh = {m.refresh};
  controls.checkFiles = {m.checkFiles};
  controls.currentFolder = {m.currentFolder};
  controls.publish = {m.publish, t.publish, b.publish};
  controls.refreshAddress = {m.refreshAddress, strip->RefreshAddressButton()};
  controls.newStation = {m.newStation};
  controls.localRadio = {m.localRadio};
  controls.listen = {m.listen, strip->Monitor()->ListenButton()};
  controls.stopListening = {m.stopListening, strip->Monitor()->StopButton()};
  controls.playPreview = {broadcast_->Playlist()->PlayPreviewAction(),
                          strip->Preview()->PlayButton()};
  // The table is a local of this constructor and is filled completely before the first command
  // object is built from it.
  new RadioCommands(this, station, controls);
  new PlayerCommands(this, station, controls);
  new PublicationCommands(this, station, controls);
  new WindowCommands(this, station, controls);
}

// Nothing is deleted by hand: the central widget, and the pages within it, go with the window
// through Qt's parent ownership.
MainWindow::~MainWindow() = default;

// Creates the tab set and its pages and returns it for the window's column. Pages that the
// constructor or ShowPage needs later are kept in members; the others are reached only through the
// tab set.
QWidget* MainWindow::BuildPages() {
  // Where the captions need more than the window's width (a narrow window, a large desktop
  // font), the tabs take a second line: every caption stays whole and in reach.
  pages_ = new WrappingTabWidget(this);
  pages_->setObjectName(u"PageControl2"_s);
  pages_->setIconSize(QSize(kTabIconSize, kTabIconSize));
  // One point below the window's font, so the ten captions fit one line at the first width.
  QFont tabFont = pages_->tabBar()->font();
  // A font sized in pixels reports -1 points and so fails this test too, which keeps a negative
  // size from being passed to setPointSizeF.
  if (tabFont.pointSizeF() > kSmallestTabPoints) {
    tabFont.setPointSizeF(tabFont.pointSizeF() - 1);
    pages_->tabBar()->setFont(tabFont);
  }
  // The pages are made without a parent; addTab below hands them to the tab set, which then owns
  // them. The order of the addTab calls, not of construction, is the order on screen.
  settings_ = new SettingsPage(station_);
  settings_->setObjectName(u"PageSettings"_s);
  broadcast_ = new BroadcastPage(station_);
  auto* broadcast = broadcast_;
  broadcast->setObjectName(u"PageBroadcast"_s);
  listeners_ = new ListenersChatPage(station_);
  auto* report = new ReportPage(station_);
  report->setObjectName(u"PageReport"_s);
  info_ = new InfoPage(station_);
  auto* info = info_;
  info->setObjectName(u"PageInfo"_s);

  pages_->addTab(broadcast, CommandIcon("audio-x-generic"), u"Содержимое трансляции"_s);
  pages_->addTab(listeners_, CommandIcon("system-users"), u"Слушатели (0)"_s);
  pages_->addTab(new PlayerPage(station_.Players(), station_.Prompt()),
                 CommandIcon("multimedia-player"), u"Плеер"_s);
  pages_->addTab(new NewsPage(station_.News()), CommandIcon("text-x-generic"), u"Новости"_s);
  pages_->addTab(new PollsPage(station_.Poll()), CommandIcon("view-statistics"), u"Опросы"_s);
  pages_->addTab(settings_, CommandIcon("preferences-system"), u"Настройки"_s);
  pages_->addTab(new ConvertPage(station_.Converter()), CommandIcon("document-revert"),
                 u"Конвертирование"_s);
  connect(&station_.Converter(), &Mp3Converter::PageRequested, this,
          [this] { ShowPage(u"Конвертирование"_s); });
  pages_->addTab(report, CommandIcon("document-properties"), u"Отчет"_s);
  pages_->addTab(info, CommandIcon("dialog-information"), u"Информация"_s);
  auto* stats = new StatsPage(station_.History(), station_.WallClock(), station_.Prompt());
  stats->setObjectName(u"PageStats"_s);
  pages_->addTab(stats, CommandIcon("office-chart-line"), u"Статистика"_s);
  // The index is taken once and captured below. Tabs inserted before this one, removed or
  // reordered later would make the captions land on another page.
  const int listenersTab = pages_->indexOf(listeners_);
  Follow<QString>(
      pages_, station_.Listeners().PageCaption,
      [this, listenersTab](const QString& caption) { pages_->setTabText(listenersTab, caption); });
  return pages_;
}

void MainWindow::ShowPage(const QString& caption) {
  // Each page set brings its own page of that caption forward; the others keep theirs.
  for (QTabWidget* set : findChildren<QTabWidget*>()) {
    // findChildren also returns sets nested inside pages, so inner pages are searched as well.
    // Within one set the first match wins, and a set without a match keeps its current page.
    for (int i = 0; i < set->count(); ++i) {
      if (CaptionMatches(set->tabText(i), caption)) {
        set->setCurrentIndex(i);
        break;
      }
    }
  }
  // The settings page gets the caption in any case, whether or not a tab matched.
  settings_->ShowPage(caption);
}

void MainWindow::HideToTray() {
  tray_->HideToTray();
}

void MainWindow::ShowAbout() {
  about_->ShowCentred();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers no drop for a drag that was not accepted here, so plain text dragged over the
  // window never reaches dropEvent.
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Web links are left out, and a mixed drop keeps just its files. When nothing local remains,
    // DropFiles still gets the empty list.
    if (url.isLocalFile()) {
      files.append(LocalPath::FromFileUrl(url));  // a name in another code page keeps its bytes
    }
  }
  station_.Playlist().DropFiles(files);
  event->acceptProposedAction();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Once the window manager has framed the window (now, or with its first move), the frame
  // is known: the whole of it goes inside the screen.
  ScreenFit::Apply(this);
  // The zero delay runs this after the events already waiting. With the window as its context, the
  // call is dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this] { ScreenFit::Apply(this); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A window can receive more than one close event, but the station is closed once. The flag is
  // set before the call, so a close arriving while Close runs does not enter it again.
  if (!closed_) {
    closed_ = true;
    station_.Close();
  }
  QMainWindow::closeEvent(event);
}

}  // namespace tw
