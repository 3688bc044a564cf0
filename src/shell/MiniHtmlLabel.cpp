/*
 * Shows sanitized text in a text browser that does not follow links itself, and takes the pictures
 * from SmileyDocument instead of the browser's own loading.
 */
#include "shell/MiniHtmlLabel.h"

#include <QDesktopServices>

#include "chat/MiniHtmlSanitizer.h"
#include "shell/SmileyDocument.h"

namespace tw {

namespace {
constexpr int kLines = 2;  // room for one wrapped line
}  // namespace

MiniHtmlLabel::MiniHtmlLabel(QWidget* parent) : QTextBrowser(parent) {
  // With both switches off a click just emits anchorClicked, and the check below decides.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFixedHeight(fontMetrics().lineSpacing() * kLines + SmileyDocument::kSize / 2);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    if (MiniHtmlSanitizer::IsOpenableLink(url.toString())) {
      QDesktopServices::openUrl(url);
    }
  });
}

void MiniHtmlLabel::SetMiniHtml(const QString& text) {
  // Keeps the text as given, so MiniHtml returns it unsanitized.
  text_ = text;
  setHtml(MiniHtmlSanitizer::Sanitize(text));
}

QVariant MiniHtmlLabel::loadResource(int type, const QUrl& name) {
  return SmileyDocument::Smiley(type, name);
}

}  // namespace tw
