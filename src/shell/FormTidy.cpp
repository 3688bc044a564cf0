#include "shell/FormTidy.h"

#include <QFormLayout>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tw {
namespace {

// A text field is as wide as about this many characters at most; a row of its own (a long
// message) may be twice as wide.
constexpr int kFieldChars = 48;

// Whether the field would take all the width it is given: its own policy says so, or, for a
// row of controls, a growing control inside it does.
bool Grows(const QWidget* field) {
  if (field->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) {
    return true;
  }
  const QLayout* inner = field->layout();
  return inner != nullptr && (inner->expandingDirections() & Qt::Horizontal);
}

void CapWidth(QWidget* field, int chars) {
  if (Grows(field) && field->maximumWidth() == QWIDGETSIZE_MAX) {
    field->setMaximumWidth(field->fontMetrics().averageCharWidth() * chars);
  }
}

}  // namespace

void FormTidy::CapOwnRow(QWidget* field) {
  CapWidth(field, 2 * kFieldChars);
}

void FormTidy::Apply(QWidget* page) {
  std::vector<QWidget*> labels;
  int width = 0;
  for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
    // Only the fields made to grow (text, sliders) take more than their natural width.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int row = 0; row < form->rowCount(); ++row) {
      // A row of its own first: Qt keeps it where the field goes, so it answers as the field.
      if (QLayoutItem* item = form->itemAt(row, QFormLayout::SpanningRole)) {
        if (QWidget* field = item->widget()) {
          FormTidy::CapOwnRow(field);
          // A switch, a button or a list of fixed entries keeps its own width; a note wraps
          // in the whole row.
          if (!Grows(field) && qobject_cast<QLabel*>(field) == nullptr) {
            form->setAlignment(field, Qt::AlignLeft);
          }
        }
        continue;
      }
      if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole)) {
        if (QWidget* label = item->widget()) {
          labels.push_back(label);
          width = std::max(width, label->sizeHint().width());
        }
      }
      if (QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole)) {
        if (QWidget* field = item->widget()) {
          CapWidth(field, kFieldChars);
        }
      }
    }
  }
  for (QWidget* label : labels) {
    label->setMinimumWidth(width);
  }
}

}  // namespace tw
