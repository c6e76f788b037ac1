#include "windows/bring_to_front.h"

#include "providers/app_visibility.h"
#include "utils/log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <exception>

namespace kv {

namespace {

QPointer<QWindow> &mainWindowSlot()
{
    static QPointer<QWindow> window;
    return window;
}

} // namespace

void setAppMainWindow(QWindow *window)
{
    mainWindowSlot() = window;
}

QWindow *appMainWindow()
{
    if (QWindow *w = mainWindowSlot())
        return w;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        if (w->objectName() == QLatin1String("vorrickApp"))
            return w;
    }
    return nullptr;
}

void bringAppWindowToFront()
{
    try {
        appVisibilitySource().setTrayWindowVisible(true);
        QWindow *w = appMainWindow();
        if (!w)
            return;
        if (w->windowStates() & Qt::WindowMinimized)
            w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
        w->requestActivate();
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("bringAppWindowToFront lỗi (bỏ qua): ") + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace kv
