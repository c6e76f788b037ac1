#include "app/system_tray.h"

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
        const QString key = item.key;
        m_menu->addAction(item.label, this, [this, key] { Q_EMIT menuItemChosen(key); });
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
