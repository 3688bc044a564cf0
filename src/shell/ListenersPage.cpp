#include "shell/ListenersPage.h"

#include <QHeaderView>
#include <QToolButton>
#include <algorithm>

#include "chat/ListenerServers.h"
#include "shell/CaptionWidth.h"
#include "shell/StreamListenerLine.h"
#include "shell/ui_ListenersPage.h"
#include "station/Station.h"

namespace tw {

namespace {

using namespace Qt::StringLiterals;

// The widest text each of ClientList's columns holds after the nick, in column order; the
// widths follow the list's font, so no skin or desktop font cuts them.
const QString& Widest(int column) {
  static const QString texts[] = {QString(), u"0.00.00"_s, u"255.255.255.255"_s, u"FFFFFF"_s,
                                  u"00000"_s};
  return texts[column];
}
// Room for the cell's margins and the focus frame beside the text.
constexpr int kCellPadding = 16;
// The least width of the nick: whole nicks of the usual length, whatever the list's width.
constexpr int kLeastNickCharacters = 20;

}  // namespace

ListenersPage::ListenersPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), ui_(std::make_unique<Ui::ListenersPage>()) {
  ui_->setupUi(this);
  ListenerServers& listeners = station.Listeners();
  ui_->LabelLastListener->setTextFormat(Qt::PlainText);  // the nick is a listener's text

  // The nick takes the width the other columns leave; each other column is as wide as its
  // widest text. Each toggle shows its column at its width while down; up, the column is
  // hidden, its width kept for later.
  QHeaderView* header = ui_->ClientList->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  const QFontMetrics metrics = ui_->ClientList->fontMetrics();
  header->setMinimumSectionSize(
      std::min(header->minimumSectionSize(), metrics.averageCharWidth() * 4));
  QToolButton* const toggles[] = {ui_->ToolButton74, ui_->ToolButton3, ui_->ToolButton69,
                                  ui_->ToolButton105, ui_->ToolButton70};
  for (int i = 0; i < 5; ++i) {
    const int width = i == 0 ? metrics.averageCharWidth() * kLeastNickCharacters + kCellPadding
                             : std::max(metrics.horizontalAdvance(Widest(i)) + kCellPadding,
                                        CaptionWidth(header, i));
    ui_->ClientList->setColumnWidth(i, width);
    connect(toggles[i], &QToolButton::toggled, this, [this, i, width](bool down) {
      ui_->ClientList->setColumnHidden(i, !down);
      if (down) {
        ui_->ClientList->setColumnWidth(i, width);
      }
    });
  }

  bindings_.Show(listeners.LastListener,
                 [this](const QString& text) { ui_->LabelLastListener->setText(text); });
  bindings_.Show(station.ChatTabCaption, [this](const QString& caption) {
    ui_->PageControlListeners->setTabText(0, caption);
  });
  bindings_.Show(station.RadioTabCaption, [this](const QString& caption) {
    ui_->PageControlListeners->setTabText(1, caption);
  });
  // Line by line as listeners come and go, so a storm of them costs the page its changes.
  StreamClients& streamClients = listeners.StreamClientList;
  connect(&streamClients, &StreamClients::Changed, this, &ListenersPage::ShowStreamChange);
  connect(&streamClients, &StreamClients::Reset, this, &ListenersPage::RefillStreamClients);
  RefillStreamClients();
  // Row by row, so thousands of listeners and their ping ticks never rebuild the view.
  ListenerList& list = listeners.List();
  connect(&list, &ListenerList::RowAppended, this, [this](int index) {
    ui_->ClientList->addTopLevelItem(new QTreeWidgetItem);
    ShowRow(index);
  });
  connect(&list, &ListenerList::RowRemoved, this,
          [this](int index) { delete ui_->ClientList->takeTopLevelItem(index); });
  connect(&list, &ListenerList::RowChanged, this, &ListenersPage::ShowRow);
  connect(&list, &ListenerList::Changed, this, [this, &list] {
    if (ui_->ClientList->topLevelItemCount() != list.Count()) {
      RefreshClientList();  // a change of many rows at once
    }
  });
  connect(&station, &Station::StatisticsChanged, this, &ListenersPage::RefreshRecord);
  RefreshClientList();
  RefreshRecord();
}

ListenersPage::~ListenersPage() = default;

void ListenersPage::RefreshClientList() {
  QTreeWidget* list = ui_->ClientList;
  // Read before clear, which leaves no current item; the selection then returns to the same
  // position if the new list still reaches that far.
  const int selected = SelectedRow();
  list->clear();
  for (const ListenerConnection& row : station_.Listeners().List().Rows()) {
    new QTreeWidgetItem(list, {row.Nick, row.Version, row.Address, row.Colour, row.PingCounter});
  }
  if (selected >= 0 && selected < list->topLevelItemCount()) {
    list->setCurrentItem(list->topLevelItem(selected));
  }
}

void ListenersPage::ShowRow(int index) {
  const std::vector<ListenerConnection>& rows = station_.Listeners().List().Rows();
  QTreeWidgetItem* item = ui_->ClientList->topLevelItem(index);
  // Both sides are checked, because the view and the core's list can differ in length until
  // RefreshClientList runs.
  if (!item || index >= static_cast<int>(rows.size())) {
    return;
  }
  const ListenerConnection& row = rows[index];
  const QString texts[] = {row.Nick, row.Version, row.Address, row.Colour, row.PingCounter};
  for (int column = 0; column < 5; ++column) {
    item->setText(column, texts[column]);
  }
}

void ListenersPage::ShowStreamChange(const ListenerChange& change) {
  QListWidget* memo = ui_->Memo1;
  for (const ListenerChange::Entry& e : change.entries) {
    if (e.connected) {
      auto* line = new StreamListenerLine(e.address, e.details);
      memo->addItem(line);
      streamLines_.insert(e.id, line);
    } else if (QListWidgetItem* line = streamLines_.take(e.id)) {
      delete line;  // leaves the list
    }
  }
}

void ListenersPage::RefillStreamClients() {
  QListWidget* memo = ui_->Memo1;
  memo->clear();
  streamLines_.clear();
  const StreamClients& clients = station_.Listeners().StreamClientList;
  for (const auto& [id, address] : clients.Entries()) {
    auto* line = new StreamListenerLine(address, clients.Details(id));
    memo->addItem(line);
    streamLines_.insert(id, line);
  }
}

void ListenersPage::RefreshRecord() {
  ui_->PanelRecord->setText(QString::number(station_.Stats().PeakListeners));
}

int ListenersPage::SelectedRow() const {
  QTreeWidgetItem* item = ui_->ClientList->currentItem();
  return item ? ui_->ClientList->indexOfTopLevelItem(item) : -1;
}

quint64 ListenersPage::SelectedRowId() const {
  const std::vector<ListenerConnection>& rows = station_.Listeners().List().Rows();
  const int row = SelectedRow();
  // With 3 rows, position 2 gives the third listener's id; -1 or 3 gives 0, which callers take as
  // no selection.
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row].Id : 0;
}

QTreeWidget* ListenersPage::ClientList() const {
  return ui_->ClientList;
}

void ListenersPage::AddAboveList(QWidget* bar) {
  ui_->chatLayout->insertWidget(0, bar);
}

}  // namespace tw
