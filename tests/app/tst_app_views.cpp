#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "await_task.h"
#include "config/deployment.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "providers/theme_settings.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "services/media/mpv_library.h"
#include "state/provider_scope.h"
#include "views/provider_watch.h"
#include "supabase/supabase_client.h"
#include "brand_fonts.h"
#include "quick_find.h"
#include "test_env.h"
#include "utils/log.h"

#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QQmlContext>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)

using namespace kv;
using kv::test::findItem;

namespace {

QString withPort(const QString &url, int port)
{
    QUrl u(url);
    u.setPort(port);
    return u.toString();
}

QCoro::Task<Result<void>> failingBackend()
{
    co_return Error::network(QStringLiteral("không kết nối được máy chủ"));
}

QQuickItem *find(QQuickWindow *w, const char *name)
{
    return findItem(w->contentItem(), QString::fromLatin1(name));
}

// Visible on screen: the item and every ancestor are visible.
bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0 && item->opacity() > 0;
}

// The first item of that name that is on screen (kept branch pages hold hidden ones), else the first one.
QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name && shown(item))
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *hit = findShown(child, name))
            return hit;
    return nullptr;
}

QQuickItem *findShown(QQuickWindow *w, const char *name)
{
    QQuickItem *hit = findShown(w->contentItem(), QString::fromLatin1(name));
    return hit ? hit : find(w, name);
}

// The texts shown under an item, in visual-tree order.
void collectTexts(QQuickItem *item, QStringList &out)
{
    if (!item->isVisible())
        return;
    const QVariant t = item->property("text");
    if (t.isValid() && t.typeId() == QMetaType::QString && !t.toString().isEmpty())
        out << t.toString();
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, out);
}

void click(QQuickWindow *w, QQuickItem *item)
{
    QVERIFY2(item, "nothing to click");
    QTest::mouseClick(w, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

QStringList texts(QQuickItem *root)
{
    QStringList out;
    if (root)
        collectTexts(root, out);
    return out;
}

} // namespace

// The program as a person sees it: start-up with its log lines (also when the backend cannot be set
// up), the splash, the login page, and the signed-in shell wide and narrow, light and dark, against the
// local backend. The grabs are kept as test artefacts.
class TestAppViews : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    QStringList m_log;

    void grab(QQuickWindow *w, const QString &file)
    {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(700); // entry animations settle
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

private Q_SLOTS:
    void initTestCase()
    {
        installAppFeatures();
        test::initTestEnvironment();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        loadBrandFonts();
        setLogSink([this](const QString &line) {
            m_log << line;
            if (qEnvironmentVariableIsSet("KV_TEST_LOG"))
                fprintf(stderr, "%s\n", qPrintable(line));
        });
        QVERIFY(m_backend.start());
        Deployment d = builtInDeployment();
        d.backendUrl = withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = withPort(d.apiBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
    }
    void cleanupTestCase() { setLogSink(nullptr); }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << m_log.join(QLatin1Char('\n'));
            return;
        }
        // The view engine's errors are only logged: a case that raised one fails.
        const QStringList viewErrors = m_log.filter(QStringLiteral("lỗi giao diện: "));
        QVERIFY2(viewErrors.isEmpty(), qPrintable(viewErrors.join(QLatin1Char('\n'))));
    }
    void init()
    {
        m_log.clear();
        QSettings().clear();
        // Nobody signed in: no session file left by an earlier run.
        for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation})
            QDir(QStandardPaths::writableLocation(location)).removeRecursively();
    }

    void backendFailureStillRunsTheRootView()
    {
        StartupHooks hooks;
        bool pushCalled = false;
        hooks.initMediaEngine = [] { return Result<void>(Error::other(QStringLiteral("no mpv"))); };
        hooks.initBackend = [] { return failingBackend(); };
        hooks.initPush = [&pushCalled]() -> QCoro::Task<Result<void>> {
            pushCalled = true;
            co_return Result<void>();
        };
        MainWindowApp app;
        QCoro::waitFor(app.start(hooks));

        QCOMPARE(m_log.value(0), QStringLiteral("main: initialUrlFragment=\"\""));
        QCOMPARE(m_log.value(1), QStringLiteral("main: libmpv init lỗi (bỏ qua, video có thể không chạy): no mpv"));
        QVERIFY(m_log.contains(QStringLiteral("main: intl OK")));
        QVERIFY(m_log.contains(QStringLiteral("main: init error: không kết nối được máy chủ")));
        QVERIFY(!m_log.contains(QStringLiteral("main: supabase OK")));
        QVERIFY(!m_log.contains(QStringLiteral("main: push OK")));
        QVERIFY(!pushCalled);

        // The root view runs: without a backend nobody is signed in, so the login page shows.
        QQuickWindow *w = app.window();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("Kestrovane"));
        QQuickItem *loader = find(w, "loginLoader");
        QVERIFY(loader);
        QTRY_VERIFY2(shown(find(w, "loginPage")),
                     qPrintable(QStringLiteral("status %1, item %2").arg(loader->property("status").toInt())
                                    .arg(loader->property("item").value<QObject *>() ? 1 : 0)));
    }

    void mediaEngineLoadsAtFirstUse()
    {
        const Result<void> media = initMediaEngine();
        QVERIFY2(media.ok(), qPrintable(media.ok() ? QString() : media.error().toString()));
        QVERIFY2(mpvLibrary(), qPrintable(mpvLoadError()));
    }

    void splashLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void splashLooks()
    {
        QFETCH(bool, dark);
        if (dark)
            QSettings().setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"));
        ProviderScope scope;
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ProviderWatch::setScope(&engine, &scope);
        engine.load(QUrl(QStringLiteral("qrc:/Kestrovane/App/Splash.qml")));
        // The splash on its own, in a window of its size.
        QQuickWindow window;
        window.resize(600, 500);
        auto *splash = qobject_cast<QQuickItem *>(engine.rootObjects().value(0));
        QVERIFY(splash);
        QQmlEngine::setObjectOwnership(splash, QQmlEngine::CppOwnership);
        splash->setParentItem(window.contentItem());
        splash->setSize(window.size());
        window.show();
        grab(&window, dark ? QStringLiteral("splash_dark.png") : QStringLiteral("splash_light.png"));
        auto *title = splash->findChild<QQuickItem *>(QStringLiteral("splashTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Kestrovane"));
        QVERIFY(shown(splash->findChild<QQuickItem *>(QStringLiteral("splashSpinner"))));
        splash->setParentItem(nullptr);
    }

    void signInShowsTheShell()
    {
        StartupHooks hooks; // the real backend set-up, no media engine, no desktop notifications
        hooks.initBackend = [] { return initSupabase(); };
        MainWindowApp app;
        QCoro::waitFor(app.start(hooks));
        QVERIFY(m_log.contains(QStringLiteral("main: supabase OK")));
        QQuickWindow *w = app.window();
        QVERIFY(w);
        QTRY_VERIFY(shown(find(w, "loginPage")));
        grab(w, QStringLiteral("login_light.png"));
        auto theme = app.scope().container().read(themeModeProvider);
        theme->setMode(QStringLiteral("dark"));
        grab(w, QStringLiteral("login_dark.png"));
        theme->setMode(QStringLiteral("light"));

        AuthController *auth = app.scope().container().read(authControllerProvider).get();
        const auto answer = test::awaitTask(auth->signIn(QStringLiteral("an.nguyen"), QStringLiteral("kestrovane-demo")));
        QVERIFY(answer.has_value());
        QVERIFY2(!answer->has_value(), qPrintable(answer->value_or(QString())));
        QTRY_VERIFY(shown(find(w, "appShell")));
        QTRY_VERIFY(auth->hasProfile());
        // The shell's chat badges keep the group list loaded, which the in-app notifier reads.
        ProviderContainer &container = app.scope().container();
        QTRY_VERIFY(container.exists(allGroupsProvider) && container.read(allGroupsProvider)->hasList());
        // After its first frame the shell has the hidden media window made.
        QTRY_COMPARE(secondaryWindowCount(), 1);

        // Wide: chrome with top bar and rail; the chat branch with its empty detail pane.
        w->resize(1280, 800);
        QTRY_VERIFY(shown(find(w, "navigationRail")));
        QVERIFY(shown(find(w, "appTopBar")));
        QVERIFY(!shown(find(w, "bottomNavBar")));
        QVERIFY(shown(find(w, "noChatSelected")));
        const QStringList railTexts = texts(find(w, "navigationRail"));
        for (const char *label : {"Thông báo Bot", "Tin nhắn", "Nhiệm vụ", "Tài liệu", "Đơn xin phép", "Lịch",
                                  "Trợ lý AI", "Cài đặt", "Quản trị"})
            QVERIFY2(railTexts.contains(QString::fromUtf8(label)), label);
        QVERIFY(railTexts.contains(QStringLiteral("v0.1.0+1")));
        QVERIFY(!find(w, "accountShortName")->property("text").toString().isEmpty());
        QVERIFY(!shown(find(w, "backButton")));
        // The rail carries the unread counts as badges too.
        static const QRegularExpression count(QStringLiteral("^\\d+\\+?$"));
        QVERIFY2(texts(find(w, "navigationRail")).indexOf(count) >= 0, "the seeded unread messages show as a rail badge");
        grab(w, QStringLiteral("shell_wide_light.png"));

        // The account menu and the system-notification dropdown of the top bar, built at their first
        // opening.
        QVERIFY(!find(w, "menuDisplayName"));
        QVERIFY(!find(w, "noNotifications") && !find(w, "historyLink"));
        click(w, find(w, "accountShortName"));
        QTRY_VERIFY(shown(find(w, "menuDisplayName")));
        grab(w, QStringLiteral("account_pill_menu_light.png"));
        click(w, find(w, "accountShortName"));
        QTRY_VERIFY(!shown(find(w, "menuDisplayName")));
        const auto dropdownShown = [w] { return shown(find(w, "noNotifications")) || shown(find(w, "historyLink")); };
        click(w, find(w, "systemNotifButton"));
        QTRY_VERIFY(dropdownShown());
        grab(w, QStringLiteral("bell_dropdown_light.png"));
        click(w, find(w, "systemNotifButton"));
        QTRY_VERIFY(!dropdownShown());

        // The whole history: the inbox, where the seeded comments on one task are one card; a tap on it
        // marks the three read and opens the task, whose page marks the task's other notification read too:
        // the bell's count drops by four.
        const auto bellCount = [w] { return texts(find(w, "bellBadge")).join(QString()); };
        QTRY_COMPARE(bellCount(), QStringLiteral("5+"));
        click(w, find(w, "systemNotifButton"));
        QTRY_VERIFY(shown(find(w, "historyLink")));
        click(w, find(w, "historyLink"));
        QTRY_VERIFY(shown(find(w, "systemNotificationsPage")));
        QTRY_VERIFY(texts(find(w, "inboxList")).contains(QStringLiteral("Có 3 bình luận mới")));
        grab(w, QStringLiteral("inbox_wide_light.png"));
        click(w, find(w, "notifRow"));
        QTRY_COMPARE(bellCount(), QStringLiteral("2"));

        theme->setMode(QStringLiteral("dark"));
        grab(w, QStringLiteral("shell_wide_dark.png"));

        // Narrow: the task chosen from the inbox is a page of its own over the shell, and back leads to
        // the bottom bar, which replaces the chrome, on the same branch.
        w->resize(600, 900);
        QTRY_VERIFY(container.read(routerProvider)->currentPath().startsWith(QStringLiteral("/tasks/")));
        QTRY_VERIFY(shown(findShown(w, "taskDetailBack")));
        QVERIFY(!shown(find(w, "bottomNavBar")));
        click(w, findShown(w, "taskDetailBack"));
        QTRY_VERIFY(shown(find(w, "bottomNavBar")));
        QVERIFY(!shown(find(w, "navigationRail")));
        QVERIFY(!shown(find(w, "appTopBar")));
        QStringList tabTexts, badges;
        for (const QString &t : texts(find(w, "bottomNavBar"))) {
            if (count.match(t).hasMatch())
                badges << t;
            else if (t.size() > 1) // the icons are single glyphs
                tabTexts << t;
        }
        QVERIFY2(!badges.isEmpty(), "the seeded unread messages show as a tab badge");
        QCOMPARE(tabTexts, (QStringList{QStringLiteral("Bot"), QStringLiteral("Chat"), QStringLiteral("Nhiệm vụ"),
                                        QStringLiteral("Tài liệu"), QStringLiteral("Khác")}));
        grab(w, QStringLiteral("shell_narrow_dark.png"));
        theme->setMode(QStringLiteral("light"));
        grab(w, QStringLiteral("shell_narrow_light.png"));

        // Wide or narrow follows the window's width, whatever the rail and top bar take of it.
        container.read(routerProvider)->go(QStringLiteral("/chat")); // the branch with a split view
        for (const int width : {899, 900, 1000, 1100}) {
            w->resize(width, 800);
            const bool wide = width >= 900;
            const QByteArray at = QByteArray::number(width);
            QTRY_VERIFY2(shown(find(w, "bottomNavBar")) == !wide, at);
            QVERIFY2(shown(find(w, "navigationRail")) == wide, at);
            QVERIFY2(shown(find(w, "appTopBar")) == wide, at);
            QVERIFY2(shown(find(w, "noChatSelected")) == wide, at); // the chat branch's split view
        }

        // A pushed page on a narrow window is never a dead end: its back button, Esc, Alt+Left and the
        // mouse's back button each lead back.
        w->resize(600, 900);
        QTRY_VERIFY(shown(find(w, "bottomNavBar")));
        AppRouter *router = container.read(routerProvider).get();
        const QString home = router->currentPath();
        const auto pushed = [&] {
            router->push(QStringLiteral("/leaves/l1"));
            return QTest::qWaitFor([&] { return router->currentPath() == QStringLiteral("/leaves/l1"); }, 5000);
        };
        QVERIFY(pushed());
        QTRY_VERIFY(shown(findShown(w, "pageBackButton")));
        // The page under a pushed one is kept but neither shown nor walked by the keyboard.
        QTRY_VERIFY(!shown(find(w, "appShell")));
        grab(w, QStringLiteral("pushed_page_narrow_light.png"));
        click(w, findShown(w, "pageBackButton"));
        QTRY_COMPARE(router->currentPath(), home);
        QTRY_VERIFY(shown(find(w, "appShell")));
        // The keyboard goes back to the page below when the page that had it closes.
        QVERIFY(pushed());
        QTRY_VERIFY(shown(findShown(w, "pageBackButton")));
        findShown(w, "pageBackButton")->forceActiveFocus();
        QVERIFY(router->back());
        QTRY_COMPARE(router->currentPath(), home);
        const auto keysReachShell = [w] {
            QQuickItem *focused = w->activeFocusItem();
            QQuickItem *shell = find(w, "appShell");
            QQuickItem *routed = find(w, "routedApp");
            return focused && shell && routed && routed->isAncestorOf(focused)
                   && (focused == shell || focused->isAncestorOf(shell) || shell->isAncestorOf(focused));
        };
        QTRY_VERIFY(keysReachShell());
        QVERIFY(pushed());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_COMPARE(router->currentPath(), home);
        QVERIFY(pushed());
        QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(router->currentPath(), home);
        QVERIFY(pushed());
        QTest::mouseClick(w, Qt::BackButton, {}, QPoint(300, 450));
        QTRY_COMPARE(router->currentPath(), home);

        // A page opened from the wide rail (nothing under it) and then narrowed is no dead end either:
        // each way back leads to the "Khác" tab, where the narrow layout lists it.
        const auto fromRail = [&](const QString &path) {
            router->go(path);
            return QTest::qWaitFor([&] { return router->currentPath() == path; }, 5000);
        };
        const QString more = QStringLiteral("/settings");
        // The shell that a page replaces hides at once and is gone before that page is made.
        QPointer<QQuickItem> shell = find(w, "appShell");
        QVERIFY(shell && shown(shell));
        QVERIFY(fromRail(QStringLiteral("/leaves")));
        QVERIFY(!shown(shell));
        QTRY_VERIFY(!shell);
        QTRY_VERIFY(shown(findShown(w, "pageBackButton")));
        click(w, findShown(w, "pageBackButton"));
        QTRY_COMPARE(router->currentPath(), more);
        QVERIFY(fromRail(QStringLiteral("/calendar")));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_COMPARE(router->currentPath(), more);
        QVERIFY(fromRail(QStringLiteral("/leaves")));
        QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(router->currentPath(), more);
        QVERIFY(fromRail(QStringLiteral("/calendar")));
        QTest::mouseClick(w, Qt::BackButton, {}, QPoint(300, 450));
        QTRY_COMPARE(router->currentPath(), more);
        // The shell's own pages have the bottom bar: there back does nothing.
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::qWait(50);
        QCOMPARE(router->currentPath(), more);

        // Tab from a page that just opened goes to its own first control, not to the window's first (the
        // top bar's).
        w->resize(1280, 800);
        QTRY_VERIFY(shown(find(w, "navigationRail")));
        QVERIFY(pushed());
        QTRY_VERIFY(shown(find(w, "leaveDetailPage")));
        QTest::keyClick(w, Qt::Key_Tab);
        QVERIFY(w->activeFocusItem() && find(w, "leaveDetailPage")->isAncestorOf(w->activeFocusItem()));
        QVERIFY(router->pop());
        QTRY_COMPARE(router->currentPath(), more);

        // The shell from the keyboard: Tab reaches the rail's items, with a visible ring and a name, and
        // Enter opens the focused one.
        // The tasks item's name carries its unread count ("Nhiệm vụ, 1 chưa đọc") when there is one.
        QStringList reached;
        const auto onTasks = [](const QString &name) {
            return name == QStringLiteral("Nhiệm vụ") || name.startsWith(QStringLiteral("Nhiệm vụ, "));
        };
        for (int i = 0; i < 30 && (reached.isEmpty() || !onTasks(reached.last())); ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            if (QQuickItem *focused = w->activeFocusItem())
                reached << focused->property("name").toString();
        }
        QVERIFY2(!reached.isEmpty() && onTasks(reached.last()), qPrintable(reached.join(u'|')));
        QVERIFY(reached.contains(QStringLiteral("Thông báo hệ thống"))); // the bell, in reading order
        QQuickItem *ring = nullptr;
        for (QQuickItem *child : w->activeFocusItem()->childItems())
            if (child->objectName() == QStringLiteral("focusRing"))
                ring = child;
        QVERIFY(ring && ring->isVisible());
        grab(w, QStringLiteral("shell_keyboard_focus_light.png"));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(router->currentPath(), QStringLiteral("/tasks"));

        // Sign-out returns to the login page.
        QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(shown(find(w, "loginPage")));
        QVERIFY(!find(w, "appShell"));
    }

    // A start with a saved session goes from the splash to the shell; the login page is never built.
    void savedSessionStartsWithoutTheLoginPage()
    {
        StartupHooks hooks;
        hooks.initBackend = [] { return initSupabase(); };
        {
            MainWindowApp first;
            QCoro::waitFor(first.start(hooks));
            AuthController *auth = first.scope().container().read(authControllerProvider).get();
            const auto answer =
                test::awaitTask(auth->signIn(QStringLiteral("an.nguyen"), QStringLiteral("kestrovane-demo")));
            QVERIFY(answer.has_value());
            QVERIFY2(!answer->has_value(), qPrintable(answer->value_or(QString())));
            QTRY_VERIFY(shown(find(first.window(), "appShell")));
        }
        shutdownSecondaryWindows();
        m_log.clear();

        MainWindowApp app;
        QCoro::waitFor(app.start(hooks));
        QQuickWindow *w = app.window();
        QVERIFY(w);
        const auto logged = [this](const QString &start) {
            return std::any_of(m_log.cbegin(), m_log.cend(), [&](const QString &l) { return l.startsWith(start); });
        };
        QTRY_VERIFY(shown(find(w, "appShell")));
        QTRY_VERIFY(logged(QStringLiteral("main: ứng dụng hiện sau")));
        QVERIFY(!logged(QStringLiteral("main: trang đăng nhập hiện sau")));
        QVERIFY(!find(w, "loginPage"));

        AuthController *auth = app.scope().container().read(authControllerProvider).get();
        QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(shown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }
};

QTEST_MAIN(TestAppViews)
#include "tst_app_views.moc"
