/*
 * Builds the form for live broadcasts: whether and where they are accepted, who may present, and
 * what is recorded. Most fields are tied to LiveInput's settings by FormBuilder. The presenters'
 * table and the pair of recording buttons have no such ready field, so each is joined by hand in
 * both directions: Follow() carries the state to the controls, and a Qt signal carries the
 * operator's change back.
 */
#include "shell/settings/LiveSettingsPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <memory>

#include "live/LiveInput.h"
#include "shell/Binding.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

namespace {

// The password column: shown masked, edited in a password field.
class PasswordDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // One asterisk for each character, so "abc" shows as "***" and an empty password as an empty
  // cell. The item keeps the real text.
  QString displayText(const QVariant& value, const QLocale&) const override {
    return QString(value.toString().size(), u'*');
  }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    // The base delegate still moves the text between the cell and this editor, so only the echo
    // mode has to be set.
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
  }
};

// The presenters' table, written back to the state at every edit.
QWidget* PresentersEditor(Observable<std::vector<LivePresenter>>& presenters, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* table = new QTableWidget(0, 2, box);
  table->setObjectName(u"LivePresenters"_s);
  table->setHorizontalHeaderLabels({u"Ведущий"_s, u"Пароль"_s});
  // The name takes the spare width; a masked password needs only a few characters.
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table->setColumnWidth(1, table->fontMetrics().averageCharWidth() * 16);
  table->verticalHeader()->hide();
  // A view does not own its delegates, hence the table as parent.
  table->setItemDelegateForColumn(1, new PasswordDelegate(table));
  table->setMinimumHeight(120);
  auto fill = [table](const std::vector<LivePresenter>& list) {
    // setItem() emits itemChanged, which runs store. Without the block, refilling an empty table
    // with three presenters would store a half-filled list after the first cell: one name without
    // its password and two blank rows.
    const QSignalBlocker block(table);
    table->setRowCount(int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
      table->setItem(i, 0, new QTableWidgetItem(list[std::size_t(i)].name));
      table->setItem(i, 1, new QTableWidgetItem(list[std::size_t(i)].password));
    }
  };
  // The table's own edits reach the state; only a change made elsewhere refills it.
  auto storing = std::make_shared<bool>(false);
  // Rebuilds the whole list from the table, one presenter a row, whichever cell changed. The flag
  // is shared because this lambda and the follower below both outlive the function.
  auto store = [table, &presenters, storing] {
    std::vector<LivePresenter> list;
    for (int i = 0; i < table->rowCount(); ++i) {
      LivePresenter p;
      // A cell can have no item yet: a newly added row gets its name first, and that already runs
      // store. Names are trimmed, but passwords are kept as typed, since spaces may belong to
      // them.
      p.name = table->item(i, 0) ? table->item(i, 0)->text().trimmed() : QString();
      p.password = table->item(i, 1) ? table->item(i, 1)->text() : QString();
      list.push_back(p);
    }
    *storing = true;
    // The flag is up during Set() so that the follower does not refill the table, which would
    // replace the very items whose change is being handled.
    presenters.Set(list);
    *storing = false;
  };
  Follow<std::vector<LivePresenter>>(table, presenters,
                                     [fill, storing](const std::vector<LivePresenter>& list) {
                                       if (!*storing) {
                                         fill(list);
                                       }
                                     });
  QObject::connect(table, &QTableWidget::itemChanged, table, store);
  auto* add = new QPushButton(u"Добавить"_s, box);
  add->setObjectName(u"LiveAddPresenter"_s);
  auto* remove = new QPushButton(u"Удалить"_s, box);
  remove->setObjectName(u"LiveRemovePresenter"_s);
  QObject::connect(add, &QPushButton::clicked, table, [table] {
    const int row = table->rowCount();
    table->insertRow(row);
    // Numbered by position: with two rows present, row is 2 and the new name ends in 3. Setting
    // the items emits itemChanged, so the row is stored without an explicit call.
    table->setItem(row, 0, new QTableWidgetItem(u"ведущий%1"_s.arg(row + 1)));
    table->setItem(row, 1, new QTableWidgetItem());
    table->editItem(table->item(row, 0));
  });
  QObject::connect(remove, &QPushButton::clicked, table, [table, store] {
    // The current row is -1 when no cell is current, and then nothing is removed.
    if (table->currentRow() >= 0) {
      table->removeRow(table->currentRow());
      // Removing a row does not emit itemChanged, so the shorter list has to be stored here.
      store();
    }
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(table);
  column->addLayout(buttons);
  return box;
}

}  // namespace

LiveSettingsPage::LiveSettingsPage(LiveInput& live, QWidget* parent) : QWidget(parent) {
  LiveSettings& s = live.Settings;
  FormBuilder form(this);
  form.Group(u"Прямой эфир"_s);
  form.Check("LiveEnabled", u"Принимать прямой эфир на порту радио"_s, s.Enabled);
  form.Line("LiveMount", u"Точка монтирования:"_s, s.Mount);
  form.Check("LiveTakeAir", u"Передавать эфир сразу"_s, s.TakeAir);
  form.Note(u"Без этой отметки ведущий выходит в эфир, когда оператор нажмет «Принять»."_s)
      ->setWordWrap(true);
  form.Group(u"Ведущие"_s);
  form.Row(PresentersEditor(s.Presenters, this));
  form.Note(
          u"Ведущий подключается программой-источником по адресу "
          "icecast://имя:пароль@адрес_станции:порт_радио/точка_монтирования."_s)
      ->setWordWrap(true);
  form.Group(u"Запись эфира"_s);
  form.Check("LiveRecord", u"Записывать эфир"_s, s.Record);
  QRadioButton* all = form.Radio("LiveRecordAll", u"Весь эфир, по файлу в час"_s);
  QRadioButton* shows =
      form.Radio("LiveRecordShows", u"Только прямой эфир, по файлу на передачу"_s);
  // One stored word for the two buttons: "all" or "live".
  Follow<QString>(this, s.RecordWhat, [all, shows](const QString& what) {
    // Any word other than kRecordLive, even an empty one, selects the whole broadcast.
    const bool live = what == QStringView(LiveSettings::kRecordLive);
    all->setChecked(!live);
    shows->setChecked(live);
  });
  // Watching one button is enough: choosing the other unchecks this one, and toggled(false) then
  // stores kRecordAll. The settings are captured by reference, so the LiveInput must outlive the
  // page.
  connect(shows, &QRadioButton::toggled, this, [&s](bool live) {
    s.RecordWhat.Set(
        QString::fromUtf16(live ? LiveSettings::kRecordLive : LiveSettings::kRecordAll));
  });
  form.Line("LiveRecordFolder", u"Папка записей:"_s, s.RecordFolder);
  form.Note(u"Пустая папка: records в папке станции. Файлы MP3 называются по дате и времени."_s)
      ->setWordWrap(true);
  form.Finish();
}

}  // namespace tw
