#pragma once

#include <QIcon>

namespace tw {

// The picture of a command: the desktop's icon theme by its freedesktop name, else our own
// picture of that name from the resources, so a desktop without a theme still shows one.
QIcon CommandIcon(const char* themeName);

// The program's own icon (window, tray, About).
QIcon ProgramIcon();

// Registers the shell's resources (icons, skins) once; the functions above call it.
void RegisterShellResources();

}  // namespace tw
