// The tasks branch as a person sees it, offscreen against the local backend and its seeded tasks: the
// wide list beside the detail panel and the narrow list with its pushed page, crossing the width with
// the selection and the tab kept, and the owner's walk: open a task, "Hoàn thành", find it under
// "Đã xong" with its entry in "Nhật ký", then "Mở lại". The detail as an assignee, the empty "Đã xong"
// tab, and the delete from the full page. The grabs are kept as test artefacts.
#include "app_view_fixture.h"
#include "features/auth/providers/auth_controller.h"
#include "features/tasks/providers/task_providers.h"
#include "providers/theme_settings.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "widgets/toast_controller.h"

#include <QQmlExtensionPlugin>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>

// Each import references the static plugin object of one QML module, so the linker keeps its
// registration code. Without it, a statically linked module can be absent at run time and the QML
// import of it fails.
Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_TasksPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Sends a press and release to the window at the item's centre, so the scene's own hit testing
// decides who gets it: an item 40 by 20 is clicked at its (20, 10), mapped to the scene. A null
// item fails the test, but QVERIFY returns from this helper alone and the calling test runs on.
void click(QQuickWindow *w, QQuickItem *item)
{
    QVERIFY(item);
    QTest::mouseClick(w, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Looks the items up afresh at each call, since views are replaced when the width, the tab or the
// selection changes and an older pointer may be gone.
QList<QQuickItem *> named(QQuickWindow *w, const QString &name)
{
    return test::shownItems(w->contentItem(), name);
}

// Null when nothing shown has the name. The tests lean on this to state absence, as in
// `!one(m_window, u"taskDetailBar"_s)`.
QQuickItem *one(QQuickWindow *w, const QString &name)
{
    const QList<QQuickItem *> items = named(w, name);
    return items.isEmpty() ? nullptr : items.first();
}

// A null item gives an empty string, so a polled `contains` is false until the item appears. The
// separator keeps a search from matching across two texts: "Đang" and "làm" join to "Đang | làm",
// which does not contain "Đang làm".
QString textOf(QQuickItem *item)
{
    return item ? test::shownTexts(item).join(u" | "_s) : QString();
}

// The shown item named `name` whose texts contain `part`.
QQuickItem *withText(QQuickWindow *w, const QString &name, const QString &part)
{
    // Matches the texts shown inside the item or its own `text` property. An item without that
    // property yields an empty string there, so it is judged by its shown texts.
    for (QQuickItem *i : named(w, name))
        if (textOf(i).contains(part) || i->property("text").toString().contains(part))
            return i;
    return nullptr;
}

// Puts label, order, number and enabled state into one list, so a single comparison covers them
// all: a disabled button reads "Hoàn thành (tắt)" and does not equal "Hoàn thành".
QStringList buttonLabels(QQuickWindow *w)
{
    QStringList out;
    for (QQuickItem *b : named(w, u"statusActionButton"_s))
        out << b->property("label").toString() + (b->isEnabled() ? u""_s : u" (tắt)"_s);
    return out;
}

// The id of the seeded task "Báo cáo quý I", for checks that go past the view: the status in the
// task store and the path of the pushed page.
const QString kReport = u"d2000000-0000-4000-8000-000000000002"_s;

} // namespace

// The slots run in the order they are declared, on one backend, one app and one window, so what a
// test changes is what the next one finds. That is why tests put the light theme back, reopen the
// task they closed and reset the data after a delete. `open()` resets the size, the selection, the
// status tab and the route.
class TestTasksView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    std::unique_ptr<MainWindowApp> m_app;
    // Handed out by `startSignedIn` and not deleted here; cleared before the app goes so that it
    // never dangles.
    QQuickWindow *m_window = nullptr;

    // The container of the running app, so a value set here reaches the views on screen. Usable
    // only between `initTestCase` and `cleanupTestCase`, while `m_app` exists.
    ProviderContainer &container() { return m_app->scope().container(); }

    void grab(const QString &file)
    {
        // Runs the event loop for a while before the grab, so that a change made just before the
        // call, such as a new theme mode, has time to be drawn.
        QTest::qWait(300);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

    // "/tasks" at `size` on the "Đang làm" tab with nothing selected.
    bool open(QSize size)
    {
        m_window->resize(size);
        // Selection and status live in providers and outlast the test that set them. Left alone,
        // the previous task's detail would open again and the list might start on "Đã xong".
        container().read(selectedTaskProvider)->set(std::nullopt);
        container().read(taskFilterProvider)->setStatus(u"doing"_s);
        container().read(routerProvider)->go(u"/tasks"_s);
        // The page can be up before its tasks are loaded, so the tiles get a wait of their own, up
        // to 10 s each. The "Đang làm" list must hold at least one task for the signed-in user, or
        // this returns false.
        return QTest::qWaitFor([&] { return test::isShown(one(m_window, u"tasksPage"_s)); }, 10000)
               && QTest::qWaitFor([&] { return !named(m_window, u"taskTile"_s).isEmpty(); }, 10000);
    }

    bool signInAs(const QString &user)
    {
        // Signs out first and waits for the login page, so that the `appShell` waited for at the
        // end belongs to the new session and not to the old one.
        AuthController *auth = container().read(authControllerProvider).get();
        QCoro::waitFor(auth->signOut());
        if (!QTest::qWaitFor([&] { return test::isShown(one(m_window, u"loginPage"_s)); }, 5000))
            return false;
        // Two levels: an empty outer value means no answer came, and a value inside the answer
        // means the sign-in was turned down. Success is an answer that holds nothing.
        const auto answer = test::awaitTask(auth->signIn(user, u"kestrovane-demo"_s));
        return answer && !answer->has_value()
               && QTest::qWaitFor([&] { return test::isShown(one(m_window, u"appShell"_s)); }, 5000);
    }

private Q_SLOTS:
    // Set before each test because QTest drops these patterns when a test function ends. QML
    // reports a broken binding or a missing property as a mere warning, so without this a
    // half-working view would still pass.
    void init() { QTest::failOnWarning(QRegularExpression(u"is not ready|outside its creation context|TypeError|ReferenceError|Unable to assign"_s)); }
    void initTestCase()
    {
        // The backend has to be prepared before the app object is built. If anything fails in this
        // function, QTest skips the tests that follow.
        QVERIFY(test::prepareAppViews(m_backend));
        m_app = std::make_unique<MainWindowApp>();
        m_window = test::startSignedIn(*m_app);
        QVERIFY(m_window);
    }
    void cleanupTestCase()
    {
        // The app is destroyed here, while the backend process, a member of this object, is still
        // alive.
        m_window = nullptr;
        m_app.reset();
    }

    void wideBranch()
    {
        QVERIFY(open(QSize(1280, 800)));
        QVERIFY(test::isShown(one(m_window, u"tasksDesktopView"_s)));
        QVERIFY(textOf(one(m_window, u"noTaskSelected"_s)).contains(u"Chọn một nhiệm vụ để xem chi tiết"_s));
        QVERIFY(test::isShown(one(m_window, u"createTaskButton"_s)));
        // The seeded tiles: due today, overdue, people and the latest comment.
        QQuickItem *report = withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s);
        // Checked before `findItem` below searches inside the tile.
        QVERIFY(report);
        QVERIFY(textOf(report).contains(u"Hôm nay"_s));
        QVERIFY(textOf(report).contains(u"Mình đã cập nhật số liệu tháng 3."_s));
        QVERIFY(test::isShown(test::findItem(report, u"assigneeCluster"_s)));
        QQuickItem *server = withText(m_window, u"taskTile"_s, u"Kiểm tra máy chủ"_s);
        QVERIFY(textOf(server).contains(u"Đã hết hạn"_s));
        grab(u"tasks_wide_light.png"_s);
        container().read(themeModeProvider)->setMode(u"dark"_s);
        grab(u"tasks_wide_dark.png"_s);
        container().read(themeModeProvider)->setMode(u"light"_s);

        // Each selected task gets a page of its own.
        click(m_window, server);
        QTRY_COMPARE(one(m_window, u"taskTitle"_s)->property("text").toString(), u"Kiểm tra máy chủ"_s);
        // A QPointer turns null when its object is destroyed, so the end of the first page can be
        // watched without holding a dead pointer.
        const QPointer<QQuickItem> first = one(m_window, u"taskDetailPage"_s);
        QVERIFY(withText(m_window, u"taskTile"_s, u"Kiểm tra máy chủ"_s)->property("selected").toBool());
        click(m_window, withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s));
        QTRY_COMPARE(one(m_window, u"taskTitle"_s)->property("text").toString(), u"Báo cáo quý I"_s);
        // The title alone could change inside a reused page; a different object shows that the
        // page was replaced.
        QVERIFY(one(m_window, u"taskDetailPage"_s) != first.data());
        // Polled, as the old page may be deleted on a later turn of the event loop.
        QTRY_VERIFY(first.isNull());
    }

    // The owner's walk, with the real page: open, close with "Hoàn thành", find it under "Đã xong" with its
    // entry in "Nhật ký", and reopen it with "Mở lại".
    void ownerClosesAndReopensATask()
    {
        QVERIFY(open(QSize(1280, 800)));
        click(m_window, withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s));
        QTRY_VERIFY(test::isShown(one(m_window, u"taskDetailPage"_s)));
        QTRY_COMPARE(one(m_window, u"taskTitle"_s)->property("text").toString(), u"Báo cáo quý I"_s);
        QVERIFY(!one(m_window, u"taskDetailBar"_s)); // embedded: no bar of its own
        // One button and enabled: while it is disabled the label carries " (tắt)" and the
        // comparison keeps waiting.
        QTRY_COMPARE(buttonLabels(m_window), QStringList{u"Hoàn thành"_s});
        QVERIFY(test::isShown(one(m_window, u"taskMenuButton"_s)));
        QVERIFY(textOf(one(m_window, u"descriptionCard"_s)).contains(u"Tổng hợp số liệu doanh thu quý I."_s));
        QTRY_VERIFY(textOf(one(m_window, u"subtasksSection"_s)).contains(u"Chưa có công việc con"_s));
        QVERIFY(test::isShown(one(m_window, u"attachmentsSection"_s)));
        grab(u"task_detail_owner_wide.png"_s);

        // The same object name serves both directions: the button reads "Hoàn thành" on an open
        // task and "Mở lại" on a closed one, so the label is what tells the state.
        click(m_window, one(m_window, u"statusActionButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(m_window), QStringList{u"Mở lại"_s}, 10000);
        QVERIFY(one(m_window, u"taskTitle"_s)->property("font").value<QFont>().strikeOut());
        // Reads the store as well, so the change is proved to be more than a new label.
        QCOMPARE(container().read(tasksProvider)->find(kReport)->status(), u"done"_s);
        // Gone from "Đang làm", found under "Đã xong" (the detail stays open).
        QTRY_VERIFY(!withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s));
        // The detail follows the selection and not the list, so it stays although its tile left
        // the list and the tab changes.
        click(m_window, one(m_window, u"statusTab_done"_s));
        QTRY_VERIFY(withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s));
        QVERIFY(test::isShown(one(m_window, u"taskDetailPage"_s)));
        click(m_window, one(m_window, u"detailTab1"_s));
        QTRY_VERIFY_WITH_TIMEOUT(withText(m_window, u"activityEntry"_s, u"Đang làm → Đã xong"_s), 10000);
        QVERIFY(textOf(withText(m_window, u"activityEntry"_s, u"Đang làm → Đã xong"_s)).contains(u"Đổi trạng thái"_s));
        QVERIFY(textOf(one(m_window, u"activityLog"_s)).contains(u"Nhật ký hoạt động"_s));
        grab(u"task_detail_activity.png"_s);

        // Pressed with the activity tab still open and the list on "Đã xong", so the new entry and
        // the vanishing tile can both be seen. It also leaves the task "Đang làm", which the
        // narrow and the assignee tests count on.
        click(m_window, one(m_window, u"statusActionButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(m_window), QStringList{u"Hoàn thành"_s}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(withText(m_window, u"activityEntry"_s, u"Đã xong → Đang làm"_s), 10000);
        QTRY_VERIFY(!withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s)); // left "Đã xong"
    }

    void crossingTheWidthKeepsSelectionAndTab()
    {
        // 900 is the narrowest width that still gets the desktop view; 899 below is the widest
        // that gets the mobile one.
        QVERIFY(open(QSize(900, 800)));
        QVERIFY(test::isShown(one(m_window, u"tasksDesktopView"_s)));
        click(m_window, one(m_window, u"statusTab_done"_s));
        QTRY_VERIFY(withText(m_window, u"taskTile"_s, u"Cập nhật tài liệu hướng dẫn"_s));
        click(m_window, withText(m_window, u"taskTile"_s, u"Cập nhật tài liệu hướng dẫn"_s));
        QTRY_VERIFY(test::isShown(one(m_window, u"taskDetailPage"_s)));
        m_window->resize(899, 800);
        QTRY_VERIFY(test::isShown(one(m_window, u"tasksMobileView"_s)));
        QVERIFY(!one(m_window, u"tasksDesktopView"_s));
        QVERIFY(test::isShown(one(m_window, u"systemNotifBell"_s)));
        QVERIFY(test::isShown(one(m_window, u"createTaskFab"_s)));
        // The status is kept in the provider and not in either view, so swapping the views does
        // not lose it.
        QCOMPARE(container().read(taskFilterProvider)->status(), u"done"_s);
        QTRY_VERIFY(withText(m_window, u"taskTile"_s, u"Cập nhật tài liệu hướng dẫn"_s));
        m_window->resize(900, 800);
        QTRY_VERIFY(test::isShown(one(m_window, u"tasksDesktopView"_s)));
        // Nothing was clicked since the window grew back, so the title can only come from the
        // selection made before.
        QTRY_COMPARE(one(m_window, u"taskTitle"_s)->property("text").toString(), u"Cập nhật tài liệu hướng dẫn"_s);
        QVERIFY(test::isShown(one(m_window, u"statusTab_done"_s)));
        QCOMPARE(container().read(taskFilterProvider)->status(), u"done"_s);
    }

    void narrowRowOpensTheTaskPage()
    {
        QVERIFY(open(QSize(600, 900)));
        QTRY_VERIFY(test::isShown(one(m_window, u"tasksMobileView"_s)));
        QVERIFY(textOf(one(m_window, u"tasksAppBar"_s)).contains(u"Nhiệm vụ"_s));
        grab(u"tasks_narrow_light.png"_s);
        AppRouter *router = container().read(routerProvider).get();
        click(m_window, withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s));
        // On a narrow window a tile leads to a route, "/tasks/" followed by the id, where the wide
        // one fills the panel beside the list.
        QTRY_COMPARE(router->currentPath(), u"/tasks/"_s + kReport);
        // The bar with the back button belongs to the pushed page; the embedded detail has none.
        QTRY_VERIFY(test::isShown(one(m_window, u"taskDetailBar"_s)));
        QVERIFY(textOf(one(m_window, u"taskDetailBar"_s)).contains(u"Chi tiết nhiệm vụ"_s));
        QTRY_COMPARE(buttonLabels(m_window), QStringList{u"Hoàn thành"_s});
        // Narrow sections start closed; the section's own button works while it stays closed.
        QQuickItem *subtasks = one(m_window, u"subtasksSection"_s);
        QVERIFY(subtasks);
        QVERIFY(!textOf(subtasks).contains(u"Chưa có công việc con"_s));
        grab(u"task_detail_owner_narrow.png"_s);
        container().read(themeModeProvider)->setMode(u"dark"_s);
        grab(u"task_detail_owner_narrow_dark.png"_s);
        container().read(themeModeProvider)->setMode(u"light"_s);
        click(m_window, test::findItem(subtasks, u"sectionToggle"_s));
        QTRY_VERIFY(textOf(subtasks).contains(u"Chưa có công việc con"_s));
        click(m_window, one(m_window, u"taskDetailBack"_s));
        QTRY_COMPARE(router->currentPath(), u"/tasks"_s);
    }

    void deleteFromTheFullPage()
    {
        QVERIFY(open(QSize(600, 900)));
        AppRouter *router = container().read(routerProvider).get();
        // A seeded task that is already done, which is why its menu lacks the edit entry.
        const QString id = u"d2000000-0000-4000-8000-000000000007"_s;
        // Pushed on top of the "/tasks" that `open` went to, so there is a page to come back to
        // once the task is deleted.
        router->push(u"/tasks/"_s + id);
        QTRY_VERIFY(test::isShown(one(m_window, u"taskMenuButton"_s)));
        click(m_window, one(m_window, u"taskMenuButton"_s));
        QTRY_VERIFY(test::isShown(one(m_window, u"taskMenuDelete"_s)));
        QVERIFY(!one(m_window, u"taskMenuEdit"_s)); // a done task cannot be edited
        click(m_window, one(m_window, u"taskMenuDelete"_s));
        QTRY_VERIFY(test::isShown(one(m_window, u"confirmDialog"_s)));
        QCOMPARE(one(m_window, u"confirmTitle"_s)->property("text").toString(), u"Xoá nhiệm vụ"_s);
        QCOMPARE(one(m_window, u"confirmMessage"_s)->property("text").toString(),
                 u"Xoá hẳn nhiệm vụ này cùng toàn bộ task con, bình luận và tài liệu đính kèm? Hành động không thể hoàn tác."_s);
        click(m_window, one(m_window, u"confirmButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(router->currentPath(), u"/tasks"_s, 10000);
        // The path may change before the store has dropped the task, hence another wait.
        QTRY_VERIFY(!container().read(tasksProvider)->find(id));
        // Restores the seeded rows in the backend. The app still holds its own list without the
        // deleted task, so the refresh below has to follow.
        QVERIFY(m_backend.resetData());
        // The notifier is a parameter and not a capture: the coroutine frame keeps its own shared
        // pointer, while the lambda object is gone at the end of the statement. The `true` gives
        // the wait a result to check.
        QVERIFY(test::awaitTask([](std::shared_ptr<TasksNotifier> t) -> QCoro::Task<bool> {
            co_await t->refresh();
            co_return true;
        }(container().read(tasksProvider))));
    }

    // Last, as it signs another user in: the assignee's header, and the empty "Đã xong" tab.
    void asAnAssignee()
    {
        QVERIFY(signInAs(u"binh.tran"_s));
        QVERIFY(open(QSize(1280, 800)));
        click(m_window, withText(m_window, u"taskTile"_s, u"Báo cáo quý I"_s));
        // The same task the owner could close with "Hoàn thành": an assignee gets "Báo đã xong"
        // instead, and no menu.
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(m_window), QStringList{u"Báo đã xong"_s}, 10000);
        QVERIFY(!one(m_window, u"taskMenuButton"_s));
        grab(u"task_detail_assignee_wide.png"_s);
        container().read(themeModeProvider)->setMode(u"dark"_s);
        grab(u"task_detail_assignee_wide_dark.png"_s);
        container().read(themeModeProvider)->setMode(u"light"_s);
        click(m_window, one(m_window, u"statusTab_done"_s));
        QTRY_VERIFY(test::isShown(one(m_window, u"tasksEmpty"_s)));
        QVERIFY(textOf(one(m_window, u"tasksEmpty"_s)).contains(u"Không có nhiệm vụ nào"_s));
        // Searched inside the empty state, as the wide page has a button of the same name
        // elsewhere.
        QVERIFY(test::isShown(test::findItem(one(m_window, u"tasksEmpty"_s), u"createTaskButton"_s)));
        grab(u"tasks_wide_empty_done.png"_s);
        container().read(taskFilterProvider)->setStatus(u"doing"_s);
    }
};

// The main with a GUI application, needed for windows and mouse events. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTasksView)
#include "tst_tasks_view.moc"
