/*
 * Enables the menu's item N8 and binds it to the remote control's Menu value; a menu without N8 is
 * left alone.
 */
#include "shell/RemoteControlMenu.h"

#include <QAction>
#include <QMenu>

#include "remote/RemoteControl.h"
#include "shell/Binding.h"

using namespace Qt::StringLiterals;

namespace tw {

void AttachRemoteControlMenu(QMenu* mainMenu, RemoteControl& remote) {
  if (auto* item = mainMenu->findChild<QAction*>(u"N8"_s)) {
    item->setEnabled(true);
    Bind(item, remote.Menu);
  }
}

}  // namespace tw
