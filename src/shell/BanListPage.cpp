#include "shell/BanListPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "banlist/BanList.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

QString TextFilter() {
  return u"Текстовый документ (*.txt)"_s;
}

}  // namespace

BanListPage::BanListPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), editor_(station.Bans()) {
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* tools = new QToolBar(this);
  const auto addTool = [&](const QString& text, const char* name, void (BanListPage::*slot)()) {
    QAction* action = tools->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
  };
  addTool(u"Добавить"_s, "BanAdd", &BanListPage::AddClicked);
  addTool(u"Удалить"_s, "BanRemove", &BanListPage::RemoveClicked);
  addTool(u"Очистить список"_s, "BanClear", &BanListPage::ClearClicked);
  addTool(u"Загрузить из файла"_s, "BanLoad", &BanListPage::LoadClicked);
  addTool(u"Сохранить в файл"_s, "BanSave", &BanListPage::SaveClicked);
  left->addWidget(tools);
  list_ = new QTreeWidget(this);
  list_->setObjectName(u"ListBox1"_s);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({u"IP"_s, u"Дата"_s, u"Причина"_s});
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    editor_.StartEdit(list_->indexOfTopLevelItem(item));
    address_->setFocus();
  });
  left->addWidget(list_, 1);
  layout->addLayout(left, 2);

  auto* panel = new QWidget(this);
  panel->setObjectName(u"BanEditor"_s);
  auto* form = new QVBoxLayout(panel);
  title_ = new QLabel(panel);
  form->addWidget(title_);
  form->addWidget(new QLabel(u"IP адрес:"_s, panel));
  address_ = new QLineEdit(panel);
  address_->setObjectName(u"BanAddress"_s);
  // Four parts of 0 to 255, as the address entry takes them.
  static const QRegularExpression kIpv4(
      u"^((25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])\\.){0,3}(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])?$"_s);
  address_->setValidator(new QRegularExpressionValidator(kIpv4, address_));
  form->addWidget(address_);
  form->addWidget(new QLabel(u"Причина:"_s, panel));
  reason_ = new QPlainTextEdit(panel);
  reason_->setObjectName(u"BanReason"_s);
  form->addWidget(reason_, 1);
  updateDate_ = new QCheckBox(u"Обновить дату"_s, panel);
  updateDate_->setObjectName(u"BanUpdateDate"_s);
  form->addWidget(updateDate_);
  button_ = new QPushButton(panel);
  button_->setObjectName(u"BanEditorButton"_s);
  form->addWidget(button_);
  layout->addWidget(panel, 1);

  // Widgets and editor state, both ways.
  bindings_.Show(editor_.Title, [this](const QString& t) { title_->setText(t); });
  bindings_.Show(editor_.ButtonCaption, [this](const QString& t) { button_->setText(t); });
  bindings_.Show(editor_.Address, [this](const QString& t) {
    if (address_->text() != t) {
      address_->setText(t);
    }
  });
  bindings_.Show(editor_.Reason, [this](const QString& t) {
    if (reason_->toPlainText() != t) {
      reason_->setPlainText(t);
    }
  });
  bindings_.Show(editor_.UpdateDate, [this](bool on) { updateDate_->setChecked(on); });
  connect(address_, &QLineEdit::textChanged, this,
          [this](const QString& t) { editor_.Address.Set(t); });
  connect(reason_, &QPlainTextEdit::textChanged, this,
          [this] { editor_.Reason.Set(reason_->toPlainText()); });
  connect(updateDate_, &QCheckBox::toggled, this, [this](bool on) { editor_.UpdateDate.Set(on); });
  connect(button_, &QPushButton::clicked, this, &BanListPage::EditorButtonClicked);

  connect(&station.Bans(), &BanList::Changed, this, &BanListPage::Refresh);
  Refresh();
}

void BanListPage::Refresh() {
  const int selected = SelectedRow();
  list_->clear();
  for (const BanEntry& entry : station_.Bans().Rows()) {
    new QTreeWidgetItem(list_, {entry.Address, entry.Date, entry.Reason});
  }
  if (selected >= 0 && selected < list_->topLevelItemCount()) {
    list_->setCurrentItem(list_->topLevelItem(selected));
  }
}

int BanListPage::SelectedRow() const {
  QTreeWidgetItem* item = list_->currentItem();
  return item ? list_->indexOfTopLevelItem(item) : -1;
}

void BanListPage::AddClicked() {
  editor_.StartAdd();
  address_->setFocus();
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
  editor_.Apply(SelectedRow());
}

}  // namespace tw
