#pragma once

#include <QWidget>
#include <memory>

#include "shell/PageBindings.h"

namespace Ui {
class NoticeTextsPage;
}

namespace tw {

struct NoticeTexts;

// The page "Текст уведомлений": the four notice texts, each editable in place, beside their
// descriptions. Edits are the texts the next messages quote.
class NoticeTextsPage : public QWidget {
  Q_OBJECT
 public:
  explicit NoticeTextsPage(NoticeTexts& notices, QWidget* parent = nullptr);
  ~NoticeTextsPage() override;

 private:
  std::unique_ptr<Ui::NoticeTextsPage> ui_;
  PageBindings bindings_;
};

}  // namespace tw
