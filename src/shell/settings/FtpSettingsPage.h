#pragma once

#include <QWidget>

namespace tw {

class Station;

// Settings page "FTP": the publication account, the content of the published record and when
// to publish.
class FtpSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit FtpSettingsPage(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
