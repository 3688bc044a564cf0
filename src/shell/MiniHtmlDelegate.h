#pragma once

#include <QHash>
#include <QStyledItemDelegate>

namespace tw {

// Paints the items of a list as sanitized mini-HTML with the smiley pictures (HTMListBox1).
// An item keeps its stored line in kLineRole; the view shows only the sanitized form. A
// click on an http or https link opens it in the browser; nothing else is opened.
class MiniHtmlDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kLineRole = Qt::UserRole;      // the line as stored
  static constexpr int kSafeRole = Qt::UserRole + 1;  // its sanitized form

  using QStyledItemDelegate::QStyledItemDelegate;

  // The view was emptied, or its first rows removed: the remembered heights go too.
  void Forget() { heights_.clear(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  // Each line's size at the width it was laid out for, so a view of thousands of lines lays
  // out a new line without laying out all the others again. Lines are only ever appended,
  // and removed only by a Forget, so a row number names one line.
  mutable QHash<int, QSize> heights_;
  mutable int heightsWidth_ = -1;
};

}  // namespace tw
