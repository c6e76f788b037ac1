#include "frameless_window.h"

#include <QWindow>

namespace kv {

bool windowMaximized(const QWindow *window)
{
    return window && (window->windowStates() & Qt::WindowMaximized);
}

void minimizeWindow(QWindow *window)
{
    if (window)
        window->showMinimized();
}

void toggleWindowMaximized(QWindow *window)
{
    if (!window)
        return;
    if (windowMaximized(window))
        window->showNormal();
    else
        window->showMaximized();
}

void startWindowMove(QWindow *window)
{
    if (window)
        window->startSystemMove();
}

} // namespace kv
