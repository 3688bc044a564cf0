/*
 * Checks whether the hand-off holds a callable, which then replaces the desktop opener entirely;
 * otherwise the path becomes a file URL for QDesktopServices.
 */
#include "shell/SystemOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include "files/FileHandOffs.h"

namespace tw {

void OpenInSystem(const FileHandOffs& handOffs, const QString& path) {
  if (handOffs.openInSystem) {
    handOffs.openInSystem(path);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
}

}  // namespace tw
