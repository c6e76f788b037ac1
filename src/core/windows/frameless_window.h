#pragma once

class QWindow;

namespace kv {

// What a frameless window's own title bar asks of the window manager. Each does nothing without a window.
bool windowMaximized(const QWindow *window);
void minimizeWindow(QWindow *window);
// Restores a maximised window, maximises any other.
void toggleWindowMaximized(QWindow *window);
// Lets the window manager move the window with the pointer from here on.
void startWindowMove(QWindow *window);

} // namespace kv
