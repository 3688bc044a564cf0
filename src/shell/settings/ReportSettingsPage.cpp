/*
 * Builds its two blocks with plain Qt layouts instead of FormBuilder: a grid of check boxes
 * generated from the category table, and below it the date switch with its format. A category
 * added to the table gets its bound box without a change here.
 */
#include "shell/settings/ReportSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <array>

#include "report/EventReport.h"
#include "report/ReportCategory.h"
#include "shell/Binding.h"

using namespace Qt::StringLiterals;

namespace tw {

ReportSettingsPage::ReportSettingsPage(EventReport& report, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);

  auto* contents = new QGroupBox(u"Содержимое отчета"_s, this);
  auto* grid = new QGridLayout(contents);
  // Holds the next free row of each column. The table's column number indexes this array directly,
  // so it must be 0 or 1.
  std::array<int, 2> rows{0, 0};
  for (const ReportCategoryInfo& info : ReportCategories()) {
    auto* box = new QCheckBox(QString::fromUtf16(info.caption), contents);
    box->setObjectName(QString::fromLatin1(info.objectName));
    Bind(box, report.Switch(info.category));
    // Boxes fill their column downwards in table order: entries with columns 0, 1, 0 land in row 0
    // of column 0, row 0 of column 1 and row 1 of column 0.
    grid->addWidget(box, rows[info.column]++, info.column);
  }
  column->addWidget(contents);

  auto* prefix = new QWidget(this);
  auto* form = new QFormLayout(prefix);
  auto* addDate = new QCheckBox(u"Добавлять дату в отчет"_s, prefix);
  addDate->setObjectName(u"CheckBox17"_s);
  Bind(addDate, report.AddDate);
  form->addRow(addDate);
  auto* format = new QComboBox(prefix);
  format->setObjectName(u"ComboBox4"_s);
  // The format is bound by position, so the order of these captions has to match the values of the
  // enum.
  format->addItems({u"Дата + время"_s, u"Время"_s, u"Дата"_s});  // EventReport::PrefixFormat
  BindIndex(format, report.Format);
  form->addRow(u"Формат:"_s, format);
  column->addWidget(prefix);
  // The stretch takes the spare height, which keeps both blocks at the top of a tall page.
  column->addStretch(1);
}

}  // namespace tw
