/*
 * Keeps the program running in the tray when its window is closed, and ends it through quit().
 * init() builds the icon and hooks the main window; after that eventFilter() turns a close into a
 * hide, and tray clicks and menu choices bring the window back or quit. Whether the window counts
 * as visible is kept in appVisibilitySource(), not here. The tray factory has to be set and the
 * main window has to exist before init(), which does its work once.
 */
#include "services/desktop/tray_service.h"

#include "providers/app_visibility.h"
#include "providers/before_quit_hooks.h"
#include "services/sound/asset_directory.h"
#include "utils/log.h"
#include "windows/bring_to_front.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <exception>

namespace kv {

const QString TrayService::kIconAsset = QStringLiteral("tray/app_icon.png");

namespace {

TrayService::TrayFactory &trayFactory()
{
    static TrayService::TrayFactory factory;
    return factory;
}

std::function<void(int)> &exitFunction()
{
    static std::function<void(int)> exit;
    return exit;
}

} // namespace

TrayService &TrayService::instance()
{
    // Never deleted, so its destructor does not run during exit.
    static TrayService *service = new TrayService;
    return *service;
}

void TrayService::setTrayFactory(TrayFactory factory)
{
    trayFactory() = std::move(factory);
}

void TrayService::setExitFunction(std::function<void(int)> exit)
{
    exitFunction() = std::move(exit);
}

bool TrayService::windowVisible()
{
    return appVisibilitySource().trayWindowVisible();
}

void TrayService::setWindowVisible(bool visible)
{
    appVisibilitySource().setTrayWindowVisible(visible);
}

void TrayService::init()
{
    if (m_initialised)
        return;
    // Set before the work, so a failed set-up is not tried again by a later call.
    m_initialised = true;

    try {
        std::unique_ptr<TrayIcon> tray = trayFactory() ? trayFactory()() : nullptr;
        if (!tray)
            throw std::runtime_error("không có khay hệ thống");
        const QList<TrayIcon::MenuItem> menu{
            {QStringLiteral("show"), QStringLiteral("Mở Kestrovane")},
            {QString(), QString()},
            {QStringLiteral("quit"), QStringLiteral("Thoát hẳn")},
        };
        const Result<void> built = tray->build(assetPath(kIconAsset), menu);
        // The throw destroys the local icon and leaves m_tray null, as when there is no tray at
        // all.
        if (!built)
            throw std::runtime_error(built.error().toString().toStdString());
        connect(tray.get(), &TrayIcon::leftPressed, this, [] { bringAppWindowToFront(); });
        connect(tray.get(), &TrayIcon::rightPressed, this, [this] {
            if (m_tray)
                m_tray->popUpMenu();
        });
        connect(tray.get(), &TrayIcon::menuItemChosen, this, &TrayService::onTrayMenu);
        m_tray = std::move(tray);
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("TrayService: dựng khay lỗi (bỏ qua): ") + QString::fromUtf8(e.what()));
    }

    // Separate from the block above, so the window is followed even when the tray could not be
    // built.
    try {
        QWindow *window = appMainWindow();
        if (!window)
            throw std::runtime_error("chưa có cửa sổ chính");
        m_window = window;
        // Without a tray icon the user could not reopen a hidden window from there, so a close
        // then stays a real close.
        m_preventClose = m_tray != nullptr;
        window->installEventFilter(this);
        m_activeConnection = connect(window, &QWindow::activeChanged, this, [window] {
            if (window->isActive())
                setWindowVisible(true);
        });
        // Holds the state before the change, which the signal does not carry: maximised to normal
        // marks the window as shown, normal to maximised does not.
        auto lastState = std::make_shared<Qt::WindowState>(window->windowState());
        m_stateConnection = connect(window, &QWindow::windowStateChanged, this, [lastState](Qt::WindowState s) {
            // Restored from minimised or maximised: shown again. Minimising changes nothing.
            if (s != Qt::WindowMinimized && s != *lastState && *lastState != Qt::WindowNoState)
                setWindowVisible(true);
            *lastState = s;
        });
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("TrayService: chặn đóng cửa sổ lỗi (bỏ qua): ") + QString::fromUtf8(e.what()));
    }
}

bool TrayService::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_window && m_preventClose) {
        // ignore() tells Qt that the close was refused, and returning true keeps the event from
        // the window itself.
        event->ignore();
        m_window->hide();
        setWindowVisible(false);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TrayService::onTrayMenu(const QString &key)
{
    if (key == u"show")
        bringAppWindowToFront();
    else if (key == u"quit")
        quit();
}

void TrayService::quit()
{
    if (m_quitting)
        return;
    // Stays set while the hooks run, so a second quit request in that time returns at once.
    m_quitting = true;
    BeforeQuitHooks::runBeforeQuit(kQuitWaitMs);
    if (m_tray) {
        m_tray->destroy();
        m_tray.reset();
    }
    // From here on a close event reaches the window instead of being turned into a hide.
    m_preventClose = false;
    m_quitting = false;
    if (exitFunction())
        exitFunction()(0);
    else
        QCoreApplication::exit(0);
}

void TrayService::resetForTesting()
{
    if (m_window)
        m_window->removeEventFilter(this);
    // Left connected, these two would fire beside the ones the next init() makes on the same
    // window.
    disconnect(m_activeConnection);
    disconnect(m_stateConnection);
    if (m_tray)
        m_tray->destroy();
    m_tray.reset();
    m_window.clear();
    m_initialised = false;
    m_preventClose = false;
    m_quitting = false;
}

} // namespace kv
