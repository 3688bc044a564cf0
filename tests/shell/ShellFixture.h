#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>

#include "shell/MainWindow.h"
#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw::test {

// A started station in a fresh folder (no options.ini) and its window, shown offscreen.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StationOptions options;
    options.folder = dir.path();
    options.keyFolder = dir.path() + QStringLiteral("/keys");
    station = std::make_unique<Station>(options, prompt);
    window = std::make_unique<MainWindow>(*station);
    station->Start();
    window->show();
  }

  void TearDown() override {
    window.reset();  // the window goes first: its bindings observe the station
    station.reset();
  }

  template <typename T>
  T* Find(const char* name) const {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // A left click as the operator makes it: press and release at one point.
  static void Click(QWidget* target, QPoint at) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }

  QTemporaryDir dir;
  RecordingPrompt prompt;
  std::unique_ptr<Station> station;
  std::unique_ptr<MainWindow> window;
};

}  // namespace tw::test
