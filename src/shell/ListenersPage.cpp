#include "shell/ListenersPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chat/ListenerServers.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

struct Column {
  const char16_t* caption;
  int width;
  const char* toggle;
  const char16_t* hint;
};

// The five columns of ClientList and the toggles that show or hide them.
constexpr Column kColumns[] = {
    {u"Ник", 85, "ToolButton74", u"Отображать колонку ника пользователя"},
    {u"Версия", 55, "ToolButton3", u"Отображать колонку версии радио"},
    {u"IP", 95, "ToolButton69", u"Отображать колонку IP адреса"},
    {u"Цвет", 41, "ToolButton105", u"Отображать колонку цвета"},
    {u"Пинг", 50, "ToolButton70", u"Отображать колонку пинга"},
};

QLabel* Footnote(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

ListenersPage::ListenersPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
  ListenerServers& listeners = station.Listeners();
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  last_ = new QLabel(this);
  last_->setObjectName(u"LabelLastListener"_s);
  record_ = new QLabel(this);
  record_->setObjectName(u"PanelRecord"_s);
  record_->setToolTip(u"Рекорд радиослушателей"_s);
  top->addWidget(last_, 1);
  top->addWidget(record_);
  layout->addLayout(top);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(u"PageControlListeners"_s);
  layout->addWidget(tabs_, 1);

  // "Чат (0)": the toggles, ClientList and its footnote.
  auto* chatTab = new QWidget(tabs_);
  chatTab->setObjectName(u"PageChat"_s);
  auto* chatLayout = new QVBoxLayout(chatTab);
  auto* toggles = new QHBoxLayout;
  clientList_ = new QTreeWidget(chatTab);
  clientList_->setObjectName(u"ClientList"_s);
  clientList_->setRootIsDecorated(false);
  clientList_->setColumnCount(5);
  QStringList captions;
  for (const Column& c : kColumns) {
    captions << QString::fromUtf16(c.caption);
  }
  clientList_->setHeaderLabels(captions);
  for (int i = 0; i < 5; ++i) {
    clientList_->setColumnWidth(i, kColumns[i].width);
    auto* toggle = new QToolButton(chatTab);
    toggle->setObjectName(QString::fromLatin1(kColumns[i].toggle));
    toggle->setToolTip(QString::fromUtf16(kColumns[i].hint));
    toggle->setText(captions[i]);
    toggle->setCheckable(true);
    toggle->setChecked(true);  // all down at start
    // A toggle that is up gives its column width 0: hidden, the width kept for later.
    connect(toggle, &QToolButton::toggled, this, [this, i](bool down) {
      clientList_->setColumnHidden(i, !down);
      if (down) {
        clientList_->setColumnWidth(i, kColumns[i].width);
      }
    });
    toggles->addWidget(toggle);
  }
  toggles->addStretch(1);
  chatLayout->addLayout(toggles);
  chatLayout->addWidget(clientList_, 1);
  chatLayout->addWidget(
      Footnote(u"В этом списке отображаются клиенты с поддержкой чата"_s, chatTab));
  tabs_->addTab(chatTab, station.ChatTabCaption.Get());

  // "Радио (0)": the stream's clients.
  auto* radioTab = new QWidget(tabs_);
  radioTab->setObjectName(u"PageRadioListeners"_s);
  auto* radioLayout = new QVBoxLayout(radioTab);
  memo_ = new QListWidget(radioTab);
  memo_->setObjectName(u"Memo1"_s);
  radioLayout->addWidget(memo_, 1);
  radioLayout->addWidget(
      Footnote(u"В этом списке отображаются все клиенты + сторонние плееры"_s, radioTab));
  tabs_->addTab(radioTab, station.RadioTabCaption.Get());

  bindings_.Show(listeners.LastListener, [this](const QString& text) { last_->setText(text); });
  bindings_.Show(station.ChatTabCaption,
                 [this](const QString& caption) { tabs_->setTabText(0, caption); });
  bindings_.Show(station.RadioTabCaption,
                 [this](const QString& caption) { tabs_->setTabText(1, caption); });
  bindings_.Show(listeners.StreamClientList, [this](const QStringList& clients) {
    memo_->clear();
    memo_->addItems(clients);
  });
  connect(&listeners.List(), &ListenerList::Changed, this, &ListenersPage::RefreshClientList);
  connect(&station, &Station::StatisticsChanged, this, &ListenersPage::RefreshRecord);
  RefreshClientList();
  RefreshRecord();
}

void ListenersPage::RefreshClientList() {
  const std::vector<ListenerConnection>& rows = station_.Listeners().List().Rows();
  const int selected = SelectedRow();
  clientList_->clear();
  for (const ListenerConnection& row : rows) {
    new QTreeWidgetItem(clientList_,
                        {row.Nick, row.Version, row.Address, row.Colour, row.PingCounter});
  }
  if (selected >= 0 && selected < clientList_->topLevelItemCount()) {
    clientList_->setCurrentItem(clientList_->topLevelItem(selected));
  }
}

void ListenersPage::RefreshRecord() {
  record_->setText(QString::number(station_.Stats().PeakListeners));
}

int ListenersPage::SelectedRow() const {
  QTreeWidgetItem* item = clientList_->currentItem();
  return item ? clientList_->indexOfTopLevelItem(item) : -1;
}

}  // namespace tw
