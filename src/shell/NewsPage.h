#pragma once

#include <QWidget>
#include <vector>

#include "shell/PageBindings.h"

class QLabel;
class QPlainTextEdit;

namespace tw {

class News;

// The page "Новости": the group "Сообщение" (the news line with "Объявить" and "Просмотр") and
// the group "Последние новости \"Last News\"" (the last-news editor with its tool bar, the build
// field and the preview HTMLabel2). It shows the news facet's state and calls its commands;
// the formatting buttons edit the editor's text at its cursor. Main thread only.
class NewsPage : public QWidget {
  Q_OBJECT
 public:
  explicit NewsPage(News& news, QWidget* parent = nullptr);

  QPlainTextEdit* Editor() const { return editor_; }

  // What a formatting button puts around (or in place of) the editor's selection.
  struct Format {
    const char* name;
    const char16_t* open;
    const char16_t* close;  // null: the button inserts open in place of the selection
  };
  static const std::vector<Format>& Formats();

 private:
  QWidget* BuildMessage();
  QWidget* BuildLastNews();
  void ApplyFormat(const Format& format);
  void ShowNewsLine();

  News& news_;
  QPlainTextEdit* editor_ = nullptr;
  QLabel* preview_ = nullptr;
  PageBindings bindings_;
};

}  // namespace tw
