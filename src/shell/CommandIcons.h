#pragma once

#include <QIcon>
#include <initializer_list>
#include <utility>

class QMenu;

namespace tw {

// The picture of a command: our own picture of that freedesktop name from the resources, so
// the window looks the same on every desktop; the desktop's theme only for a name we have no
// picture of.
QIcon CommandIcon(const char* themeName);

// Gives each entry of the menu (and of its sub-menus) captioned as listed its picture.
void SetMenuIcons(QMenu* menu,
                  std::initializer_list<std::pair<const char16_t*, const char*>> pictures);

// The program's own icon (window, tray, About).
QIcon ProgramIcon();

// Registers the shell's resources (icons, skins) once; the functions above call it.
void RegisterShellResources();

}  // namespace tw
