/*
 * Draws list items as rich text and opens the links in them. Painting, measuring and hit testing
 * each build a new document through the same Prepare step, so a click is tested against the layout
 * that was painted.
 */
#include "shell/MiniHtmlDelegate.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

#include "chat/MiniHtmlSanitizer.h"
#include "shell/SmileyDocument.h"

namespace tw {

namespace {

constexpr int kMargin = 2;

int TextWidth(const QStyleOptionViewItem& option) {
  int width = option.rect.width();
  // The viewport's width counts rather than the item's, since the item's rectangle may not be set
  // yet when a size is asked for. The floor of 1 matters because a negative text width would turn
  // wrapping off.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
    width = view->viewport()->width();
  }
  return qMax(width - 2 * kMargin, 1);
}

void Prepare(SmileyDocument& doc, const QStyleOptionViewItem& option, const QModelIndex& index) {
  doc.setDefaultFont(option.font);
  doc.setDocumentMargin(kMargin);
  // Takes the sanitized form and not the stored line, because setHtml acts on the tags it is
  // given.
  doc.setHtml(index.data(MiniHtmlDelegate::kSafeRole).toString());
  doc.setTextWidth(TextWidth(option));
}

}  // namespace

void MiniHtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  // Without its text the style draws just the background and the selection; the document goes on
  // top.
  opt.text.clear();
  QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
  SmileyDocument doc;
  Prepare(doc, opt, index);
  painter->save();
  painter->translate(opt.rect.topLeft());
  painter->setClipRect(QRect(QPoint(), opt.rect.size()));
  doc.drawContents(painter);
  painter->restore();
}

QSize MiniHtmlDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const int width = TextWidth(option);
  // Another width wraps the lines differently, so all remembered sizes are void.
  if (width != heightsWidth_) {
    heights_.clear();
    heightsWidth_ = width;
  }
  if (const auto known = heights_.constFind(index.row()); known != heights_.constEnd()) {
    return *known;
  }
  SmileyDocument doc;
  Prepare(doc, option, index);
  const QSize size = doc.size().toSize();
  heights_.insert(index.row(), size);
  return size;
}

bool MiniHtmlDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    SmileyDocument doc;
    Prepare(doc, option, index);
    // The document starts at 0, 0, so the click is made relative to the item's corner, matching
    // the translate in paint.
    const QString anchor =
        doc.documentLayout()->anchorAt(mouse->position() - option.rect.topLeft());
    if (MiniHtmlSanitizer::IsOpenableLink(anchor)) {
      QDesktopServices::openUrl(QUrl(anchor));
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace tw
