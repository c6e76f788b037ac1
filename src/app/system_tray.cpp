#include "app/system_tray.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace kv {

SystemTray::SystemTray() = default;

SystemTray::~SystemTray()
{
    destroy();
}

Result<void> SystemTray::build(const QString &iconPath, const QList<MenuItem> &menu)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return Error::other(QStringLiteral("không có khay hệ thống"));
    QImageReader reader(iconPath, "png");
    const QImage image = reader.read();
    if (image.isNull())
        return Error::other(QStringLiteral("không đọc được biểu tượng khay: ") + reader.errorString());

    m_menu = std::make_unique<QMenu>();
    for (const MenuItem &item : menu) {
        if (item.key.isEmpty()) {
            m_menu->addSeparator();
            continue;
        }
        // Queued: the choice may destroy this menu ("Thoát hẳn"), which must not happen while it still
        // delivers the click.
        const QString key = item.key;
        QAction *action = m_menu->addAction(item.label);
        connect(action, &QAction::triggered, this, [this, key] { Q_EMIT menuItemChosen(key); }, Qt::QueuedConnection);
    }
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QPixmap::fromImage(image)));
    m_icon->setToolTip(QStringLiteral("Kestrovane"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT leftPressed();
    });
    m_icon->show();
    return {};
}

void SystemTray::popUpMenu()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void SystemTray::destroy()
{
    if (m_icon) {
        m_icon->hide();
        m_icon.reset();
    }
    m_menu.reset();
}

} // namespace kv
