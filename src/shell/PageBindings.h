#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <vector>

#include "station/Observable.h"

namespace tw {

// The observers a page puts on core state, taken off again when the page goes, so the core
// never calls into a widget that no longer exists.
class PageBindings {
 public:
  PageBindings() = default;
  PageBindings(const PageBindings&) = delete;
  PageBindings& operator=(const PageBindings&) = delete;
  ~PageBindings() {
    for (const auto& undo : undo_) {
      undo();
    }
  }

  // Calls show with the present value and after every change.
  template <typename T, typename F>
  void Show(Observable<T>& state, F show) {
    show(state.Get());
    const int id = state.Observe(show);
    undo_.push_back([&state, id] { state.Unobserve(id); });
  }

  // Two-way: the widget shows the state, and the operator's edits become the state. When the
  // core refuses a change and puts the old value back, the widget follows it.
  void Check(QAbstractButton* box, Observable<bool>& state) {
    Show(state, [box](bool on) {
      if (box->isChecked() != on) {
        box->setChecked(on);
      }
    });
    QObject::connect(box, &QAbstractButton::toggled, [&state](bool on) { state.Set(on); });
  }
  void Spin(QSpinBox* spin, Observable<int>& state) {
    Show(state, [spin](int value) {
      if (spin->value() != value) {
        spin->setValue(value);
      }
    });
    QObject::connect(spin, &QSpinBox::valueChanged, [&state](int value) { state.Set(value); });
  }
  void Line(QLineEdit* edit, Observable<QString>& state) {
    Show(state, [edit](const QString& text) {
      if (edit->text() != text) {
        edit->setText(text);
      }
    });
    QObject::connect(edit, &QLineEdit::textChanged,
                     [&state](const QString& text) { state.Set(text); });
  }

 private:
  std::vector<std::function<void()>> undo_;
};

}  // namespace tw
