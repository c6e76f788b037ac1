#pragma once

#include "app/root_view.h"
#include "utils/result.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace kv {

class Navigator;
class ProviderScope;

// The start-up steps that can fail, as replaceable calls (tests put failing ones in).
struct StartupHooks
{
    std::function<Result<void>()> initMediaEngine;
    std::function<QCoro::Task<Result<void>>()> initBackend;
    std::function<QCoro::Task<Result<void>>()> initPush; // none: desktop notifications are not set up
};

// libmpv, initInitSupabase, and the desktop notifications when this build has them.
StartupHooks defaultStartupHooks();

// Prepares the process for libmpv, which is loaded at the first video.
Result<void> initMediaEngine();

// The fragment of the process's base URI at start-up: the fragment of the URL the program was started
// with (its first command-line argument that parses as a URL with a fragment, e.g. a link
// "kestrovane:#/chat/<id>" handed over by the desktop), or "" when it was started without one.
QString startupUrlFragment(const QStringList &arguments);
QString startupUrlFragment();

// The main window's application: the start-up sequence after the window dispatch, then the root view
// `VorrickApp` in its own provider scope.
class MainWindowApp : public QObject
{
    Q_OBJECT
public:
    explicit MainWindowApp(QElapsedTimer sinceStart = {}, QObject *parent = nullptr);
    ~MainWindowApp() override;

    // Steps after the window dispatch, in order: the start URL fragment, the media engine, the view
    // error hook, the guarded block (date data, relative-time texts, backend, desktop notifications),
    // the desktop-integration steps, and the root view. Failures are logged; the root view always runs.
    QCoro::Task<> start(StartupHooks hooks);

    QQmlApplicationEngine &engine() { return *m_engine; }
    ProviderScope &scope() { return *m_scope; }
    QQuickWindow *window() const;

    // The root view reports which of its three applications it shows (through RootView); the next
    // frame after each first report is logged with the time since start.
    void viewShown(RootView::Screen screen);
    // The routed application was built with this router.
    void routedAppShown(Navigator *router);

Q_SIGNALS:
    void rootViewLoaded();

private:
    void installErrorHook();
    void loadRootView();
    void wireWindow(QQuickWindow *window);
    void afterFirstFrame();

    QElapsedTimer m_sinceStart;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QList<RootView::Screen> m_reported;
    bool m_firstFrameSeen = false;
};

} // namespace kv
