#pragma once

#include <QDialog>

namespace tw {

class InstallationSettings;

// "О программе" ("TAboutF"): the title and version, the maker's links, a close button.
class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 351;
  static constexpr int kHeight = 208;

  explicit AboutDialog(const InstallationSettings& installation, QWidget* parent = nullptr);

  // Centres the dialog on the screen and shows it modally.
  void ShowCentred();
};

}  // namespace tw
