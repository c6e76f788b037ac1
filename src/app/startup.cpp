#include "app/startup.h"

#include "app/app_features.h"
#include "app/desktop_integration.h"
#include "app/image_cache_setup.h"
#include "app/qml_census.h"
#include "app/secondary_windows.h"
#include "app/shell_state.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "services/navigation/navigator.h"
#include "services/push/push_service.h"
#include "state/provider_scope.h"
#include "utils/log.h"
#include "utils/text/formatters.h"
#include "views/provider_watch.h"
#include "windows/bring_to_front.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QThreadPool>
#include <QQmlError>
#include <QQuickWindow>
#include <QUrl>

#include <clocale>


namespace kv {

namespace {

constexpr auto kMain = u"main: ";

void logMain(const char *text, const QString &detail = {})
{
    logLine(kMain, QString::fromUtf8(text) + detail);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Step 7.1: the date-formatting data of every locale the program formats dates in. Qt carries it in
// QLocale, so loading is asking for it once.
Result<void> loadDateFormatting()
{
    const QLocale vi(QLocale::Vietnamese, QLocale::Vietnam);
    if (vi.monthName(1).isEmpty())
        return Error::other(QStringLiteral("không có dữ liệu ngày tháng tiếng Việt"));
    return {};
}

bool windowMinimized(const QQuickWindow *w)
{
    return (w->windowStates() & Qt::WindowMinimized) || w->visibility() == QWindow::Minimized;
}

} // namespace

Result<void> initMediaEngine()
{
    // libmpv refuses to start unless numbers are formatted the C way. The library itself is loaded at
    // the first video (mpv_library.h), not here: it would cost the first frame its load time.
    std::setlocale(LC_NUMERIC, "C");
    return {};
}

StartupHooks defaultStartupHooks()
{
    StartupHooks hooks;
    hooks.initMediaEngine = [] { return initMediaEngine(); };
    hooks.initBackend = [] { return initSupabase(); };
    hooks.initPush = [] { return PushService::init(); };
    return hooks;
}

QString startupUrlFragment(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.startsWith(u'-'))
            continue; // an option, not a URL
        const QUrl url(arg, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && url.hasFragment())
            return url.fragment(QUrl::FullyDecoded);
    }
    return {};
}

QString startupUrlFragment()
{
    return startupUrlFragment(QCoreApplication::arguments());
}

MainWindowApp::MainWindowApp(QElapsedTimer sinceStart, QObject *parent)
    : QObject(parent), m_sinceStart(sinceStart), m_scope(std::make_unique<ProviderScope>()),
      m_engine(std::make_unique<QQmlApplicationEngine>())
{
    if (!m_sinceStart.isValid())
        m_sinceStart.start();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    useImageCache(m_engine.get());
}

MainWindowApp::~MainWindowApp()
{
    setPostFrameScheduler({});
    // The views go before the providers they watch.
    m_engine.reset();
    m_scope.reset();
    // Background work (picture decodes, cache writes, archives) ends while the GUI application is still
    // whole: Qt waits for it only once the GUI side of the application is already torn down.
    QThreadPool::globalInstance()->waitForDone();
}

QQuickWindow *MainWindowApp::window() const
{
    const QList<QObject *> roots = m_engine ? m_engine->rootObjects() : QList<QObject *>();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
}

QCoro::Task<> MainWindowApp::start(StartupHooks hooks)
{
    QPointer<MainWindowApp> self(this);

    const QString fragment = startupUrlFragment();
    firstLocationSources().initialUrlFragment = fragment;
    logMain("initialUrlFragment=", quoted(fragment));

    if (hooks.initMediaEngine) {
        const Result<void> media = hooks.initMediaEngine();
        if (!media)
            logMain("libmpv init lỗi (bỏ qua, video có thể không chạy): ", media.error().toString());
    }

    installErrorHook();

    // One guarded block: a failing step logs "init error", the rest of the block is skipped, and
    // start-up goes on with the root view.
    bool blockOk = true;
    const Result<void> dates = loadDateFormatting();
    if (dates) {
        Formatters::install();
        logMain("intl OK");
    } else {
        logMain("init error: ", dates.error().toString());
        blockOk = false;
    }
    if (blockOk && hooks.initBackend) {
        const Result<void> backend = co_await hooks.initBackend();
        if (!self)
            co_return;
        if (backend) {
            logMain("supabase OK");
        } else {
            logMain("init error: ", backend.error().toString());
            blockOk = false;
        }
    }
    if (blockOk && hooks.initPush) {
        const Result<void> push = co_await hooks.initPush();
        if (!self)
            co_return;
        if (push)
            logMain("push OK");
        else
            logMain("init error: ", push.error().toString());
    }

    // The update check, the screenshot service, the desktop entry, autostart and the tray run after the
    // first frame (afterFirstFrame), where they cannot slow it down.

    loadRootView();
}

void MainWindowApp::installErrorHook()
{
    // Errors the view engine reports later are only logged.
    m_engine->setOutputWarningsToStandardError(false);
    connect(m_engine.get(), &QQmlEngine::warnings, this, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &e : warnings)
            logLine(kMain, QStringLiteral("lỗi giao diện: ") + e.toString());
    });
}

void MainWindowApp::loadRootView()
{
    installAppFeatures();
    // The router asks at every navigation whether the signed-in user is an administrator.
    ProviderContainer *container = &m_scope->container();
    QPointer<ProviderScope> scope(m_scope.get());
    setRouterAdminCheck([scope, container] {
        if (!scope)
            return false;
        const std::shared_ptr<std::optional<Profile>> profile = container->read(currentProfileProvider);
        return profile && *profile && (*profile)->isAdmin();
    });

    ProviderWatch::setScope(m_engine.get(), m_scope.get());
    RootView::setStartup(m_engine.get(), this);
    m_engine->load(QUrl(QStringLiteral("qrc:/Kestrovane/App/VorrickApp.qml")));
    if (QQuickWindow *w = window())
        wireWindow(w);
    Q_EMIT rootViewLoaded();
}

void MainWindowApp::wireWindow(QQuickWindow *w)
{
    // App visibility: Qt only tells active from inactive, so minimised or hidden counts as hidden.
    const auto report = [w] {
        appVisibilitySource().windowStateChanged(w->isVisible() && w->visibility() != QWindow::Hidden,
                                                 windowMinimized(w), w->isActive());
    };
    connect(w, &QWindow::visibleChanged, this, report);
    connect(w, &QWindow::visibilityChanged, this, report);
    connect(w, &QWindow::windowStateChanged, this, report);
    connect(w, &QWindow::activeChanged, this, report);
    report();

    // "After the next frame" for the call-screen guard: the next swapped frame of this window.
    QPointer<QQuickWindow> window(w);
    setPostFrameScheduler([window](std::function<void()> fn) {
        if (!window) {
            fn();
            return;
        }
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = QObject::connect(window, &QQuickWindow::afterFrameEnd, window, [conn, fn] {
            QObject::disconnect(*conn);
            fn();
        }, Qt::QueuedConnection);
        window->update();
    });

    setAppMainWindow(w);
    PushService::setWindowRaiser(&bringAppWindowToFront);
    PushService::setWindowWidthSource([window]() -> std::optional<double> {
        if (!window)
            return std::nullopt;
        return window->width();
    });

    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(w, &QQuickWindow::frameSwapped, this, [this, conn] {
        QObject::disconnect(*conn);
        logLine(kMain, QStringLiteral("khung hình đầu tiên sau %1 ms").arg(m_sinceStart.elapsed()));
        QMetaObject::invokeMethod(this, &MainWindowApp::afterFirstFrame, Qt::QueuedConnection);
    });
}

void MainWindowApp::afterFirstFrame()
{
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    // Work the first frame does not need: secondary windows, then the desktop integration (update
    // check, screenshot service, desktop entry, autostart, tray).
    installSecondaryWindowDispatch();
    runDesktopIntegration();
}

void MainWindowApp::viewShown(RootView::Screen screen)
{
    if (m_reported.contains(screen))
        return;
    QQuickWindow *w = window();
    if (!w) {
        // The root view reports its first state while it is being created: logged once it exists.
        QMetaObject::invokeMethod(this, [this, screen] { viewShown(screen); }, Qt::QueuedConnection);
        return;
    }
    m_reported.append(screen);
    const QString label = screen == RootView::Splash ? QStringLiteral("màn hình chờ")
                        : screen == RootView::Login  ? QStringLiteral("trang đăng nhập")
                                                     : QStringLiteral("ứng dụng");
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(w, &QQuickWindow::frameSwapped, this, [this, conn, label] {
        QObject::disconnect(*conn);
        logLine(kMain, QStringLiteral("%1 hiện sau %2 ms").arg(label).arg(m_sinceStart.elapsed()));
        if (qEnvironmentVariableIsSet("KESTROVANE_QML_CENSUS")) {
            const QmlCensus census = takeQmlCensus(window());
            logLine(kMain, QStringLiteral("%1: %2 tệp QML, %3 đối tượng QML")
                               .arg(label)
                               .arg(census.documents)
                               .arg(census.objects));
            if (qEnvironmentVariable("KESTROVANE_QML_CENSUS") == u"list") {
                for (auto it = census.objectsByDocument.cbegin(); it != census.objectsByDocument.cend(); ++it)
                    logLine(kMain, QStringLiteral("  %1 %2").arg(it.value(), 5).arg(it.key()));
            }
        }
    });
    w->update();
}

void MainWindowApp::routedAppShown(Navigator *router)
{
    PushService::attachNavigator(router);
    PushService::setContainer(&m_scope->container());
}

} // namespace kv
