#pragma once

#include "services/desktop/tray_service.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace kv {

// The desktop's tray (StatusNotifier or the XEmbed tray) through QSystemTrayIcon and its QMenu.
class SystemTray final : public TrayIcon
{
    Q_OBJECT
public:
    SystemTray();
    ~SystemTray() override;

    Result<void> build(const QString &iconPath, const QList<MenuItem> &menu) override;
    void popUpMenu() override;
    void destroy() override;

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace kv
