/*
 * Implements the two-way ties between Qt widgets and observable state. Each two-way Bind first
 * calls Follow, which shows the current value with the widget's signals blocked, and then connects
 * the widget's change signal to state.Set. That order keeps the first display from being written
 * back as an edit. The lambdas hold the state by reference, so it has to live as long as the
 * widget.
 */
#include "shell/Binding.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>
#include <algorithm>

namespace tw {
namespace {

// setChecked(false) is ignored for the checked member of an exclusive group; lift the
// exclusivity for that one step so the button can show "off".
void ShowChecked(QAbstractButton* button, bool on) {
  // Leaves early when nothing changes, so a group's exclusivity is not lifted needlessly.
  if (button->isChecked() == on) {
    return;
  }
  if (on) {
    // An exclusive group unchecks its previous button itself. That button's signals are not
    // blocked, so its own binding still hears of it.
    button->setChecked(true);
    return;
  }
  QButtonGroup* group = button->group();
  if (group != nullptr && group->exclusive()) {
    group->setExclusive(false);
    button->setChecked(false);
    group->setExclusive(true);
  } else if (button->autoExclusive()) {
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
  } else {
    button->setChecked(false);
  }
}

}  // namespace

void Bind(QLineEdit* edit, Observable<QString>& state) {
  Follow<QString>(edit, state, [edit](const QString& value) {
    // setText moves the cursor to the end, so rewriting equal text would disturb someone typing in
    // the middle.
    if (edit->text() != value) {
      edit->setText(value);
    }
  });
  QObject::connect(edit, &QLineEdit::textChanged, edit,
                   [&state](const QString& text) { state.Set(text); });
}

void Bind(QAbstractButton* checkable, Observable<bool>& state) {
  checkable->setCheckable(true);
  Follow<bool>(checkable, state, [checkable](const bool& on) { ShowChecked(checkable, on); });
  QObject::connect(checkable, &QAbstractButton::toggled, checkable,
                   [&state](bool on) { state.Set(on); });
}

void BindChoice(QAbstractButton* radio, Observable<int>& state, int value) {
  radio->setCheckable(true);
  Follow<int>(radio, state,
              [radio, value](const int& chosen) { ShowChecked(radio, chosen == value); });
  QObject::connect(radio, &QAbstractButton::toggled, radio, [&state, value](bool on) {
    // Switching from the radio of value 1 to that of value 2 toggles both. Just the one going on
    // may write; the one going off does not know the new choice.
    if (on) {
      state.Set(value);
    }
  });
}

void Bind(QAction* checkable, Observable<bool>& state) {
  checkable->setCheckable(true);
  Follow<bool>(checkable, state, [checkable](const bool& on) { checkable->setChecked(on); });
  QObject::connect(checkable, &QAction::toggled, checkable, [&state](bool on) { state.Set(on); });
}

void Bind(QSpinBox* spin, Observable<int>& state) {
  // The spin box clamps to its range, and with signals blocked the clamped number is not written
  // back: with a range of 0 to 99, a state of 150 shows 99 and stays 150. Set the range before
  // binding.
  Follow<int>(spin, state, [spin](const int& value) { spin->setValue(value); });
  QObject::connect(spin, &QSpinBox::valueChanged, spin, [&state](int value) { state.Set(value); });
}

void Bind(QSlider* slider, Observable<int>& state) {
  Follow<int>(slider, state, [slider](const int& value) { slider->setValue(value); });
  QObject::connect(slider, &QSlider::valueChanged, slider,
                   [&state](int value) { state.Set(value); });
}

void Bind(QComboBox* editable, Observable<QString>& state) {
  // Must come before Follow: in a box that is not editable, setCurrentText can merely pick an
  // existing item, and free text would be lost.
  editable->setEditable(true);
  Follow<QString>(editable, state, [editable](const QString& value) {
    if (editable->currentText() != value) {
      editable->setCurrentText(value);
    }
  });
  QObject::connect(editable, &QComboBox::currentTextChanged, editable,
                   [&state](const QString& text) { state.Set(text); });
}

void BindIndex(QComboBox* combo, Observable<int>& state) {
  // Fill the list before binding. An empty box cannot take the index, and Qt normally selects item
  // 0 when the first items arrive, which would then overwrite the state.
  Follow<int>(combo, state, [combo](const int& index) { combo->setCurrentIndex(index); });
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                   [&state](int index) { state.Set(index); });
}

void BindText(QLabel* label, Observable<QString>& state) {
  Follow<QString>(label, state, [label](const QString& text) { label->setText(text); });
}

}  // namespace tw

namespace tw {

void BindProgress(QProgressBar* bar, Observable<int>& value, Observable<int>& maximum) {
  bar->setRange(0, 1);
  bar->setValue(0);
  // Both observers recompute the bar from value and maximum together, so the two may change in
  // either order. With value 12, a maximum of 10 shows 10, and raising it to 20 shows 12.
  Follow<int>(bar, maximum, [bar, &value](int max) {
    bar->setRange(0, std::max(1, max));
    bar->setValue(max > 0 ? std::min(value.Get(), max) : 0);
  });
  Follow<int>(bar, value, [bar, &maximum](int v) {
    // std::clamp requires its low bound not to exceed the high one, so a maximum below zero must
    // not reach it.
    bar->setValue(maximum.Get() > 0 ? std::clamp(v, 0, maximum.Get()) : 0);
  });
}

}  // namespace tw
