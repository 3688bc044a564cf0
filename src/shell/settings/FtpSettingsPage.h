#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "FTP": the publication account and when to publish.
class FtpSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit FtpSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
