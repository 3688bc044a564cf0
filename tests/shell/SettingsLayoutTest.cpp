#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <set>

#include "shell/ShellFixture.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

// Every settings page, shown in turn in a window of the given size.
class SettingsLayoutTest : public ShellTest {
 protected:
  // Calls check(page caption, page) for every page of the settings tree.
  template <typename Check>
  void ForEachPage(QSize size, Check check) {
    window->resize(size);
    window->findChild<QTabWidget*>(u"PageControl2"_s)
        ->setCurrentWidget(Find<QWidget>("PageSettings"));
    auto* tree = Find<QTreeWidget>("SettingsTree");
    auto* pages = Find<QStackedWidget>("SettingsPages");
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
      tree->setCurrentItem(*it);
      QApplication::processEvents();
      auto* scroll = qobject_cast<QScrollArea*>(pages->currentWidget());
      ASSERT_NE(scroll, nullptr);
      SCOPED_TRACE((*it)->text(0).toStdString());
      check(scroll->widget());
    }
  }

  static bool Shown(const QWidget* w, const QWidget* page) { return w->isVisibleTo(page); }

  // No port, nick, path or number on the page stretches across a wide screen.
  static void ExpectReadableFields(QWidget* page) {
    const int widest = page->fontMetrics().averageCharWidth() * 100;
    for (QWidget* field : page->findChildren<QWidget*>()) {
      const bool isField = (qobject_cast<QLineEdit*>(field) &&
                            !qobject_cast<QAbstractSpinBox*>(field->parentWidget()) &&
                            !qobject_cast<QComboBox*>(field->parentWidget())) ||
                           qobject_cast<QSpinBox*>(field) || qobject_cast<QComboBox*>(field) ||
                           qobject_cast<QSlider*>(field) || qobject_cast<QProgressBar*>(field);
      if (isField && Shown(field, page)) {
        EXPECT_LE(field->width(), widest) << field->objectName().toStdString();
      }
    }
  }
};

// On a wide screen a field stays as wide as its text needs: no port, nick or number stretches
// across 1,900 px; and the fields of one page start in one line below each other.
TEST_F(SettingsLayoutTest, FieldsKeepAReadableWidthAndStartInOneLineOnAWideScreen) {
  ForEachPage(QSize(1920, 1080), [](QWidget* page) {
    ExpectReadableFields(page);
    std::set<int> starts;
    for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
      for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        if (label != nullptr && field != nullptr && field->widget() != nullptr &&
            Shown(field->widget(), page)) {
          starts.insert(field->widget()->mapTo(page, QPoint(0, 0)).x());
        }
      }
    }
    EXPECT_LE(starts.size(), 1u) << "fields start at " << starts.size() << " places";
  });
}

// The file search, the converter and the news message are forms like the settings pages, and
// keep their rule.
TEST_F(SettingsLayoutTest, OtherPagesFieldsKeepAReadableWidthOnAWideScreen) {
  window->resize(1920, 1080);
  const std::pair<QString, const char*> pages[] = {{u"Поиск файлов"_s, "PageSearch"},
                                                   {u"Конвертирование"_s, "PageConvert"},
                                                   {u"Новости"_s, "PageNews"}};
  for (const auto& [caption, name] : pages) {
    SCOPED_TRACE(name);
    window->ShowPage(caption);
    QApplication::processEvents();
    QWidget* page = Find<QWidget>(name);
    ASSERT_TRUE(page->isVisible());
    ExpectReadableFields(page);
  }
}

// The statistics' commands stay by the figures they refresh or clear, at the first size and on
// a wide screen, not at the far edge of the window.
TEST_F(SettingsLayoutTest, TheStatisticsCommandsSitByTheFigures) {
  for (const QSize size : {QSize(984, 719), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window->resize(size);
    window->ShowPage(u"Информация"_s);
    QApplication::processEvents();
    QWidget* page = Find<QWidget>("PageInfo");
    ASSERT_TRUE(page->isVisible());
    QRect figures;
    // From the captions to where the texts end, whatever width the form gives their labels.
    for (const char* name : {"StatPeakListeners", "StatTrackLoudness"}) {
      QWidget* value = Find<QWidget>(name);
      const QWidget* caption =
          value->parentWidget()->findChild<QFormLayout*>()->labelForField(value);
      ASSERT_NE(caption, nullptr);
      figures |= QRect(caption->mapTo(page, QPoint(0, 0)), caption->size());
      figures |= QRect(value->mapTo(page, QPoint(0, 0)),
                       QSize(std::min(value->width(), value->sizeHint().width()), value->height()));
    }
    const int near = page->fontMetrics().height() * 3;
    for (const char* name : {"ButtonRefreshStatistics", "ButtonResetStatistics", "ButtonCodecs"}) {
      const QWidget* button = Find<QWidget>(name);
      const QRect at(button->mapTo(page, QPoint(0, 0)), button->size());
      EXPECT_TRUE(at.intersects(figures.adjusted(-near, -near, near, near)))
          << name << " at " << at.x() << "," << at.y() << "; figures end at " << figures.right()
          << "," << figures.bottom();
    }
  }
}

// In the window's first size nothing is cut: every switch, button and one-line label gets the
// width its caption needs.
TEST_F(SettingsLayoutTest, NoCaptionIsCutInTheFirstWindow) {
  ForEachPage(QSize(984, 719), [](QWidget* page) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
      auto* label = qobject_cast<QLabel*>(w);
      const bool caption = qobject_cast<QAbstractButton*>(w) != nullptr ||
                           (label != nullptr && !label->wordWrap() && !label->text().isEmpty());
      if (caption && Shown(w, page)) {
        EXPECT_GE(w->width(), w->minimumSizeHint().width())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
      }
    }
  });
}

}  // namespace
}  // namespace tw::test
