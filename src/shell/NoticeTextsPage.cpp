/*
 * Fills a two-column list with one row per notice text and keeps both in step: bindings_ carries a
 * text into column 0, and itemChanged carries an edit of column 0 back to the text with the same
 * row number.
 */
#include "shell/NoticeTextsPage.h"

#include <QHeaderView>

#include "chat/NoticeTexts.h"
#include "shell/ui_NoticeTextsPage.h"

namespace tw {

NoticeTextsPage::NoticeTextsPage(NoticeTexts& notices, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::NoticeTextsPage>()) {
  ui_->setupUi(this);
  QTreeWidget* list = ui_->NoticeList;
  for (int row = 0; row < NoticeTexts::kCount; ++row) {
    auto* item = new QTreeWidgetItem(list, {QString(), NoticeTexts::Description(row)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    bindings_.Show(notices.Text(row), [item](const QString& text) {
      // An edit comes back here through the state it has just set; the row already holds that text
      // then, so the round trip ends.
      if (item->text(0) != text) {
        item->setText(0, text);
      }
    });
  }
  // The texts take the width; the description column is as wide as its longest entry.
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // Connected after the rows are filled, so the filling is not taken for edits.
  connect(list, &QTreeWidget::itemChanged, this,
          [list, &notices](QTreeWidgetItem* item, int column) {
            if (column == 0) {
              notices.Text(list->indexOfTopLevelItem(item)).Set(item->text(0));
            }
          });
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
NoticeTextsPage::~NoticeTextsPage() = default;

}  // namespace tw
