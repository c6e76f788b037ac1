/*
 * Tests how the shell adds up its counts, what a tap in the bell opens, how the page-stack model
 * turns router changes into rows, and when the shell's services start. The count and tap tests
 * first fill the process-wide source hooks, then watch providers through a fresh
 * ProviderContainer, so the hooks are in place when the providers are built. The page-stack test
 * drives a router directly and judges the model by its signals as well as its rows. The services
 * are observed by asking whether one provider exists in the scope.
 */
#include "app/page_stack_model.h"
#include "app/shell_keep_alive.h"
#include "app/shell_state.h"
#include "providers/app_visibility.h"
#include "state/provider_scope.h"
#include "router/router_provider.h"
#include "test_env.h"
#include "features/chat/providers/chat_pane.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Builds a notification from a row as the backend would send it. Fields that do not apply are left
// out of the row rather than set to an empty string, and an unread notification is one without
// read_at.
AppNotification notification(const QString &id, bool unread, const QString &taskId, const QString &groupId)
{
    QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("title"), id}};
    if (!unread)
        row.insert(QStringLiteral("read_at"), QStringLiteral("2025-03-05T07:05:00Z"));
    if (!taskId.isEmpty())
        row.insert(QStringLiteral("task_id"), taskId);
    if (!groupId.isEmpty())
        row.insert(QStringLiteral("group_id"), groupId);
    return AppNotification::fromMap(row).value();
}

} // namespace

// The shell's state: counts from their sources, the launcher badge, the bell's taps, and the page
// stack the root view draws.
class TestShellState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }

    // Runs after each test and each data row, failed ones too. The hooks hold lambdas that capture
    // local variables of the test by reference, so leaving them in place would let the next test
    // call into variables that are gone.
    void cleanup()
    {
        shellSources() = ShellSources{};
        firstLocationSources() = FirstLocationSources{};
    }

    // The badge is chat plus tasks: 0 + 3 = 3 before chat has delivered anything, then 4 + 3 = 7.
    // The 9 from the notification source is in neither sum.
    void countsFollowTheirSourcesAndTheBadgeLeavesOutBotChannels()
    {
        std::function<void(int)> chat;
        // Keeps the callback instead of calling it, so the test can deliver a chat count later,
        // when the shell state is already being watched. The other two sources deliver at once.
        shellSources().badges[kBadgeChatUnread] = [&chat](Ref &, std::function<void(int)> deliver) { chat = deliver; };
        shellSources().badges[kBadgeTaskCount] = [](Ref &, std::function<void(int)> deliver) { deliver(3); };
        shellSources().badges[kBadgeNotifUnread] = [](Ref &, std::function<void(int)> deliver) { deliver(9); };
        ProviderContainer c;
        auto [state, sub] = c.watch(shellStateProvider);
        QCOMPARE(state->taskCount(), 3);
        QCOMPARE(state->launcherBadge(), 3);
        // Made after the first deliveries, so it counts only the change caused by chat(4).
        QSignalSpy changed(state.get(), &ShellState::countsChanged);
        chat(4);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(state->chatUnread(), 4);
        QCOMPARE(state->launcherBadge(), 7);
        // Without a source a count reads 0; pending approvals too.
        QCOMPARE(state->todayEvents(), 0);
        QCOMPARE(state->pendingApprovals(), 0);
        // Signed out (no backend here): the account pill waits for a profile.
        QCOMPARE(state->displayName(), QStringLiteral("Đang tải…"));
        QVERIFY(!state->isAdmin());
    }

    // A wide window opens the list page and selects the item in it, while a narrow one opens the
    // item's own page. The first row has both a task and a group, and only the task is opened. A
    // bot group goes to the notifications page instead of the chat page.
    void bellTapOpensTaskBeforeGroup_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QStringList>("locations"); // the page stack after the tap
        QTest::addColumn<QString>("selectedTask");
        QTest::addColumn<QString>("selectedChat");
        QTest::newRow("task and group, wide") << u"t1"_s << u"g1"_s << true << QStringList{u"/tasks"_s} << u"t1"_s << u""_s;
        QTest::newRow("task, narrow") << u"t1"_s << u""_s << false << QStringList{u"/tasks"_s, u"/tasks/t1"_s} << u""_s << u""_s;
        QTest::newRow("group, narrow") << u""_s << u"g1"_s << false << QStringList{u"/chat/g1"_s} << u""_s << u""_s;
        QTest::newRow("group, wide") << u""_s << u"g1"_s << true << QStringList{u"/chat"_s} << u""_s << u"g1"_s;
        QTest::newRow("bot group, wide") << u""_s << u"bot1"_s << true << QStringList{u"/notifications"_s} << u""_s << u"bot1"_s;
        QTest::newRow("neither: only marked read") << u""_s << u""_s << true << QStringList{u"/documents"_s} << u""_s << u""_s;
    }
    // Checks one tap in three places: the id marked as read, the router's whole stack, and the
    // task or chat selected.
    void bellTapOpensTaskBeforeGroup()
    {
        QFETCH(QString, taskId);
        QFETCH(QString, groupId);
        QFETCH(bool, wide);
        QFETCH(QStringList, locations);
        QFETCH(QString, selectedTask);
        QFETCH(QString, selectedChat);

        QStringList marked;
        QString selected;
        shellSources().markSystemNotificationRead = [&marked](Ref &, const QString &id) { marked << id; };
        shellSources().selectTask = [&selected](Ref &, const QString &id) { selected = id; };
        shellSources().groupType = [](Ref &, const QString &id) -> std::optional<QString> {
            if (id == u"bot1")
                return QStringLiteral("bot");
            return std::nullopt; // not in the group list: treated as a chat
        };
        // Set before the router is built, as it decides the first page. No tap in the table leads
        // to /documents, so in the last row an unchanged stack shows that the tap did not
        // navigate.
        firstLocationSources().initialUrlFragment = QStringLiteral("/documents");

        ProviderContainer c;
        auto [router, routerSub] = c.watch(routerProvider);
        auto [state, sub] = c.watch(shellStateProvider);
        // Both notifications have the same target and differ only in being read: n1 is unread, n2
        // is not, hence one unread.
        state->setNotifications({notification(QStringLiteral("n1"), true, taskId, groupId),
                                 notification(QStringLiteral("n2"), false, taskId, groupId)});
        QCOMPARE(state->systemUnread(), 1);

        state->tapSystemNotification(QStringLiteral("n1"), wide);
        QCOMPARE(marked, QStringList{QStringLiteral("n1")});
        QStringList stack;
        for (const RouteEntry &e : router->stack())
            stack << e.location;
        QCOMPARE(stack, locations);
        QCOMPARE(selected, selectedTask);
        QCOMPARE(c.read(selectedChatProvider)->selectedId(), selectedChat);

        // A read notification is not marked again.
        state->tapSystemNotification(QStringLiteral("n2"), wide);
        QCOMPARE(marked.size(), 1);
    }

    // Of 12 notifications, n0 to n6 are unread: the list is cut to 10 rows and the unread count is
    // 7.
    void bellListsTenRows()
    {
        ProviderContainer c;
        auto [state, sub] = c.watch(shellStateProvider);
        QList<AppNotification> list;
        for (int i = 0; i < 12; ++i)
            list << notification(QStringLiteral("n%1").arg(i), i < 7, QString(), QString());
        state->setNotifications(list);
        QCOMPARE(state->systemNotifications().size(), 10);
        QCOMPARE(state->systemUnread(), 7);
    }

    // The stack model keeps a page's row while it stays on the stack, so its view keeps its state.
    void pageStackKeepsRowsByKey()
    {
        AppRouter router(QStringLiteral("/chat"));
        PageStackModel model;
        // Checks the model's indexes and row signals at every change and reports a breach as a
        // test failure. It is attached before setRouter so that the first row is covered too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRouter(&router);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.topLayer(), QStringLiteral("branch"));
        // Kept for comparison: the same key later on means the row is still the shell's own and
        // was not replaced.
        const QVariant shellKey = model.data(model.index(0), PageStackModel::KeyRole);

        // Both spies start after the first row is in, so any signal they record comes from the
        // navigation below.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        router.goBranch(2); // the shell shows another branch: same row
        QCOMPARE(removed.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(model.data(model.index(0), PageStackModel::KeyRole), shellKey);
        QCOMPARE(model.data(model.index(0), PageStackModel::PathRole).toString(), QStringLiteral("/tasks"));

        // A view reads a row's roles when it is made and again when the row changes: the shell's view
        // learns that a pushed page is over it.
        bool shellSeenOnTop = model.data(model.index(0), PageStackModel::IsTopRole).toBool();
        QVERIFY(shellSeenOnTop);
        // Reads the role again only when the changed range covers row 0, as a view bound to that
        // row would. If the model changed its answer without announcing it, shellSeenOnTop would
        // stay true and the check after the push would fail.
        connect(&model, &QAbstractItemModel::dataChanged, &model, [&](const QModelIndex &from, const QModelIndex &to) {
            if (from.row() <= 0 && to.row() >= 0)
                shellSeenOnTop = model.data(model.index(0), PageStackModel::IsTopRole).toBool();
        });
        router.push(QStringLiteral("/tasks/t1"));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.data(model.index(1), PageStackModel::IsTopRole).toBool());
        QVERIFY(!model.data(model.index(0), PageStackModel::IsTopRole).toBool());
        QVERIFY(!shellSeenOnTop);
        // topLayer follows the topmost page: "branch" for the shell alone, "chrome" with the task
        // page over it, "window" with the alarm on top.
        QCOMPARE(model.topLayer(), QStringLiteral("chrome"));

        router.push(QStringLiteral("/alarm"), QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}});
        QCOMPARE(model.topLayer(), QStringLiteral("window"));
        // The two pops take away the alarm and then the task page, leaving the shell's row with
        // its old key and announced as top again.
        router.pop();
        router.pop();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), PageStackModel::KeyRole), shellKey);
        QVERIFY(shellSeenOnTop);

        // A chrome route gone to: the shell leaves the stack at once, and the page that replaces it is
        // made only once the shell's view (deleted from the event loop, as a view of the model is) is gone.
        QPointer<QObject> shellView = new QObject;
        // Acts like a view whose row was removed: deleteLater only queues the deletion, so the
        // object lives on until the event loop runs.
        connect(&model, &QAbstractItemModel::rowsRemoved, shellView.get(), [&] { shellView->deleteLater(); });
        bool viewGoneFirst = false;
        // The QPointer turns null when the object is destroyed, so this records whether the
        // deletion came before the new row.
        connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] { viewGoneFirst = shellView.isNull(); });
        router.go(QStringLiteral("/whats-new"));
        // The event loop has not run since go(), so the old row is gone and the new one is not
        // there yet. QTRY_COMPARE then runs the loop, which deletes the view and lets the page in.
        QCOMPARE(model.rowCount(), 0);
        QTRY_COMPARE(model.rowCount(), 1);
        QVERIFY(viewGoneFirst);
        QCOMPARE(model.data(model.index(0), PageStackModel::NameRole).toString(), QStringLiteral("WhatsNewPage"));
    }

    void keepAliveHoldsTheShellServices()
    {
        // Declared outside the inner block so that it outlives keepAlive, which is given a pointer
        // to it. componentComplete is called by hand, in place of the QML engine, and after the
        // scope is set. With no window there is no frame to wait for, so the provider exists at
        // once.
        ProviderScope scope;
        {
            ShellKeepAlive keepAlive;
            keepAlive.setScope(&scope);
            keepAlive.componentComplete();
            QVERIFY(scope.container().exists(appVisibilityProvider));
        }
        QTest::qWait(1); // unwatched auto-dispose providers go on the next turn
        QCoreApplication::processEvents();
    }

    // In a shown window the services wait for the frame that shows the shell.
    void keepAliveStartsTheServicesAfterTheFrame()
    {
        ProviderScope scope;
        QQuickWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            // Declared before keepAlive, which is its child: a QObject deletes the children it
            // still has when it is destroyed, and keepAlive, being on the stack, must not be
            // deleted that way. Being in the window's item tree is what links the shell to a
            // window.
            QQuickItem shell;
            shell.setParentItem(window.contentItem());
            ShellKeepAlive keepAlive(&shell);
            keepAlive.setScope(&scope);
            keepAlive.componentComplete();
            QVERIFY(!scope.container().exists(appVisibilityProvider));
            // Asks for a new frame, since an idle window may draw none and the wait below would
            // then run out.
            window.update();
            QTRY_VERIFY(scope.container().exists(appVisibilityProvider));
        }
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }
};

// The frame test shows a QQuickWindow, so this needs a GUI application and not just an event loop.
QTEST_MAIN(TestShellState)
#include "tst_shell_state.moc"
