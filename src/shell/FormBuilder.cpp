#include "shell/FormBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shell/Binding.h"

namespace tw {

// Installs the column as the page's layout, so the page must not have one already.
FormBuilder::FormBuilder(QWidget* page) : page_(page), column_(new QVBoxLayout(page)) {}

QFormLayout* FormBuilder::Form() {
  if (form_ == nullptr) {
    // Rows before the first group sit in a group without a title, so they look like the rest
    // of the page and their fields start where the groups' fields do.
    Group(QString());
  }
  return form_;
}

QGroupBox* FormBuilder::Group(const QString& title) {
  auto* group = new QGroupBox(title, page_);
  form_ = new QFormLayout(group);
  formOwner_ = group;
  column_->addWidget(group);
  return group;
}

// Form() has to run before setParent, because it may be what sets formOwner_. With a null owner
// the field would become a window of its own.
void FormBuilder::AddRow(const QString& label, QWidget* field) {
  QFormLayout* form = Form();
  field->setParent(formOwner_);
  form->addRow(label, field);
}

void FormBuilder::AddRow(QWidget* field) {
  QFormLayout* form = Form();
  field->setParent(formOwner_);
  form->addRow(field);
}

QCheckBox* FormBuilder::Check(const char* name, const QString& caption, Observable<bool>& state) {
  QCheckBox* box = Check(name, caption, state.Get());
  Bind(box, state);
  return box;
}

QCheckBox* FormBuilder::Check(const char* name, const QString& caption, bool on) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(on);
  AddRow(box);
  return box;
}

// Radio buttons with the same parent exclude one another, so the choices of one question belong in
// one group and separate questions in separate groups.
QRadioButton* FormBuilder::Radio(const char* name, const QString& caption,
                                 Observable<bool>& state) {
  QRadioButton* button = Radio(name, caption);
  Bind(button, state);
  return button;
}

QRadioButton* FormBuilder::Radio(const char* name, const QString& caption) {
  auto* button = new QRadioButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  AddRow(button);
  return button;
}

QLineEdit* FormBuilder::Line(const char* name, const QString& label, Observable<QString>& state) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  if (label.isEmpty()) {
    AddRow(edit);  // a long text of its own: the whole row
  } else {
    AddRow(label, edit);
  }
  Bind(edit, state);
  return edit;
}

QSpinBox* FormBuilder::Spin(const char* name, const QString& label, Observable<int>& state, int min,
                            int max) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QString::fromLatin1(name));
  // The range precedes the binding because a new spin box accepts only 0 to 99: with a range of 0
  // to 200, a state of 150 applied earlier would be cut to 99. Slider keeps the same order for the
  // same reason.
  spin->setRange(min, max);
  AddRow(label, spin);
  Bind(spin, state);
  return spin;
}

QSlider* FormBuilder::Slider(const char* name, const QString& label, Observable<int>& state,
                             int min, int max) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(min, max);
  AddRow(label, slider);
  Bind(slider, state);
  return slider;
}

QComboBox* FormBuilder::EditCombo(const char* name, const QString& label, const QStringList& items,
                                  Observable<QString>& state) {
  auto* combo = new QComboBox;
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  // Without this, pressing Enter would add the typed text to the offered items.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(items);
  AddRow(label, combo);
  Bind(combo, state);
  return combo;
}

QComboBox* FormBuilder::IndexCombo(const char* name, const QString& label, const QStringList& items,
                                   Observable<int>& state) {
  QComboBox* combo = Combo(name, label, items, state.Get());
  BindIndex(combo, state);
  return combo;
}

QComboBox* FormBuilder::Combo(const char* name, const QString& label, const QStringList& items,
                              int current) {
  auto* combo = new QComboBox;
  combo->setObjectName(QString::fromLatin1(name));
  combo->addItems(items);
  // The entries must be in place first, since an empty box has no index to select. An index
  // outside the list leaves no entry selected.
  combo->setCurrentIndex(current);
  // An empty label gives the box the full width of the form instead of an empty label column.
  if (label.isEmpty()) {
    AddRow(combo);
  } else {
    AddRow(label, combo);
  }
  return combo;
}

QLabel* FormBuilder::Note(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  AddRow(label);
  return label;
}

// The stretch takes the height left over. A group opened after this call would land below it, at
// the bottom of the page.
void FormBuilder::Finish() {
  column_->addStretch(1);
}

}  // namespace tw
