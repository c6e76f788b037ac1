#include "app/window_class.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace kv {
namespace {

class WindowClassFilter : public QObject
{
public:
    WindowClassFilter(const QByteArray &windowClass, QObject *parent)
        : QObject(parent)
    {
        const QByteArray instance = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
        m_value = instance + '\0' + windowClass + '\0';
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::PlatformSurface
            || static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                   != QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isTopLevel())
            return false;
#if QT_CONFIG(xcb)
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_CLASS,
                                XCB_ATOM_STRING, 8, uint32_t(m_value.size()), m_value.constData());
            xcb_flush(connection);
        }
#endif
        return false;
    }

private:
    QByteArray m_value;
};

} // namespace

void installWindowClass(const QByteArray &windowClass)
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    qGuiApp->installEventFilter(new WindowClassFilter(windowClass, qGuiApp));
}

} // namespace kv
