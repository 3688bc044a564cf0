#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace tw {

// The file list's "system" context menu: this desktop has no shell menu of its own to show, so
// it offers what the desktop offers for a file: "Открыть" (its opener) and the programs that
// declare the file's type ("Открыть с помощью").
class OpenWithMenu {
 public:
  static void Popup(const QString& path, const QPoint& at, QWidget* parent);
};

}  // namespace tw
