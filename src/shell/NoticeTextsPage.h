#pragma once

#include <QWidget>

#include "shell/PageBindings.h"

class QTreeWidget;

namespace tw {

struct NoticeTexts;

// The page "Текст уведомлений": the four notice texts, each editable in place, beside their
// descriptions. Edits are the texts the next messages quote.
class NoticeTextsPage : public QWidget {
  Q_OBJECT
 public:
  explicit NoticeTextsPage(NoticeTexts& notices, QWidget* parent = nullptr);

 private:
  PageBindings bindings_;
  QTreeWidget* list_ = nullptr;
};

}  // namespace tw
