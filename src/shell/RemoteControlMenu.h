#pragma once

class QMenu;

namespace tw {

class RemoteControl;

// Ties the main menu's check item N8 "Удаленное управление" to the remote control: choosing it
// toggles the mark and logs in or off; --remote-control's tick shows on it too.
void AttachRemoteControlMenu(QMenu* mainMenu, RemoteControl& remote);

}  // namespace tw
