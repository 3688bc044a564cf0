#pragma once

#include <QWidget>
#include <array>

class QAbstractButton;
class QLabel;

namespace tw {

class Station;

// The page "Информация": the statistics with their refresh and reset, the help text on
// common problems, the maker's links and the version strip.
class InfoPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStatisticCount = 7;

  explicit InfoPage(Station& station, QWidget* parent = nullptr);

  // Shows the counters as they are now.
  void Refresh();
  // "Установленные кодеки", wired by the window's broadcast commands.
  QAbstractButton* CodecsButton() const { return codecs_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QAbstractButton* codecs_ = nullptr;
  QWidget* BuildStatistics();
  QWidget* BuildProblems();
  QWidget* BuildVersions();
  void ShowLoudness();

  Station& station_;
  std::array<QLabel*, kStatisticCount> values_{};
  QLabel* loudness_ = nullptr;  // the track on air: its loudness and gain
};

}  // namespace tw
