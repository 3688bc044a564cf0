#pragma once

#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <functional>

#include "station/Observable.h"

class QAbstractButton;
class QWidget;
class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace tw {

// Ties widgets to the core's state: the widget shows the value at bind time, an edit in the
// widget sets the state, and a change of the state updates the widget with its signals
// blocked, so the two never ping-pong. The observer goes away with the widget. The state must
// outlive the widget (the station outlives its window). Main thread only.

// Calls show(value) now and at each change of state until owner is destroyed; owner's signals
// are blocked meanwhile.
template <typename T>
void Follow(QObject* owner, Observable<T>& state, std::function<void(const T&)> show) {
  {
    const QSignalBlocker blocker(owner);
    show(state.Get());
  }
  const int id = state.Observe([owner, show](const T& value) {
    const QSignalBlocker blocker(owner);
    show(value);
  });
  QObject::connect(owner, &QObject::destroyed, [&state, id] { state.Unobserve(id); });
}

void Bind(QLineEdit* edit, Observable<QString>& state);
// Check boxes and radio buttons. A radio button of an exclusive group can be cleared by the
// state too (the group then shows no choice, as the state says).
void Bind(QAbstractButton* checkable, Observable<bool>& state);
void Bind(QAction* checkable, Observable<bool>& state);
void Bind(QSpinBox* spin, Observable<int>& state);
void Bind(QSlider* slider, Observable<int>& state);
// An editable combo box: its text, free or picked from the list.
void Bind(QComboBox* editable, Observable<QString>& state);
void BindIndex(QComboBox* combo, Observable<int>& state);
// One radio button of a group whose choice is one number: checked while the state is value;
// checking it sets the state to value.
void BindChoice(QAbstractButton* radio, Observable<int>& state, int value);
// One way: the label shows the state.
void BindText(QLabel* label, Observable<QString>& state);
// A progress bar showing value of maximum. A maximum of 0 (nothing to do) shows an empty bar,
// never Qt's busy pattern of the range 0..0, which also costs a repaint every few ms.
void BindProgress(QProgressBar* bar, Observable<int>& value, Observable<int>& maximum);

}  // namespace tw
