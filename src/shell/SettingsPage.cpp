/*
 * Builds the settings tree and the stack of pages beside it, and keeps the two in step. The
 * constructor calls AddNode for each page, which puts the page on the stack and stores its stack
 * index in the new tree item. A click, a change of the current item or a call of ShowPage then
 * leads to ShowNode, which reads that index back and switches the stack. Captions double as the
 * keys ShowPage searches by, so a changed caption must be changed for its callers too.
 */
#include "shell/SettingsPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Microphone.h"
#include "broadcast/RadioControl.h"
#include "chat/ListenerServers.h"
#include "shell/BanListPage.h"
#include "shell/FormTidy.h"
#include "shell/ListenerSettingsPage.h"
#include "shell/NoticeTextsPage.h"
#include "shell/settings/ChatSettingsPage.h"
#include "shell/settings/ConnectionSettingsPage.h"
#include "shell/settings/FtpSettingsPage.h"
#include "shell/settings/IcecastSettingsPage.h"
#include "shell/settings/LiveSettingsPage.h"
#include "shell/settings/RadioSettingsPage.h"
#include "shell/settings/RemoteSettingsPage.h"
#include "shell/settings/ReportSettingsPage.h"
#include "shell/settings/SoundSettingsPage.h"
#include "shell/settings/StationDataSettingsPage.h"
#include "shell/settings/SystemSettingsPage.h"
#include "shell/settings/ViewSettingsPage.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kPageIndexRole = Qt::UserRole;
constexpr int kTreeWidth = 200;

// Several pages' groups shown as one page that scrolls.
QWidget* Stacked(std::initializer_list<QWidget*> parts) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  for (QWidget* part : parts) {
    column->addWidget(part);
  }
  // The stretch takes the spare height, so short groups stay at the top instead of spreading over
  // the page.
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  // Lets the inner widget follow the viewport's width; without it the groups would keep their own
  // size when the window grows.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of the inner widget, which already owns the parts through its
  // layout.
  scroll->setWidget(inner);
  return scroll;
}

}  // namespace

SettingsPage::SettingsPage(Station& station, QWidget* parent)
    : QWidget(parent), tree_(new QTreeWidget(this)), pages_(new QStackedWidget(this)) {
  tree_->setObjectName(u"SettingsTree"_s);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setFixedWidth(kTreeWidth);
  pages_->setObjectName(u"SettingsPages"_s);
  auto* row = new QHBoxLayout(this);
  row->addWidget(tree_);
  row->addWidget(pages_, 1);

  StationSettings& settings = station.Settings();
  QTreeWidgetItem* radio =
      AddNode(nullptr, u"Радио"_s,
              new RadioSettingsPage(settings, station.Radio().Options, station.Playlist()),
              "SettingsRadio");
  AddNode(radio, u"Данные радиостанции"_s, new StationDataSettingsPage(station),
          "SettingsStationData");
  AddNode(radio, u"Параметры звука"_s,
          new SoundSettingsPage(settings, station.Radio().Sound(), station.Players()),
          "SettingsSound");
  // Two pages share this node. Stacked returns a scroll area, so AddNode gives the name
  // SettingsConnection to that area and not to either part.
  QTreeWidgetItem* connection =
      AddNode(nullptr, u"Соединение"_s,
              Stacked({new ConnectionSettingsPage(station), new ListenerSettingsPage(station)}),
              "SettingsConnection");
  AddNode(connection, u"FTP"_s, new FtpSettingsPage(station), "SettingsFtp");
  AddNode(connection, u"Icecast"_s, new IcecastSettingsPage(settings), "SettingsIcecast");
  AddNode(connection, u"Прямой эфир"_s, new LiveSettingsPage(station.Live()), "SettingsLive");
  // Kept for View(). The pointer is to the page itself, not to the scroll area that AddNode wraps
  // around it and that owns it from then on.
  view_ = new ViewSettingsPage(station.Playlist().Options);
  AddNode(nullptr, u"Вид"_s, view_, "SettingsView");
  AddNode(nullptr, u"Чат"_s, new ChatSettingsPage(station), "SettingsChat");
  AddNode(nullptr, u"Система"_s,
          new SystemSettingsPage(settings, station.Playlist(), station.System()), "SettingsSystem");
  AddNode(nullptr, u"Удаленное управление"_s, new RemoteSettingsPage(settings, station.Remote()),
          "SettingsRemote");
  AddNode(nullptr, u"Текст уведомлений"_s, new NoticeTextsPage(station.Listeners().Options.Notices),
          "SettingsNotices");
  AddNode(nullptr, u"Бан-лист"_s, new BanListPage(station), "SettingsBanList");
  AddNode(nullptr, u"Отчет"_s, new ReportSettingsPage(station.Report()), "SettingsReport");
  tree_->expandAll();

  connect(tree_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ShowNode(item); });
  // Covers moves by keyboard and from code. The click handler above is still needed, because a
  // click on the item that is already current does not emit this signal.
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowNode(item); });
  ShowPage(u"Система"_s);
}

QTreeWidgetItem* SettingsPage::AddNode(QTreeWidgetItem* parent, const QString& caption,
                                       QWidget* page, const char* objectName) {
  page->setObjectName(QString::fromLatin1(objectName));
  page->setWindowTitle(caption);
  FormTidy::Apply(page);
  // A long page scrolls, so no page's length sets the window's least height.
  QWidget* shown = page;
  // A page built by Stacked scrolls already; a second scroll area around it would nest one inside
  // the other.
  if (qobject_cast<QScrollArea*>(page) == nullptr) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWindowTitle(caption);
    shown = scroll;
  }
  // Indexes follow the order of the AddNode calls, children included: "Радио" gets 0, its two
  // children 1 and 2, "Соединение" 3. The item stores its index, so its place in the tree does not
  // matter. Removing or inserting a page later would shift the stored numbers.
  const int index = pages_->addWidget(shown);
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
  item->setText(0, caption);
  item->setData(0, kPageIndexRole, index);
  return item;
}

void SettingsPage::ShowNode(QTreeWidgetItem* item) {
  // The tree reports a null current item when it has none; the page on show then stays.
  if (item != nullptr) {
    pages_->setCurrentIndex(item->data(0, kPageIndexRole).toInt());
  }
}

bool SettingsPage::ShowPage(const QString& caption) {
  // The recursive flag is needed to reach child nodes such as "FTP". If two nodes had the same
  // caption, the first one found would be shown.
  const QList<QTreeWidgetItem*> found =
      tree_->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) {
    return false;
  }
  tree_->setCurrentItem(found.first());
  // Setting the current item emits nothing when it is current already, so the page is switched
  // here in any case. When the signal did fire, this repeats the same index without effect.
  ShowNode(found.first());
  return true;
}

}  // namespace tw
