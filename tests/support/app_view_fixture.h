#pragma once

// For view tests that run the whole main window against the local backend: the set-up they share
// and the start that signs a demo account in.

#include "app/app_features.h"
#include "app/startup.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "local_deployment.h"
#include "quick_find.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"

#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

namespace kv::test {

// Once per test case: the features, the test environment, the Basic style, the brand fonts, and the
// local backend the app is pointed at. False when the backend does not start.
inline bool prepareAppViews(DevBackendProcess &backend)
{
    installAppFeatures();
    initTestEnvironment();
    raiseLoggedQmlErrors();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    loadBrandFonts();
    if (!backend.start())
        return false;
    useLocalDeployment(backend.port());
    return true;
}

// Starts the main window, waits for the login page and signs `user` in with the demo password. The
// window once the shell shows, else nullptr. A `width` above 0 is the window's width before the sign-in,
// so the shell never shows at another.
inline QQuickWindow *startSignedIn(MainWindowApp &app, const QString &user = QStringLiteral("an.nguyen"), int width = 0)
{
    StartupHooks hooks;
    hooks.initBackend = [] { return initSupabase(); };
    QCoro::waitFor(app.start(hooks));
    QQuickWindow *w = app.window();
    if (!w)
        return nullptr;
    if (width > 0)
        w->resize(width, w->height());
    const auto shown = [w](const char *name) { return isShown(findItem(w->contentItem(), QString::fromLatin1(name))); };
    if (!QTest::qWaitFor([&] { return shown("loginPage"); }, 15000))
        return nullptr;
    AuthController *auth = app.scope().container().read(authControllerProvider).get();
    const auto answer = awaitTask(auth->signIn(user, QStringLiteral("kestrovane-demo")));
    if (!answer || answer->has_value())
        return nullptr;
    return QTest::qWaitFor([&] { return shown("appShell"); }, 15000) ? w : nullptr;
}

} // namespace kv::test
