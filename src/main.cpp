#include "app/desktop_integration.h"
#include "app/window_class.h"
#include "app/render_backend.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app/system_tray.h"
#include "brand_fonts.h"
#include "features/updates/manifest/update_info_service.h"
#include "services/desktop/desktop_entry_service.h"
#include "services/desktop/quit_signals.h"
#include "services/desktop/tray_service.h"
#include "services/sound/asset_directory.h"
#include "utils/app_identity.h"
#include "utils/local_time_zone.h"
#include "windows/window_dispatch.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QPointer>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)

namespace kv {
namespace {

// Ends the program once the main window has closed (a close that was not refused leaves it hidden).
// Qt's own rule, quit when the last window closes, is not enough: once the media window had been
// shown and hidden again, the process stayed behind.
class QuitWhenClosed : public QObject
{
public:
    explicit QuitWhenClosed(QWindow *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            QTimer::singleShot(0, this, [this] {
                // exit(), not quit(): quit() first asks every window to close, and the hidden media
                // window refuses (it only hides), which cancels the quit.
                if (!m_window->isVisible() || !m_window->handle())
                    QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWindow *m_window;
};

// The program's own desktop steps after the first frame: the what's-new check, the desktop entry and
// icons in the user's home, autostart and the tray. Only the program runs them, never a test.
void installDesktopSteps()
{
    DesktopIntegrationSteps &steps = desktopIntegrationSteps();
    steps.startUpdateCheck = [] { UpdateInfoService::checkAndNotify(); };
    steps.ensureDesktopEntry = [] { return LinuxDesktopEntryService::ensureInstalled(); };
    steps.applyAutostartDefault = [] { return AutostartService::applyDefaultOnFirstRun(); };
    steps.startAutostartUpdate = [] { AutostartService::ensureUpToDate(); };
    steps.initTray = []() -> QCoro::Task<> {
        TrayService::instance().init();
        co_return;
    };
    TrayService::setTrayFactory([] { return std::make_unique<SystemTray>(); });
}

} // namespace
} // namespace kv

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    kv::pinLocalTimeZone();

    // A widgets application: the tray icon and its menu are widgets. It costs the first frame no more
    // than the GUI application did (bench/startup_bench).
    QApplication app(argc, argv);
    kv::applyApplicationIdentity();
    // The name a window without a title of its own shows (the splash's), the window icon and the
    // desktop entry the window belongs to.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kestrovane"));
    QGuiApplication::setDesktopFileName(kv::LinuxDesktopEntryService::kAppId);
    // ...and, on X11, the window class that the entry's StartupWMClass names.
    kv::installWindowClass(kv::LinuxDesktopEntryService::kAppId.toUtf8());
    // The icon is read as the PNG it is: a QIcon made from a file name would load every image format
    // plugin before the first frame.
    if (const QString logo = kv::assetPath(QStringLiteral("logo/app_logo.png")); !logo.isEmpty()) {
        QImageReader reader(logo, "png");
        reader.setAutoDetectImageFormat(false);
        if (const QImage image = reader.read(); !image.isNull())
            QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }
    // Controls use the Basic style dressed in our own theme tokens: it renders the same everywhere.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    kv::loadBrandFonts();
    kv::applyRenderBackend();

    // Every window of the process runs here: secondary windows (media, call) are started by the
    // window registry when they are created, each with its own engine; this is the main window.
    const auto self = kv::WindowRegistry::instance().window(kv::WindowRegistry::kMainWindowId);
    if (kv::windowKindFor(self ? self->argument : QString()) != kv::WindowKind::Main)
        return 1;

    kv::installDesktopSteps();
    kv::MainWindowApp mainWindow(sinceStart);
    QObject::connect(&mainWindow, &kv::MainWindowApp::rootViewLoaded, &app, [&mainWindow] {
        QQuickWindow *window = mainWindow.window();
        if (!window) {
            QCoreApplication::exit(1);
            return;
        }
        window->installEventFilter(new kv::QuitWhenClosed(window));
    });
    // A logout or shutdown ends the program as the tray's "Thoát hẳn" does.
    kv::quitOnEndSignals([] { kv::TrayService::instance().quit(); });
    mainWindow.start(kv::defaultStartupHooks());
    const int code = app.exec();
    // Secondary windows hold engines and windows of their own: they go while the application exists.
    kv::shutdownSecondaryWindows();
    return code;
}
