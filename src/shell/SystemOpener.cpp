/*
 * Hands a path to whatever opens files: the function held in FileHandOffs when one is set,
 * otherwise the desktop's own opener, whose refusal is shown in a warning box.
 */
#include "shell/SystemOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "files/FileHandOffs.h"
#include "platform/system/LocalPath.h"

namespace tw {

void OpenWithDesktop(const QString& path) {
  if (!QDesktopServices::openUrl(LocalPath::FileUrl(path))) {
    QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Открыть"),
                         QStringLiteral("Система не смогла открыть «%1»: для него не "
                                        "назначена программа или нет средства открытия "
                                        "файлов рабочего стола.")
                             .arg(path));
  }
}

void OpenInSystem(const FileHandOffs& handOffs, const QString& path) {
  // The hand-off may be empty, so it is tested before the call.
  if (handOffs.openInSystem) {
    handOffs.openInSystem(path);
  } else {
    OpenWithDesktop(path);
  }
}

}  // namespace tw
