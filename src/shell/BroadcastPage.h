#pragma once

#include <QWidget>

namespace tw {

// The page "Содержимое трансляции": its own page set, with the page "Плейлист" (filled by the
// playlist facet).
class BroadcastPage : public QWidget {
  Q_OBJECT
 public:
  explicit BroadcastPage(QWidget* parent = nullptr);
};

}  // namespace tw
