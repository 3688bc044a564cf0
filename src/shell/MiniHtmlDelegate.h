#pragma once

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

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace tw
