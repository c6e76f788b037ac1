// The task form offscreen in the main window against the local backend: on a wide window its save button
// sits in the desktop chrome and creates the task; on a narrow one the form has its own header, and "Thêm
// task con" opens the editor, typed into at once, whose draft lands in "TASK CON". In the same window, an
// open task follows the window across the width. The grabs are kept as artefacts.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "features/tasks/form/subtask_editor_state.h"
#include "features/tasks/form/task_form_state.h"
#include "features/tasks/providers/task_providers.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "seed_ids.h"
#include "warning_log.h"

#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Each test starts from reset data and a new app: sign in, size the window, open a page through
// the router, then drive items found by their object names. Results are read from the form's state
// object, from item properties or, for a save, from the backend. The width is set before the form
// opens, since the layout under test depends on it.
class TestTaskFormView : public QObject
{
    Q_OBJECT
    test::DevBackendProcess m_backend;
    // Built by init() and released by cleanup(), so routes, filters and drafts do not carry over.
    // A window, router or state pointer taken from it must not outlive the test.
    std::unique_ptr<MainWindowApp> m_app;

    // Searches below one item only, which matters for "taskSaveButton": the wide test looks in the
    // top bar and the narrow one in the form's header, so each proves where the button sits.
    QQuickItem *find(QQuickItem *in, const QString &name) { return test::findItem(in, name); }
    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }
    void grab(QQuickWindow *w, const QString &file)
    {
        // Keeps the event loop running for a moment so that the scene can settle before its pixels
        // are read.
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }
    // Clicks the item's centre in scene coordinates: an item of 40 by 20 at (100, 50) is hit at
    // (120, 60). The item has to lie inside the window for that. A null item fails the test but
    // returns only from this helper, not from its caller.
    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
    }
    // Goes to the list first and pushes the form over it, so that closing the form has a page to
    // return to. Gives nullptr when a wait runs out, so callers must check it.
    TaskFormState *openForm(QQuickWindow *w)
    {
        AppRouter *router = m_app->scope().container().read(routerProvider).get();
        router->go(u"/tasks"_s);
        router->push(u"/tasks/new"_s);
        if (!QTest::qWaitFor([&] { return test::isShown(find(w, u"taskFormPage"_s)); }, 5000))
            return nullptr;
        auto *form = qobject_cast<TaskFormState *>(find(w, u"taskFormPage"_s)->property("form").value<QObject *>());
        // A page on screen is not enough: the tests toggle members and save, so wait until there
        // are people to choose from and exactly one owner is set.
        if (!form || !QTest::qWaitFor([&] { return form->memberSearch()->count() > 0 && form->owners()->count() == 1; }, 5000))
            return nullptr;
        return form;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    // The reset is what lets a test count rows exactly, such as the single task with the title it
    // saved.
    void init()
    {
        QVERIFY(m_backend.resetData());
        test::failOnQmlFaults();
        m_app = std::make_unique<MainWindowApp>();
    }
    void cleanup()
    {
        // Qt Test runs cleanup() even when init() failed, and init() can stop at the data reset
        // before the app exists.
        if (!m_app)
            return;
        // Sign out while the window and providers are still alive, and block until it has
        // finished. The login page then shows that the signed-in pages are gone before the windows
        // and the app are taken down.
        if (AuthController *auth = m_app->scope().container().read(authControllerProvider).get())
            QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(test::isShown(find(m_app->window(), u"loginPage"_s)));
        shutdownSecondaryWindows();
        m_app.reset();
    }

    void wideFormSavesFromTheChrome()
    {
        QQuickWindow *w = test::startSignedIn(*m_app);
        QVERIFY(w);
        w->resize(1200, 860);
        TaskFormState *form = openForm(w);
        QVERIFY(form);
        // The form's own header must be absent here, or there would be two places to save from.
        QVERIFY(!test::isShown(find(w, u"taskFormHeader"_s)));
        QQuickItem *bar = find(w, u"appTopBar"_s);
        QVERIFY(bar);
        QTRY_VERIFY(test::isShown(find(bar, u"taskSaveButton"_s)));
        form->setTitle(u"Từ thanh trên"_s);
        form->setDescriptionText(u"Mô tả"_s);
        form->toggleMember(test::seed::kBinhId);
        form->applyDueChip(1);
        grab(w, u"task_form_wide.png"_s);
        click(w, find(bar, u"taskSaveButton"_s));
        // The page leaves once the save has gone through, so this wait allows for the backend's
        // answer with 10 s instead of the default 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!test::isShown(find(w, u"taskFormPage"_s)), 10000);
        QTRY_VERIFY(!test::isShown(find(bar, u"taskSaveButton"_s)));
        QJsonValue rows;
        // The title has spaces and Vietnamese letters, so it is percent-encoded for the query. The
        // service role reads past row permissions, and exactly one row shows that one click
        // created one task.
        m_backend.call("GET", u"/rest/v1/tasks?title=eq."_s + QString::fromLatin1(QUrl::toPercentEncoding(u"Từ thanh trên"_s)),
                       m_backend.serviceRoleToken(), QJsonValue::Undefined, &rows);
        QCOMPARE(rows.toArray().size(), 1);
    }

    // Escape in an open people list closes the list; it must not leave the form and lose what was typed.
    void escapeInThePeopleListClosesOnlyTheList()
    {
        QQuickWindow *w = test::startSignedIn(*m_app);
        QVERIFY(w);
        w->resize(1200, 860);
        TaskFormState *form = openForm(w);
        QVERIFY(form);
        form->setTitle(u"Bản nháp"_s);
        // Turns null if Escape takes the form away and the field is destroyed with it, so the
        // later check fails cleanly instead of reading a dead item.
        QPointer<QQuickItem> members = find(w, u"membersField"_s);
        QVERIFY(members);
        click(w, find(members, u"peopleFieldBox"_s));
        QTRY_VERIFY(members->property("open").toBool());
        // Key events go to the item with focus, so the search box must have it before Escape is
        // sent.
        QTRY_VERIFY(find(members, u"peopleSearch"_s)->hasActiveFocus());
        QTest::keyClick(w, Qt::Key_Escape);
        // Leaving the form would be the failure, and there is no signal for something not
        // happening, so give it time to show.
        QTest::qWait(100);
        QVERIFY(test::isShown(find(w, u"taskFormPage"_s)));
        QVERIFY(members);
        QTRY_VERIFY(!members->property("open").toBool());
        QCOMPARE(form->title(), u"Bản nháp"_s);
    }

    void narrowFormHasItsHeaderAndTheSubtaskEditor()
    {
        QQuickWindow *w = test::startSignedIn(*m_app);
        QVERIFY(w);
        w->resize(600, 900);
        TaskFormState *form = openForm(w);
        QVERIFY(form);
        QVERIFY(test::isShown(find(w, u"taskFormHeader"_s)));
        QCOMPARE(find(w, u"taskFormHeading"_s)->property("text").toString(), u"Nhiệm vụ mới"_s);
        QVERIFY(test::isShown(find(find(w, u"taskFormHeader"_s), u"taskSaveButton"_s)));
        grab(w, u"task_form_narrow.png"_s);

        QQuickItem *body = find(w, u"taskFormBody"_s);
        QVERIFY(body);
        // Scrolls to the end, as the tile may lie below the visible part: a content height of 1500
        // in a body 800 high gives a contentY of 700.
        body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
        QTest::qWait(100);
        click(w, find(w, u"addSubtaskTile"_s));
        QTRY_VERIFY(test::isShown(find(w, u"subtaskEditor"_s)));
        QQuickItem *editorItem = find(w, u"subtaskEditor"_s);
        auto *editor = qobject_cast<SubtaskEditorState *>(editorItem->property("editor").value<QObject *>());
        QVERIFY(editor);
        QCOMPARE(find(editorItem, u"subtaskEditorHeading"_s)->property("text").toString(), u"Thêm task con"_s);
        // The name field has the keys from the start: nothing typed at once is lost.
        QTest::keyClick(w, 'i');
        QTest::keyClick(w, 'n');
        QCOMPARE(editor->title(), u"in"_s);
        // Replaces the typed "in"; the draft must later carry this title.
        editor->setTitle(u"Việc nhỏ"_s);
        click(w, find(editorItem, u"dueChip"_s));
        QVERIFY(editor->hasDue());
        grab(w, u"task_form_subtask_editor.png"_s);
        click(w, find(editorItem, u"subtaskEditorSubmit"_s));
        // Submitting closes the editor and hands the draft to the form, which lists it as a row.
        QTRY_VERIFY(!test::isShown(find(w, u"subtaskEditor"_s)));
        QCOMPARE(form->drafts()->count(), 1);
        QCOMPARE(form->draftList().at(0).title, u"Việc nhỏ"_s);
        QTRY_VERIFY(test::isShown(find(w, u"subtaskDraftRow"_s)));
    }

    // A task opened on a narrow window stays open as the window widens (beside the list, selected, the tab
    // kept) and again as it narrows (its page over the list).
    void theOpenTaskFollowsTheWindowAcrossTheWidth()
    {
        QQuickWindow *w = test::startSignedIn(*m_app);
        QVERIFY(w);
        w->resize(600, 900);
        ProviderContainer &c = m_app->scope().container();
        AppRouter *router = c.read(routerProvider).get();
        const QString task = u"d2000000-0000-4000-8000-000000000004"_s; // "Cập nhật tài liệu hướng dẫn", done
        router->go(u"/tasks"_s);
        QTRY_VERIFY(test::isShown(find(w, u"tasksMobileView"_s)));
        // Set away from the list's own choice, so that finding "done" after each resize proves the
        // filter was kept.
        c.read(taskFilterProvider)->setStatus(u"done"_s);
        router->push(u"/tasks/"_s + task);
        QTRY_VERIFY(test::isShown(find(w, u"taskDetailPage"_s)));

        w->resize(1200, 860);
        QTRY_VERIFY(test::isShown(find(w, u"tasksDesktopView"_s)));
        // Wide, the task is no longer a page on the router's stack; its id has moved to the
        // selection that the desktop view shows.
        QVERIFY(!router->canPop());
        QCOMPARE(c.read(selectedTaskProvider)->taskId(), std::optional<QString>(task));
        // Looks everything up again on each try, because the desktop view may still be filling. A
        // missing item reads as an empty text, which keeps the wait going.
        const auto shownTitle = [&] {
            QQuickItem *desktop = find(w, u"tasksDesktopView"_s);
            QQuickItem *title = desktop ? find(desktop, u"taskTitle"_s) : nullptr;
            return title ? title->property("text").toString() : QString();
        };
        QTRY_COMPARE(shownTitle(), u"Cập nhật tài liệu hướng dẫn"_s);
        QCOMPARE(c.read(taskFilterProvider)->status(), u"done"_s);

        w->resize(600, 900);
        // Narrowing turns the selection back into a route. That pop() succeeds shows the detail
        // lies over the list instead of replacing it.
        QTRY_COMPARE(router->currentPath(), u"/tasks/"_s + task);
        QVERIFY(router->pop());
        QTRY_VERIFY(test::isShown(find(w, u"tasksMobileView"_s)));
        QCOMPARE(c.read(taskFilterProvider)->status(), u"done"_s);
    }
};

QTEST_MAIN(TestTaskFormView)
#include "tst_task_form_view.moc"
