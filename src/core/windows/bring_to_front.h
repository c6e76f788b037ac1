#pragma once

class QWindow;

namespace kv {

// Brings the main window to the front: marks it visible for the app's visibility (the tray's
// window-visible flag), restores it when minimised, shows, raises and focuses it. A failure is
// logged as "bringAppWindowToFront lỗi (bỏ qua): …" and never reaches the caller; without a main
// window it does nothing.
void bringAppWindowToFront();

// The main window. Without one set, the top-level window named "vorrickApp" (the root view) is used.
// Not owned; the window may go at any time.
void setAppMainWindow(QWindow *window);
QWindow *appMainWindow();

} // namespace kv
