#include "shell/NoticeTextsPage.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "chat/NoticeTexts.h"

namespace tw {

using namespace Qt::StringLiterals;

NoticeTextsPage::NoticeTextsPage(NoticeTexts& notices, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setObjectName(u"NoticeList"_s);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({u"Текст уведомления"_s, u"Описание"_s});
  for (int row = 0; row < NoticeTexts::kCount; ++row) {
    auto* item = new QTreeWidgetItem(list_, {QString(), NoticeTexts::Description(row)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    bindings_.Show(notices.Text(row), [item](const QString& text) {
      if (item->text(0) != text) {
        item->setText(0, text);
      }
    });
  }
  connect(list_, &QTreeWidget::itemChanged, this,
          [this, &notices](QTreeWidgetItem* item, int column) {
            if (column == 0) {
              notices.Text(list_->indexOfTopLevelItem(item)).Set(item->text(0));
            }
          });
  layout->addWidget(list_);
}

}  // namespace tw
