#pragma once

class QQmlEngine;
class QQuickWindow;

namespace kv {

// Gives back what pages that were left held: once `window` has drawn its next frame (the page shown
// instead is on screen first), `engine`'s unreachable objects are collected, the compiled
// components nothing uses any more are dropped, and the heap's free memory is returned to the system.
// Several calls before that frame make one release.
void releaseLeftPages(QQuickWindow *window, QQmlEngine *engine);

} // namespace kv
