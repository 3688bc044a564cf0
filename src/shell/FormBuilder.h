#pragma once

#include <QString>
#include <QStringList>

#include "station/Observable.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace tw {

// Lays out the controls of one page top to bottom: rows go into the group opened last (or
// into a group without a title before the first group). Bound controls are tied to their state with
// Binding; every control gets the object name given.
class FormBuilder {
 public:
  explicit FormBuilder(QWidget* page);

  QGroupBox* Group(const QString& title);

  QCheckBox* Check(const char* name, const QString& caption, Observable<bool>& state);
  QCheckBox* Check(const char* name, const QString& caption, bool on);
  QRadioButton* Radio(const char* name, const QString& caption, Observable<bool>& state);
  QRadioButton* Radio(const char* name, const QString& caption);
  QLineEdit* Line(const char* name, const QString& label, Observable<QString>& state);
  QSpinBox* Spin(const char* name, const QString& label, Observable<int>& state, int min, int max);
  QSlider* Slider(const char* name, const QString& label, Observable<int>& state, int min, int max);
  // An editable box whose text is the state, offering items.
  QComboBox* EditCombo(const char* name, const QString& label, const QStringList& items,
                       Observable<QString>& state);
  // A list of fixed entries whose index is the state.
  QComboBox* IndexCombo(const char* name, const QString& label, const QStringList& items,
                        Observable<int>& state);
  // A list of fixed entries bound to nothing (yet), showing entry `current`.
  QComboBox* Combo(const char* name, const QString& label, const QStringList& items, int current);
  QLabel* Note(const QString& text);
  // Any other control as a row of its own (a button, a panel).
  void Row(QWidget* field) { AddRow(field); }
  void Row(const QString& label, QWidget* field) { AddRow(label, field); }
  // Pushes the rows to the top of the page.
  void Finish();

 private:
  QFormLayout* Form();
  void AddRow(const QString& label, QWidget* field);
  void AddRow(QWidget* field);

  QWidget* page_;
  QVBoxLayout* column_;
  QWidget* formOwner_ = nullptr;
  QFormLayout* form_ = nullptr;
};

}  // namespace tw
