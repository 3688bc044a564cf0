#pragma once

#include <QWidget>

namespace tw {

// A page whose content belongs to a facet that is not in the window yet; it holds its place
// (and its caption) in the page set.
class PlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  explicit PlaceholderPage(const QString& objectName, QWidget* parent = nullptr);
};

}  // namespace tw
