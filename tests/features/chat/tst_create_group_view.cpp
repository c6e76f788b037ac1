// The group creation page as a person sees it, offscreen against the local backend: the topic channel's
// texts, the people rows, the search by department, "Chọn tất cả" and the selected strip, keyboard
// access, and "Tạo" opening the new chat. The grabs are kept as test artefacts.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/group_create/create_group_controller.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "local_deployment.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

// Walks one signed-in window through the group creation page: a narrow topic channel first, then
// an ordinary group on a wide window, then sign-out. The helpers find items by object name and
// send real mouse and key events, while the checks read shown texts, the page's form controller
// and the router. The steps are one chain: the search leaves the filter on, the selection is made
// under that filter, and submitting needs the selection and the name. Row and member counts depend
// on the people the local backend serves.
Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestCreateGroupView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    // Saves what the window shows as an image artefact. It compares with no reference picture, so
    // it fails only when the window is never exposed or the grab is null. A failed QVERIFY in a
    // helper returns from the helper, not from the calling test.
    void grab(QQuickWindow *w, const QString &file)
    {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The wait keeps the event loop running, so late layout and animation frames can land
        // before the picture is taken.
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

    // Searches the item tree afresh on each call. That lets the QTRY_ macros poll for an item that
    // appears or goes away later, which a pointer kept from before could not show.
    QQuickItem *find(QQuickWindow *w, const char *name) { return test::findItem(w->contentItem(), QString::fromLatin1(name)); }

    // Types into the focused item as key presses carrying the text (accented letters included).
    static void typeText(QQuickWindow *w, const QString &text)
    {
        // Sends a press and a release per UTF-16 unit. The key code is unknown, so the item has
        // only the event's text to go by.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        // mouseClick() wants window coordinates, so the item's centre is mapped to the scene: an
        // item of 100 by 40 placed at (20, 300) is clicked at (70, 320).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

private Q_SLOTS:
    void init() { test::failOnQmlFaults(); }

    // The backend process is a member so that it outlives this slot and serves the test that
    // follows.
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }

    void topicChannelIsMadeFromThePage()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        AppRouter *router = container.read(routerProvider).get();

        // Sized before the push, so the page is laid out narrow from the start.
        w->resize(600, 900);
        router->push(u"/create-group?type=topic"_s);
        QTRY_VERIFY(test::isShown(find(w, "createGroupPage")));
        QQuickItem *page = find(w, "createGroupPage");
        // This is the page's own controller, read from its QML property. The cast gives null if
        // the property is missing or holds another type, hence the check before use.
        auto *form = qobject_cast<CreateGroupController *>(page->property("form").value<QObject *>());
        QVERIFY(form);
        QCOMPARE(find(w, "createGroupTitle")->property("text").toString(), u"Tạo kênh chủ đề"_s);
        // People arrive asynchronously. The wait must come before shownTexts(), whose result is
        // read once and not retried.
        QTRY_VERIFY(test::shownItems(page, u"createGroupPersonRow"_s).size() >= 5);
        const QStringList first = test::shownTexts(page);
        for (const QString &t : {u"THÀNH VIÊN KÊNH"_s, u"Tên kênh chủ đề"_s, u"Mô tả (tuỳ chọn)"_s, u"Chọn tất cả"_s,
                                 u"Tìm theo tên hoặc phòng ban..."_s, u"Ban giám đốc"_s})
            QVERIFY2(first.contains(t), qPrintable(t + u" in "_s + first.join(u" | "_s)));
        QVERIFY(test::isShown(find(w, "createGroupBanner")));
        // Nobody is selected yet, so the strip has to be hidden; it is looked for again after the
        // selection.
        QVERIFY(!test::isShown(find(w, "createGroupSelectedStrip")));
        grab(w, u"create_group_topic_narrow.png"_s);

        // A department typed without accents.
        QQuickItem *search = find(w, "createGroupSearchInput");
        QVERIFY(search);
        // An item gets active focus only in an active window, so activation comes first; otherwise
        // the typed keys would not reach the field.
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        search->forceActiveFocus();
        QVERIFY(search->hasActiveFocus());
        typeText(w, u"ke toan"_s);
        QCOMPARE(search->property("text").toString(), u"ke toan"_s);
        // The filter stays on from here to the submit, so later steps see these three rows only.
        QTRY_COMPARE(test::shownItems(page, u"createGroupPersonRow"_s).size(), 3);

        // "Chọn tất cả" picks everybody, the hidden people too.
        click(w, find(w, "createGroupSelectAll"));
        // The heading counts 17 while three rows are listed, which shows that the selection covers
        // the whole list and not the filtered one.
        QTRY_COMPARE(find(w, "createGroupSelectedHeading")->property("text").toString(), u"ĐÃ CHỌN (17)"_s);
        QVERIFY(test::isShown(find(w, "createGroupSelectedStrip")));
        QVERIFY(test::shownTexts(page).contains(u"Bỏ chọn"_s));

        // A row toggles by keyboard.
        QQuickItem *row = test::shownItems(page, u"createGroupPersonRow"_s).constFirst();
        row->forceActiveFocus();
        QTest::keyClick(w, Qt::Key_Space);
        // The row was selected by "Chọn tất cả", so the first Space takes it out (17 to 16) and
        // the second, with focus still on the same row, puts it back (16 to 17).
        QTRY_COMPARE(form->selectedCount(), 16);
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_COMPARE(form->selectedCount(), 17);
        grab(w, u"create_group_topic_selected_narrow.png"_s);

        // The name, then "Tạo": the new channel opens in place of the page.
        QQuickItem *name = find(w, "createGroupName");
        QVERIFY(name);
        // The named item wraps the real text input, so focus goes to the item in its "input"
        // property.
        name->property("input").value<QQuickItem *>()->forceActiveFocus();
        typeText(w, u"Kênh toàn công ty"_s);
        QCOMPARE(form->name(), u"Kênh toàn công ty"_s);
        click(w, find(w, "createGroupSubmit"));
        // Creating the channel is a round trip to the backend, so this waits longer than the
        // default of the QTRY_ macros.
        QTRY_VERIFY_WITH_TIMEOUT(router->currentPath().startsWith(u"/chat/"_s), 15000);
        // "/chat/" is six characters long, so "/chat/abc" gives "abc".
        const QString id = router->currentPath().mid(6);
        const auto groups = container.read(allGroupsProvider);
        const std::optional<GroupWithPreview> entry = groups->groupById(id);
        QVERIFY(entry.has_value());
        QCOMPARE(entry->displayName(), u"Kênh toàn công ty"_s);
        // Expects the page to have left the item tree, not just to be hidden.
        QTRY_VERIFY(!find(w, "createGroupPage"));

        // An ordinary group on a wide window: no banner, no "Chọn tất cả".
        w->resize(1280, 800);
        // Without the type query the same page makes an ordinary group, with its own title and
        // member heading.
        router->push(u"/create-group"_s);
        QTRY_VERIFY(test::isShown(find(w, "createGroupPage")));
        QCOMPARE(find(w, "createGroupTitle")->property("text").toString(), u"Tạo nhóm mới"_s);
        QTRY_VERIFY(!test::shownItems(find(w, "createGroupPage"), u"createGroupPersonRow"_s).isEmpty());
        QVERIFY(!test::isShown(find(w, "createGroupBanner")));
        QVERIFY(!test::isShown(find(w, "createGroupSelectAll")));
        QVERIFY(test::shownTexts(find(w, "createGroupPage")).contains(u"THÀNH VIÊN"_s));
        grab(w, u"create_group_normal_wide.png"_s);

        // Blocks on the coroutine while the app is still alive, so sign-out has finished before
        // the login page is looked for and before the app is destroyed.
        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }
};

// Opening windows needs a GUI application object, which the guiless main would not create.
QTEST_MAIN(TestCreateGroupView)
#include "tst_create_group_view.moc"
