/*
 * Builds a context menu for one file and shows it at a given point: one entry opens the file with
 * the desktop's default program, a submenu lists the applications found for it.
 */
#include "shell/OpenWithMenu.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include "platform/system/DesktopApplications.h"

using namespace Qt::StringLiterals;

namespace tw {

void OpenWithMenu::Popup(const QString& path, const QPoint& at, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(u"SystemContextMenu"_s);
  // popup() returns at once, so the menu lives on the heap and deletes itself on closing; the
  // handlers keep their own copies of path and app.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(u"Открыть"_s, menu,
                  [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
  QMenu* with = menu->addMenu(u"Открыть с помощью"_s);
  const QList<DesktopApplication> apps = DesktopApplications::ForFile(path);
  for (const DesktopApplication& app : apps) {
    with->addAction(app.name, menu, [app, parent] {
      const Result started = DesktopApplications::Launch(app);
      if (!started) {
        QMessageBox::warning(parent, app.name, started.error());
      }
    });
  }
  // With no application found the submenu stays visible but cannot be opened.
  with->setEnabled(!apps.isEmpty());
  menu->popup(at);
}

}  // namespace tw
