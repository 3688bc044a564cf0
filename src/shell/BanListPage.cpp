#include "shell/BanListPage.h"

#include <QHeaderView>

#include "banlist/BanList.h"
#include "shell/CaptionWidth.h"
#include "shell/ui_BanListPage.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

QString TextFilter() {
  return u"Текстовый документ (*.txt)"_s;
}

}  // namespace

namespace {

// Room for an address being typed, and for a mistyped one to be seen whole.
constexpr int kLongestAddress = 64;
// Room for a cell's margins beside its text.
constexpr int kCellPadding = 16;

}  // namespace

BanListPage::BanListPage(Station& station, QWidget* parent)
    : QWidget(parent),
      station_(station),
      editor_(station.Bans()),
      ui_(std::make_unique<Ui::BanListPage>()) {
  ui_->setupUi(this);
  // The editor needs the width of an address and a line of reason; the list takes the rest.
  ui_->BanEditor->setMaximumWidth(fontMetrics().averageCharWidth() * 48);
  ui_->editorLayout->setAlignment(ui_->BanEditorButton, Qt::AlignRight);
  connect(ui_->BanAdd, &QToolButton::clicked, this, &BanListPage::AddClicked);
  connect(ui_->BanRemove, &QToolButton::clicked, this, &BanListPage::RemoveClicked);
  connect(ui_->BanClear, &QToolButton::clicked, this, &BanListPage::ClearClicked);
  connect(ui_->BanLoad, &QToolButton::clicked, this, &BanListPage::LoadClicked);
  connect(ui_->BanSave, &QToolButton::clicked, this, &BanListPage::SaveClicked);
  connect(ui_->ListBox1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    editor_.StartEdit(ui_->ListBox1->indexOfTopLevelItem(item));
    ui_->BanAddress->setFocus();
  });

  // What is typed stays as typed (a filter that drops a key would ban another address);
  // the button refuses an address that is not whole.
  ui_->BanAddress->setMaxLength(kLongestAddress);
  // The address and the date as wide as their longest form in this font; the reason takes
  // the rest.
  QHeaderView* header = ui_->ListBox1->header();
  const QFontMetrics metrics = ui_->ListBox1->fontMetrics();
  const QString widest[] = {u"255.255.255.255"_s, station.Bans().Now()};
  for (int column = 0; column < 2; ++column) {
    header->resizeSection(column, std::max(metrics.horizontalAdvance(widest[column]) + kCellPadding,
                                           CaptionWidth(header, column)));
  }
  header->setStretchLastSection(true);

  // Widgets and editor state, both ways.
  bindings_.Show(editor_.Title, [this](const QString& t) { ui_->BanEditorTitle->setText(t); });
  bindings_.Show(editor_.ButtonCaption,
                 [this](const QString& t) { ui_->BanEditorButton->setText(t); });
  bindings_.Line(ui_->BanAddress, editor_.Address);
  bindings_.Show(editor_.Reason, [this](const QString& t) {
    if (ui_->BanReason->toPlainText() != t) {
      ui_->BanReason->setPlainText(t);
    }
  });
  connect(ui_->BanReason, &QPlainTextEdit::textChanged, this,
          [this] { editor_.Reason.Set(ui_->BanReason->toPlainText()); });
  bindings_.Check(ui_->BanUpdateDate, editor_.UpdateDate);
  connect(ui_->BanEditorButton, &QPushButton::clicked, this, &BanListPage::EditorButtonClicked);

  connect(&station.Bans(), &BanList::Changed, this, &BanListPage::Refresh);
  Refresh();
}

// Defined here because unique_ptr needs the complete Ui::BanListPage, which the header merely
// declares.
BanListPage::~BanListPage() = default;

void BanListPage::Refresh() {
  QTreeWidget* list = ui_->ListBox1;
  // Must be read before clear(), which loses the current item. The selection is restored by
  // number, not by address: with row 2 selected and two rows left, 2 < 2 fails and no row is
  // selected again.
  const int selected = SelectedRow();
  list->clear();
  for (const BanEntry& entry : station_.Bans().Rows()) {
    // The constructor appends the item to the tree, which then owns it.
    new QTreeWidgetItem(list, {entry.Address, entry.Date, entry.Reason});
  }
  if (selected >= 0 && selected < list->topLevelItemCount()) {
    list->setCurrentItem(list->topLevelItem(selected));
  }
}

// Returns -1 when no row is current; callers either test for it or pass it on.
int BanListPage::SelectedRow() const {
  QTreeWidgetItem* item = ui_->ListBox1->currentItem();
  return item ? ui_->ListBox1->indexOfTopLevelItem(item) : -1;
}

void BanListPage::AddClicked() {
  editor_.StartAdd();
  ui_->BanAddress->setFocus();
}

void BanListPage::RemoveClicked() {
  const int row = SelectedRow();
  if (row >= 0) {
    station_.Bans().Remove(row);
  }
}

void BanListPage::ClearClicked() {
  station_.Bans().Clear();
}

void BanListPage::LoadClicked() {
  const QString file = station_.Prompt().OpenFileName(u"Загрузить из файла"_s, TextFilter());
  if (!file.isEmpty()) {
    station_.Bans().LoadBanList(file);
  }
}

void BanListPage::SaveClicked() {
  // An empty name means no file was chosen, and nothing is written.
  const QString file =
      station_.Prompt().SaveFileName(u"Сохранить в файл"_s, TextFilter(), u"txt"_s);
  if (file.isEmpty()) {
    return;
  }
  const Result saved = station_.Bans().SaveBanList(file);
  if (!saved) {
    station_.Prompt().FailureBox(saved.error());
  }
}

void BanListPage::EditorButtonClicked() {
  const QString address = editor_.Address.Get();
  if (!BanEditor::AddressPattern().match(address).hasMatch() || address == u"0.0.0.0"_s) {
    station_.Prompt().Error(
        u"Неверный IP-адрес «%1»: нужны четыре числа от 0 до 255 через "
        u"точку, без нулей впереди, например 10.0.0.1."_s.arg(address),
        2);
    return;
  }
  editor_.Apply(SelectedRow());
}

}  // namespace tw
