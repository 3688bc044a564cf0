#pragma once

#include <QTextBrowser>

namespace tw {

// A one-line mini-HTML label (HTMLabel1): shows a listener's text only through the
// sanitizer, with the smiley pictures; a link opens in the browser only when the operator
// clicks it, and only an http or https one.
class MiniHtmlLabel : public QTextBrowser {
  Q_OBJECT
 public:
  explicit MiniHtmlLabel(QWidget* parent = nullptr);

  void SetMiniHtml(const QString& text);
  const QString& MiniHtml() const { return text_; }

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QString text_;
};

}  // namespace tw
