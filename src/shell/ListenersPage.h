#pragma once

#include <QWidget>

namespace tw {

class Station;

// The page "Слушатели": its own page set with the chat and radio listener pages, whose
// captions carry the station's listener counts.
class ListenersPage : public QWidget {
  Q_OBJECT
 public:
  explicit ListenersPage(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
