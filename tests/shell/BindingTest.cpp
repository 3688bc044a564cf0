#include "shell/Binding.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <functional>
#include <memory>

namespace tw {
namespace {

// One widget kind: how to bind it, how the operator edits it, what it shows.
template <typename T>
struct Case {
  const char* kind;
  std::function<QObject*(Observable<T>&)> bind;
  std::function<void(QObject*, const T&)> edit;
  std::function<T(QObject*)> shown;
};

// For every kind: the bound widget shows the value at bind time, an edit sets the state once,
// a state change reaches the widget without echoing back, and a destroyed widget is forgotten.
template <typename T>
void Check(const std::vector<Case<T>>& cases, const T& start, const T& edited, const T& set) {
  for (const Case<T>& c : cases) {
    SCOPED_TRACE(c.kind);
    Observable<T> state(start);
    int changes = 0;
    state.Observe([&](const T&) { ++changes; });
    std::unique_ptr<QObject> widget(c.bind(state));
    EXPECT_EQ(c.shown(widget.get()), start);

    c.edit(widget.get(), edited);
    EXPECT_EQ(state.Get(), edited);
    EXPECT_EQ(changes, 1);

    state.Set(set);
    EXPECT_EQ(c.shown(widget.get()), set);
    EXPECT_EQ(changes, 2);  // the widget did not set the state again

    widget.reset();
    state.Set(start);  // must not reach the destroyed widget
  }
}

TEST(BindingTest, TextWidgets) {
  Check<QString>(
      {
          {"QLineEdit",
           [](Observable<QString>& s) {
             auto* w = new QLineEdit;
             Bind(w, s);
             return w;
           },
           [](QObject* w, const QString& v) { static_cast<QLineEdit*>(w)->setText(v); },
           [](QObject* w) { return static_cast<QLineEdit*>(w)->text(); }},
          {"editable QComboBox",
           [](Observable<QString>& s) {
             auto* w = new QComboBox;
             w->addItems({QStringLiteral("64"), QStringLiteral("128")});
             Bind(w, s);
             return w;
           },
           [](QObject* w, const QString& v) {
             static_cast<QComboBox*>(w)->lineEdit()->setText(v);  // typed, not picked
           },
           [](QObject* w) { return static_cast<QComboBox*>(w)->currentText(); }},
      },
      QStringLiteral("128"), QStringLiteral("97"), QStringLiteral("64"));
}

TEST(BindingTest, CheckableWidgets) {
  Check<bool>(
      {
          {"QCheckBox",
           [](Observable<bool>& s) {
             auto* w = new QCheckBox;
             Bind(w, s);
             return w;
           },
           [](QObject* w, const bool& v) { static_cast<QCheckBox*>(w)->setChecked(v); },
           [](QObject* w) { return static_cast<QCheckBox*>(w)->isChecked(); }},
          {"QRadioButton",
           [](Observable<bool>& s) {
             auto* w = new QRadioButton;
             Bind(w, s);
             return w;
           },
           [](QObject* w, const bool& v) { static_cast<QRadioButton*>(w)->setChecked(v); },
           [](QObject* w) { return static_cast<QRadioButton*>(w)->isChecked(); }},
          {"checkable QAction",
           [](Observable<bool>& s) {
             auto* w = new QAction;
             Bind(w, s);
             return w;
           },
           [](QObject* w, const bool& v) { static_cast<QAction*>(w)->setChecked(v); },
           [](QObject* w) { return static_cast<QAction*>(w)->isChecked(); }},
      },
      false, true, false);
}

TEST(BindingTest, NumberWidgets) {
  Check<int>(
      {
          {"QSpinBox",
           [](Observable<int>& s) {
             auto* w = new QSpinBox;
             w->setRange(0, 100);
             Bind(w, s);
             return w;
           },
           [](QObject* w, const int& v) { static_cast<QSpinBox*>(w)->setValue(v); },
           [](QObject* w) { return static_cast<QSpinBox*>(w)->value(); }},
          {"QSlider",
           [](Observable<int>& s) {
             auto* w = new QSlider;
             w->setRange(0, 100);
             Bind(w, s);
             return w;
           },
           [](QObject* w, const int& v) { static_cast<QSlider*>(w)->setValue(v); },
           [](QObject* w) { return static_cast<QSlider*>(w)->value(); }},
          {"QComboBox index",
           [](Observable<int>& s) {
             auto* w = new QComboBox;
             w->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
             BindIndex(w, s);
             return w;
           },
           [](QObject* w, const int& v) { static_cast<QComboBox*>(w)->setCurrentIndex(v); },
           [](QObject* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
      },
      1, 2, 0);
}

TEST(BindingTest, LabelFollowsTheState) {
  Observable<QString> state(QStringLiteral("127.0.0.1"));
  QLabel label;
  BindText(&label, state);
  EXPECT_EQ(label.text(), QStringLiteral("127.0.0.1"));
  state.Set(QStringLiteral("10.0.0.5"));
  EXPECT_EQ(label.text(), QStringLiteral("10.0.0.5"));
}

// Stored choices of one radio group: checking one clears its sibling's state, and a state that
// clears the checked button leaves the group without a choice instead of being ignored.
TEST(BindingTest, ExclusiveRadioGroupFollowsItsStates) {
  // The states outlive the widgets, as the station outlives its window.
  Observable<bool> first(true);
  Observable<bool> second(false);
  Observable<bool> third(true);
  QButtonGroup group;
  QWidget parent;
  auto* a = new QRadioButton(&parent);
  auto* b = new QRadioButton(&parent);
  Bind(a, first);
  Bind(b, second);

  second.Set(true);  // as a stored choice read later wins
  EXPECT_TRUE(b->isChecked());
  EXPECT_FALSE(a->isChecked());
  EXPECT_FALSE(first.Get());

  second.Set(false);
  EXPECT_FALSE(b->isChecked());
  EXPECT_FALSE(a->isChecked());
  EXPECT_TRUE(b->autoExclusive());

  auto* c = new QRadioButton(&parent);
  c->setAutoExclusive(false);
  group.addButton(c);
  Bind(c, third);
  third.Set(false);
  EXPECT_FALSE(c->isChecked());
  EXPECT_TRUE(group.exclusive());
}

}  // namespace
}  // namespace tw
