#include "router/app_router.h"
#include "router/router_provider.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

QVariantMap argsOf(const QString &location)
{
    const auto m = matchLocation(location);
    return m ? m->args : QVariantMap();
}

QStringList namesOf(const AppRouter &router)
{
    QStringList out;
    for (const RouteEntry &e : router.stack())
        out << e.name;
    return out;
}

} // namespace

class TestRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
        setRouterAdminCheck({});
        setPostFrameScheduler({});
        firstLocationSources() = FirstLocationSources{};
    }
    void cleanup()
    {
        while (callPageMountCount() > 0)
            callPageUnmounted();
        m_clock->advance(1000); // let a pending call-screen flag clear
        setClock(nullptr);
        m_clock.reset();
    }

    void locationsMatchTheirRoutes_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantMap>("pathParams");

        const auto p = [](std::initializer_list<std::pair<QString, QVariant>> kv) {
            QVariantMap m;
            for (const auto &[k, v] : kv)
                m.insert(k, v);
            return m;
        };
        QTest::newRow("tasks/new is the form") << "/tasks/new" << "TaskFormPage" << "/tasks/new" << QVariantMap();
        QTest::newRow("leaves/new is the form") << "/leaves/new" << "LeaveFormPage" << "/leaves/new" << QVariantMap();
        QTest::newRow("calendar/new is the form") << "/calendar/new" << "EventFormPage" << "/calendar/new" << QVariantMap();
        QTest::newRow("task id") << "/tasks/t1" << "TaskDetailPage" << "/tasks/:taskId" << p({{u"taskId"_s, u"t1"_s}});
        QTest::newRow("task edit") << "/tasks/t1/edit" << "TaskFormPage" << "/tasks/:taskId/edit" << p({{u"taskId"_s, u"t1"_s}});
        QTest::newRow("task html") << "/tasks/t1/view-html" << "TaskHtmlViewerPage" << "/tasks/:taskId/view-html"
                                   << p({{u"taskId"_s, u"t1"_s}});
        QTest::newRow("leave id") << "/leaves/l1" << "LeaveDetailPage" << "/leaves/:id" << p({{u"id"_s, u"l1"_s}});
        QTest::newRow("event edit") << "/calendar/e1/edit" << "EventFormPage" << "/calendar/:id/edit" << p({{u"id"_s, u"e1"_s}});
        QTest::newRow("event") << "/calendar/e1" << "EventDetailPage" << "/calendar/:id" << p({{u"id"_s, u"e1"_s}});
        QTest::newRow("roster edit") << "/duty-roster/r1/edit" << "EventFormPage" << "/duty-roster/:id/edit" << p({{u"id"_s, u"r1"_s}});
        QTest::newRow("roster report") << "/duty-roster/r1/report" << "DutyRosterReportPage" << "/duty-roster/:id/report"
                                       << p({{u"id"_s, u"r1"_s}});
        QTest::newRow("chat branch") << "/chat" << "ChatListPage" << "/chat" << QVariantMap();
        QTest::newRow("chat room") << "/chat/g1?jumpTo=m1" << "ChatRoomPage" << "/chat/:groupId" << p({{u"groupId"_s, u"g1"_s}});
        QTest::newRow("trailing slash") << "/chat/g1/" << "ChatRoomPage" << "/chat/:groupId" << p({{u"groupId"_s, u"g1"_s}});
        QTest::newRow("assistant settings") << "/assistant/cai-dat" << "AgentSettingsPage" << "/assistant/cai-dat" << QVariantMap();
        QTest::newRow("incoming call") << "/call/incoming/c9" << "IncomingCallPage" << "/call/incoming/:callId"
                                       << p({{u"callId"_s, u"c9"_s}});
        QTest::newRow("settings hub") << "/settings/all" << "SettingsPage" << "/settings/all" << QVariantMap();
        QTest::newRow("more tab") << "/settings" << "MoreTab" << "/settings" << QVariantMap();
    }
    void locationsMatchTheirRoutes()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QString, pattern);
        QFETCH(QVariantMap, pathParams);
        const auto m = matchLocation(location);
        QVERIFY(m);
        QCOMPARE(m->route->page, page);
        QCOMPARE(m->route->pattern, pattern);
        QCOMPARE(m->pathParams, pathParams);
    }

    void locationsWithoutARouteDoNotMatch_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("unknown") << "/nowhere";
        QTest::newRow("case differs") << "/Chat";
        QTest::newRow("empty parameter") << "/chat//edit";
        QTest::newRow("relative") << "chat";
        QTest::newRow("empty") << "";
        QTest::newRow("too deep") << "/tasks/t1/edit/more";
    }
    void locationsWithoutARouteDoNotMatch()
    {
        QFETCH(QString, location);
        QVERIFY(!matchLocation(location));
    }

    void pageArgumentsFollowTheRouteRules_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("tab 2") << "/chat-media/g1?tab=2" << "tab" << QVariant(2);
        QTest::newRow("tab x") << "/chat-media/g1?tab=x" << "tab" << QVariant(0);
        QTest::newRow("no tab") << "/chat-media/g1" << "tab" << QVariant(0);
        QTest::newRow("video url") << "/video-player?url=https%3A%2F%2Fx.example%2Fa%20b.mp4&name=a%20b.mp4&size=12"
                                   << "url" << QVariant(QStringLiteral("https://x.example/a b.mp4"));
        QTest::newRow("video size") << "/video-player?url=u&size=12" << "size" << QVariant(qlonglong(12));
        QTest::newRow("video without size") << "/video-player?url=u" << "size" << QVariant(qlonglong(0));
        QTest::newRow("type bot") << "/create-group?type=bot" << "type" << QVariant(QStringLiteral("bot"));
        QTest::newRow("type topic") << "/create-group?type=topic" << "type" << QVariant(QStringLiteral("topic"));
        QTest::newRow("type Bot is case-sensitive") << "/create-group?type=Bot" << "type" << QVariant(QStringLiteral("normal"));
        QTest::newRow("no type") << "/create-group" << "type" << QVariant(QStringLiteral("normal"));
        QTest::newRow("viewer without url") << "/view-html" << "url" << QVariant(QString());
        QTest::newRow("viewer without name") << "/view-html?url=x" << "name" << QVariant();
        QTest::newRow("viewer without task") << "/view-html" << "taskId" << QVariant();
        QTest::newRow("url decoded once") << "/tasks/t1/view-html?url=https%3A%2F%2Fs.vn%2Fa%3Fx%3D1%26y%3D2&name=b"
                                          << "url" << QVariant(QStringLiteral("https://s.vn/a?x=1&y=2"));
        QTest::newRow("accented name decoded") << "/view-html?url=u&name=B%C3%A1o%20c%C3%A1o+th%C3%A1ng.pdf" << "name"
                                               << QVariant(QStringLiteral("Báo cáo tháng.pdf"));
        QTest::newRow("escape not decoded twice") << "/chat/g1?search=100%2525" << "search" << QVariant(QStringLiteral("100%25"));
        QTest::newRow("absent jumpTo is null") << "/chat/g1" << "jumpTo" << QVariant();
        QTest::newRow("search within a chat") << "/search?groupId=g%201" << "groupId" << QVariant(QStringLiteral("g 1"));
        QTest::newRow("roster form") << "/duty-roster/r1/edit" << "mode" << QVariant(QStringLiteral("editDutyRoster"));
        QTest::newRow("event form") << "/calendar/e1/edit" << "mode" << QVariant(QStringLiteral("editEvent"));
    }
    void pageArgumentsFollowTheRouteRules()
    {
        QFETCH(QString, location);
        QFETCH(QString, arg);
        QFETCH(QVariant, expected);
        const QVariantMap args = argsOf(location);
        QVERIFY2(args.contains(arg), qPrintable(arg));
        QCOMPARE(args.value(arg), expected);
    }

    void rootRedirectsToChat_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("root") << "/";
        QTest::newRow("root with query") << "/?x=1";
    }
    void rootRedirectsToChat()
    {
        QFETCH(QString, location);
        AppRouter router(location);
        QCOMPARE(router.currentLocation(), QStringLiteral("/chat"));
        QCOMPARE(namesOf(router), QStringList{u"AppShell"_s});
        QCOMPARE(router.currentBranch(), int(ShellBranch::Chat));
        router.push(QStringLiteral("/chat/g1"));
        router.go(location);
        QCOMPARE(router.currentPath(), QStringLiteral("/chat"));
        QCOMPARE(router.stack().size(), 1);
    }

    void firstLocationPrecedence_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("platform route wins") << "/tasks" << "/documents" << "/admin" << "/tasks";
        QTest::newRow("platform root skipped") << "/" << "/documents" << "/admin" << "/documents";
        QTest::newRow("platform empty skipped") << "" << "/documents" << "/admin" << "/documents";
        QTest::newRow("initial not absolute") << "/" << "documents" << "/calendar" << "/calendar";
        QTest::newRow("initial empty") << "/" << "" << "/calendar" << "/calendar";
        QTest::newRow("nothing usable") << "/" << "x" << "" << "/chat";
        QTest::newRow("fragment root") << "/" << "/" << "" << "/";
    }
    void firstLocationPrecedence()
    {
        QFETCH(QString, platform);
        QFETCH(QString, initial);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        QCOMPARE(firstLocation(FirstLocationSources{platform, initial, current}), expected);
    }

    void providerStartsAtTheFirstLocationAndIsDisposedWithItsLastWatcher()
    {
        firstLocationSources().initialUrlFragment = QStringLiteral("/tasks/t7");
        ProviderContainer c;
        auto sub = c.listen<AppRouter>(routerProvider, {});
        auto router = c.read(routerProvider);
        QCOMPARE(router->currentLocation(), QStringLiteral("/tasks/t7"));
        QCOMPARE(namesOf(*router), QStringList{u"TaskDetailPage"_s});
        QPointer<AppRouter> watched(router.get());
        router.reset();
        sub.close();
        QVERIFY(!c.exists(routerProvider));
        QVERIFY(watched.isNull());

        // A later sign-in starts afresh.
        firstLocationSources().initialUrlFragment = QStringLiteral("/");
        auto again = c.listen<AppRouter>(routerProvider, {});
        QCOMPARE(c.read(routerProvider)->currentLocation(), QStringLiteral("/chat"));
    }

    void goReplacesAndPushStacks()
    {
        AppRouter router(QStringLiteral("/chat"));
        QSignalSpy pages(&router, &AppRouter::pagesChanged);
        router.push(QStringLiteral("/chat/g1?jumpTo=m5"), QVariant(QStringLiteral("preview")));
        router.push(QStringLiteral("/group-info/g1"));
        QCOMPARE(namesOf(router), (QStringList{u"AppShell"_s, u"ChatRoomPage"_s, u"GroupInfoPage"_s}));
        QCOMPARE(router.stack().at(1).extra, QVariant(QStringLiteral("preview")));
        QCOMPARE(router.stack().at(1).args.value(u"jumpTo"_s), QVariant(QStringLiteral("m5")));
        QVERIFY(router.pop());
        QCOMPARE(router.currentLocation(), QStringLiteral("/chat/g1?jumpTo=m5"));
        QVERIFY(router.pop());
        QVERIFY(!router.pop());
        QCOMPARE(namesOf(router), QStringList{u"AppShell"_s});
        QCOMPARE(pages.size(), 4);

        // Going to a route inside the chrome builds a stack without the shell.
        router.go(QStringLiteral("/calendar/e1/edit"));
        QCOMPARE(namesOf(router), QStringList{u"EventFormPage"_s});
        QCOMPARE(router.currentBranch(), -1);
        QVERIFY(!router.canPop());

        // The narrow window's way back from a page inside the chrome with nothing under it (opened from
        // the wide rail): the "Khác" branch. The shell's pages and a lone full-window page have none.
        QVERIFY(router.canGoBack());
        QVERIFY(router.back());
        QCOMPARE(router.currentPath(), QStringLiteral("/settings"));
        QCOMPARE(router.currentBranch(), int(ShellBranch::Settings));
        QVERIFY(!router.canGoBack());
        QVERIFY(!router.back());
        QCOMPARE(router.currentPath(), QStringLiteral("/settings"));
        router.push(QStringLiteral("/leaves/l1"));
        QVERIFY(router.back()); // a pushed page pops
        QCOMPARE(router.currentPath(), QStringLiteral("/settings"));
        router.go(QStringLiteral("/alarm"));
        QVERIFY(!router.canGoBack());
        router.go(QStringLiteral("/calendar/e1/edit"));

        // Full-window routes sit above whatever is shown; their extra travels with them.
        router.push(QStringLiteral("/alarm"), QVariantMap{{u"title"_s, u"Họp"_s}, {u"body"_s, u"9:00"_s}});
        QCOMPARE(router.stack().constLast().layer, RouteLayer::Window);
        QCOMPARE(router.pages().constLast().toMap().value(u"extra"_s).toMap().value(u"title"_s), QVariant(u"Họp"_s));
    }

    // A page that closes by itself goes alone, wherever it lies; the page over it stays on top.
    void removeTakesOnlyThatPage()
    {
        AppRouter router(QStringLiteral("/chat"));
        router.push(QStringLiteral("/call/incoming/c1"));
        router.push(QStringLiteral("/call/incoming/c2"));
        QVERIFY(router.remove(QStringLiteral("/call/incoming/c1")));
        QCOMPARE(router.currentLocation(), QStringLiteral("/call/incoming/c2"));
        QCOMPARE(router.stack().size(), 2);
        QVERIFY(!router.remove(QStringLiteral("/call/incoming/c1"))); // gone already
        QVERIFY(router.remove(QStringLiteral("/call/incoming/c2")));
        QCOMPARE(namesOf(router), QStringList{u"AppShell"_s});
        router.go(QStringLiteral("/alarm"));
        QVERIFY(!router.remove(QStringLiteral("/alarm"))); // the only page stays
    }

    void unknownLocationShowsTheErrorPageWhoseHomeLeadsToChat()
    {
        AppRouter router(QStringLiteral("/nowhere?x=1"));
        QCOMPARE(namesOf(router), QStringList{u"RouterErrorPage"_s});
        QCOMPARE(router.stack().constFirst().args.value(u"location"_s), QVariant(u"/nowhere?x=1"_s));
        router.go(QStringLiteral("/"));
        QCOMPARE(router.currentPath(), QStringLiteral("/chat"));
    }

    void branchStateIsKeptAcrossBranchSwitches()
    {
        AppRouter router(QStringLiteral("/chat"));
        const quint64 shellKey = router.stack().constFirst().key;
        const auto branchKey = [&](int b) {
            return router.pages().constFirst().toMap().value(u"args"_s).toMap().value(u"branchPages"_s).toList().at(b)
                .toMap().value(u"key"_s);
        };
        const QVariant chatKey = branchKey(int(ShellBranch::Chat));
        QSignalSpy branch(&router, &AppRouter::branchChanged);

        router.go(QStringLiteral("/tasks"));
        QCOMPARE(router.currentBranch(), int(ShellBranch::Tasks));
        QCOMPARE(router.stack().constFirst().key, shellKey);
        QCOMPARE(branchKey(int(ShellBranch::Chat)), chatKey);

        // A page pushed above the shell is left when a branch is chosen; the shell stays.
        router.push(QStringLiteral("/tasks/t1"));
        router.goBranch(int(ShellBranch::Documents));
        QCOMPARE(namesOf(router), QStringList{u"AppShell"_s});
        QCOMPARE(router.stack().constFirst().key, shellKey);
        QCOMPARE(router.branchLocations(),
                 (QStringList{QString(), u"/chat"_s, u"/tasks"_s, QString(), QString(), u"/documents"_s, QString()}));
        router.goBranch(int(ShellBranch::Chat));
        QCOMPARE(branchKey(int(ShellBranch::Chat)), chatKey);
        QCOMPARE(branch.size(), 3);

        // Pushing a branch location returns to the shell rather than stacking a second one.
        router.push(QStringLiteral("/chat/g1"));
        router.push(QStringLiteral("/tasks"));
        QCOMPARE(namesOf(router), QStringList{u"AppShell"_s});
        QCOMPARE(router.currentBranch(), int(ShellBranch::Tasks));

        // Leaving the shell drops the branch states; coming back starts them afresh.
        router.go(QStringLiteral("/chat/g1"));
        router.go(QStringLiteral("/chat"));
        QVERIFY(router.stack().constFirst().key != shellKey);
        QCOMPARE(router.branchLocations(), (QStringList{QString(), u"/chat"_s, QString(), QString(), QString(), QString(), QString()}));
        QVERIFY(branchKey(int(ShellBranch::Chat)) != chatKey);
    }

    void adminLocationsRedirectNonAdministrators_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("expected");
        QTest::newRow("member") << false << "/chat";
        QTest::newRow("administrator") << true << "/admin";
    }
    void adminLocationsRedirectNonAdministrators()
    {
        QFETCH(bool, admin);
        QFETCH(QString, expected);
        bool isAdmin = admin;
        AppRouter first(QStringLiteral("/admin"), [&] { return isAdmin; });
        QCOMPARE(first.currentPath(), expected);

        AppRouter router(QStringLiteral("/tasks"), [&] { return isAdmin; });
        router.push(QStringLiteral("/admin"));
        QCOMPARE(router.currentPath(), expected);
        router.goBranch(int(ShellBranch::Admin));
        QCOMPARE(router.currentPath(), expected);

        // Losing the role while on the page leaves it.
        isAdmin = false;
        router.recheckAccess();
        QCOMPARE(router.currentPath(), QStringLiteral("/chat"));
        QVERIFY(router.branchLocations().at(int(ShellBranch::Admin)).isEmpty());
    }

    void adminCheckOfTheProviderIsConsultedAtEachNavigation()
    {
        ProviderContainer c;
        auto sub = c.listen<AppRouter>(routerProvider, {});
        auto router = c.read(routerProvider);
        router->go(QStringLiteral("/admin"));
        QCOMPARE(router->currentPath(), QStringLiteral("/chat"));
        setRouterAdminCheck([] { return true; });
        router->go(QStringLiteral("/admin"));
        QCOMPARE(router->currentPath(), QStringLiteral("/admin"));
    }

    void callScreenIsPushedOncePerFrame()
    {
        AppRouter router(QStringLiteral("/chat"));
        pushCallScreen(router);
        pushCallScreen(router);
        QCOMPARE(namesOf(router), (QStringList{u"AppShell"_s, u"CallPage"_s}));
        QVERIFY(callScreenPushPending());
        m_clock->advance(0); // the frame ends
        QVERIFY(!callScreenPushPending());

        // Already on "/call": nothing more.
        pushCallScreen(router);
        QCOMPARE(router.stack().size(), 2);

        // While a call page exists, nothing is pushed either.
        router.pop();
        callPageMounted();
        pushCallScreen(router);
        QCOMPARE(router.stack().size(), 1);
        callPageUnmounted();
        callPageUnmounted();
        QCOMPARE(callPageMountCount(), 0);
        pushCallScreen(router);
        QCOMPARE(router.currentPath(), QStringLiteral("/call"));
    }

    void callScreenFlagClearsThroughTheWindowsFrameHook()
    {
        std::function<void()> afterFrame;
        setPostFrameScheduler([&](std::function<void()> fn) { afterFrame = std::move(fn); });
        AppRouter router(QStringLiteral("/chat"));
        pushCallScreen(router);
        router.pop();
        pushCallScreen(router);
        QCOMPARE(router.stack().size(), 1);
        QVERIFY(afterFrame);
        afterFrame();
        pushCallScreen(router);
        QCOMPARE(router.currentPath(), QStringLiteral("/call"));
        afterFrame();
    }

private:
    std::unique_ptr<FakeClock> m_clock;
};

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
