#pragma once

#include <QWidget>
#include <functional>

namespace tw {

class Station;

// The groups "Качество радио пользователей" (the three buffering fields, sent to the chosen
// listener or to all) and "Рестарт радио" (pause and reason of the restart notice).
class ListenerQualityPanel : public QWidget {
  Q_OBJECT
 public:
  ListenerQualityPanel(Station& station, std::function<quint64()> selectedRow,
                       QWidget* parent = nullptr);
};

}  // namespace tw
