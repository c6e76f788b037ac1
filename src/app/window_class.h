#pragma once

#include <QByteArray>

namespace kv {

// On X11 every top-level window of the process gets the window class `windowClass` (the instance part
// stays the program's file name), set as the window is created and before it is shown, so that a
// launcher matches the window to the desktop entry whose StartupWMClass names it. Qt itself would use
// the application name, which also names the settings and data folders and so cannot change. Does
// nothing on other platforms.
void installWindowClass(const QByteArray &windowClass);

} // namespace kv
