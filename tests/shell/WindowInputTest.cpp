#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QWheelEvent>

#include "shell/CommandKeys.h"
#include "shell/ScreenFit.h"
#include "shell/ShellFixture.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

// What a field shows, whichever kind it is.
QString ValueOf(QWidget* field) {
  if (auto* combo = qobject_cast<QComboBox*>(field)) {
    return combo->currentText() + u'#' + QString::number(combo->currentIndex());
  }
  return qobject_cast<QAbstractSpinBox*>(field)->text();
}

// Two steps of the wheel each way over the middle of the field, as a mouse gives them.
void Wheel(QWidget* field) {
  for (const int delta : {120, 120, -120, -120, -120}) {
    const QPointF at(field->width() / 2.0, field->height() / 2.0);
    QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &wheel);
  }
}

bool Activate(QWidget* window) {
  window->activateWindow();
  for (int i = 0; i < 100 && !window->isActiveWindow(); ++i) {
    QApplication::processEvents();
  }
  return window->isActiveWindow();
}

// Every spin box and combo box of every settings page keeps its value under the wheel until
// it has the focus; then it takes the wheel.
TEST_F(ShellTest, TheWheelChangesOnlyAFocusedField) {
  ASSERT_TRUE(Activate(window.get()));
  auto* pages = Find<QStackedWidget>("SettingsPages");
  for (int p = 0; p < pages->count(); ++p) {
    pages->setCurrentIndex(p);
    QWidget* page = pages->widget(p);
    QList<QWidget*> fields;
    for (QWidget* child : page->findChildren<QWidget*>()) {
      if ((qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QComboBox*>(child)) &&
          child->isEnabled()) {
        fields.append(child);
      }
    }
    QWidget* focused = nullptr;
    for (QWidget* field : fields) {
      const QString before = ValueOf(field);
      Wheel(field);
      EXPECT_EQ(ValueOf(field), before)
          << page->windowTitle().toStdString() << " " << field->objectName().toStdString();
      // The priority is left alone: the test process would take it.
      if (focused == nullptr && field->objectName() != u"sComboBox5"_s &&
          (qobject_cast<QSpinBox*>(field) ||
           (qobject_cast<QComboBox*>(field) && qobject_cast<QComboBox*>(field)->count() > 1))) {
        focused = field;
      }
    }
    if (focused != nullptr) {
      focused->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(focused->hasFocus()) << focused->objectName().toStdString();
      const QString before = ValueOf(focused);
      const QPointF at(focused->width() / 2.0, focused->height() / 2.0);
      QWheelEvent wheel(at, focused->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(focused, &wheel);
      QWheelEvent back(at, focused->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
      if (ValueOf(focused) == before) {
        QApplication::sendEvent(focused, &back);
      }
      EXPECT_NE(ValueOf(focused), before) << focused->objectName().toStdString();
      focused->clearFocus();
    }
  }
}

// The main commands have keys: shown in the menu, named in the buttons' hints, and working
// from anywhere in the window (the window holds the menu's entries).
TEST_F(ShellTest, TheMainCommandsHaveKeysInTheMenuAndTheHints) {
  const struct {
    const char* action;
    const char* button;
    QKeySequence key;
  } cases[] = {
      {"N118", "Button1", StartRadioKey()},          {"N119", "Button2", StopRadioKey()},
      {"N132", "Button16", PreviousTrackKey()},      {"N131", "Button17", NextTrackKey()},
      {"N117", "ButtonRecordMode", MicrophoneKey()}, {"N129", nullptr, ExitKey()},
      {nullptr, "ButtonMainMenu", MainMenuKey()},
  };
  for (const auto& c : cases) {
    if (c.action != nullptr) {
      auto* action = Find<QAction>(c.action);
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(action->shortcut(), c.key) << c.action;
      EXPECT_TRUE(window->actions().contains(action)) << c.action;
    }
    if (c.button != nullptr) {
      EXPECT_TRUE(Find<QWidget>(c.button)->toolTip().endsWith(
          u" ("_s + c.key.toString(QKeySequence::NativeText) + u')'))
          << c.button;
    }
  }
  // Ctrl+Q runs "Выйти": the window closes through the station's close step.
  Find<QAction>("N129")->activate(QAction::Trigger);
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

// The window's frame stays inside the available area, whatever size it was given.
TEST(ScreenFitTest, TheFrameComesBackInsideTheAvailableArea) {
  const QRect available(0, 28, 1366, 740);  // a panel of 28 px at the top
  const QMargins frame(4, 30, 4, 4);
  struct Case {
    QRect client;
    QRect fitted;
  };
  const Case cases[] = {
      {{165, 40, 1036, 719}, {165, 58, 1036, 706}},   // too tall by the frame: moves, shrinks
      {{100, 100, 800, 600}, {100, 100, 800, 600}},   // fits: unchanged
      {{-50, 0, 3000, 2000}, {4, 58, 1358, 706}},     // larger than the screen: the screen
      {{1300, 700, 400, 300}, {962, 464, 400, 300}},  // off the bottom right: moved in
  };
  for (const Case& c : cases) {
    const QRect fitted = ScreenFit::Fit(c.client, frame, available);
    EXPECT_EQ(fitted, c.fitted) << c.client.x() << "," << c.client.y();
    EXPECT_TRUE(available.contains(fitted.marginsAdded(frame)));
  }
}

TEST_F(ShellTest, AStoredGeometryLargerThanTheScreenComesBackInsideIt) {
  const QRect available = window->screen()->availableGeometry();
  window->hide();
  window->setGeometry(-100, -100, available.width() * 2, available.height() * 2);
  window->show();
  QApplication::processEvents();
  // The offscreen screen is narrower than the window's least width; the height and the
  // corner are what must come back.
  const QRect frame = window->frameGeometry();
  EXPECT_LE(frame.height(), available.height());
  EXPECT_GE(frame.top(), available.top());
  EXPECT_LE(frame.bottom(), available.bottom());
  EXPECT_GE(frame.left(), available.left());
}

}  // namespace
}  // namespace tw::test
