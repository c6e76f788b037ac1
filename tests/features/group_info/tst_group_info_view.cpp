// The group info page as a person sees it, offscreen against the local backend: what each kind of chat
// shows on the route, the side pane beside the chat with its close button, and the member card and the
// add dialog opened from the members. The grabs are kept as test artefacts.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/chat_pane.h"
#include "local_deployment.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "seed_ids.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

// Drives the real main window and reads its QML items by object name, so the strings here must
// match the names in the QML. One backend process serves the whole run, while each test row gets
// its own application: start() builds it and signs in, the slot steers it through the router and
// the providers, and cleanup() signs out and destroys it. The interface fills in asynchronously,
// so most steps wait with QTRY or qWaitFor before they look. The plugin imports pull the
// statically linked QML modules into the executable.
Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_GroupInfoPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Both ids must exist in the data the backend is seeded with, and the users in the table below
// must hold the roles their rows are named after.
const QString kMarketing = u"b0000000-0000-4000-8000-0000000000e1"_s;
const QString kChannel = u"b0000000-0000-4000-8000-000000000006"_s;

} // namespace

class TestGroupInfoView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // Set only between start() and cleanup(), and replaced for each data row, so pointers to its
    // window or items must not be kept across rows.
    std::unique_ptr<MainWindowApp> m_app;

    // Searches below the window's content item. The member dialog is also looked up through the
    // overload that takes the window itself.
    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }

    // Presses the middle of the item in scene coordinates, as a real mouse event. A null item
    // records a failure but returns from click() only, and the calling slot runs on to its next
    // check.
    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Starts the main window signed in as `user` (signed out again in cleanup()).
    bool start(const QString &user)
    {
        m_app = std::make_unique<MainWindowApp>();
        MainWindowApp &app = *m_app;
        StartupHooks hooks;
        hooks.initBackend = [] { return initSupabase(); };
        // Blocks until the start coroutine is finished while events keep being processed. The
        // window is asked for only after that.
        QCoro::waitFor(app.start(hooks));
        QQuickWindow *w = app.window();
        if (!w)
            return false;
        AuthController *auth = m_app->scope().container().read(authControllerProvider).get();
        // Sign-in begins from a visible login page, which is why cleanup() has to end the session
        // of the row before.
        if (!QTest::qWaitFor([&] { return test::isShown(find(w, u"loginPage"_s)); }, 10000))
            return false;
        // A missing answer and an answer that carries a value both count as failure. Success is an
        // answer that is present but empty inside.
        const auto answer = test::awaitTask(auth->signIn(user, u"kestrovane-demo"_s));
        if (!answer || answer->has_value())
            return false;
        return QTest::qWaitFor([&] { return test::isShown(find(w, u"appShell"_s)); }, 10000);
    }

private Q_SLOTS:
    // QtTest calls this after each row, also after a failed one. The order matters: signing out
    // needs the running application, the login page confirms it, and the application is destroyed
    // last.
    void cleanup()
    {
        // Nothing to undo when the slot ended before start() created the application.
        if (!m_app)
            return;
        if (AuthController *auth = m_app->scope().container().read(authControllerProvider).get())
            QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(test::isShown(find(m_app->window(), u"loginPage"_s)));
        shutdownSecondaryWindows();
        m_app.reset();
    }

    // Runs before each data row, so the watch for QML faults is set up anew for each of them.
    void init() { test::failOnQmlFaults(); }

    // Runs once before the other slots. If it fails, QtTest runs none of them.
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }

    // Each row names a user, a chat, the expected title and two lists of object names: what must
    // be visible and what must not. The second list matters as much, since a control shown to the
    // wrong person is also an error.
    void eachKindOfChatShowsItsControls_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // The close button is among the hidden items because it belongs to the side pane. On the
        // route the page has a back button instead.
        QTest::newRow("group admin") << u"dung.pham"_s << kMarketing << u"Thông tin nhóm"_s
                                     << QStringList{u"actionMute"_s, u"actionPin"_s, u"actionEdit"_s, u"rowPinned"_s,
                                                    u"groupInfoMembers"_s, u"deleteGroup"_s, u"leaveGroup"_s,
                                                    u"memberSearch"_s, u"groupAvatarCamera"_s}
                                     << QStringList{u"actionStats"_s, u"actionCopyId"_s, u"groupInfoClose"_s};
        QTest::newRow("direct chat") << u"binh.tran"_s << test::seed::kDmAnBinh << u"Thông tin liên hệ"_s
                                     << QStringList{u"actionMute"_s, u"actionPin"_s, u"actionSearch"_s, u"rowPinned"_s}
                                     << QStringList{u"groupInfoTypeLine"_s, u"groupInfoMembers"_s, u"groupInfoBottomBar"_s,
                                                    u"actionEdit"_s, u"groupAvatarCamera"_s};
        QTest::newRow("channel of its creator") << u"an.nguyen"_s << kChannel << u"Thông tin thông báo"_s
                                                << QStringList{u"actionStats"_s, u"actionCopyId"_s, u"groupInfoMembers"_s}
                                                << QStringList{u"rowPinned"_s};
        // The members stay reachable in a topic, but there is no muting or pinning, which agrees
        // with the topic row of the rights table.
        QTest::newRow("topic channel") << u"an.nguyen"_s << test::seed::kTopicGroup << u"Thông tin nhóm"_s
                                       << QStringList{u"actionSearch"_s, u"groupInfoMembers"_s}
                                       << QStringList{u"actionMute"_s, u"actionPin"_s, u"groupInfoMuteLine"_s};
    }

    void eachKindOfChatShowsItsControls()
    {
        QFETCH(QString, user);
        QFETCH(QString, groupId);
        QFETCH(QString, title);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QVERIFY(start(user));
        QQuickWindow *w = m_app->window();
        w->resize(700, 1400);
        // Pushing keeps the page before it underneath, so the back button checked at the end has
        // somewhere to lead.
        m_app->scope().container().read(routerProvider)->push(u"/group-info/"_s + groupId);
        QTRY_VERIFY(test::isShown(find(w, u"groupInfoPage"_s)));
        QTRY_COMPARE(find(w, u"groupInfoTitle"_s)->property("text").toString(), title);
        // A name that is no longer empty shows that the chat's data has reached the page.
        QTRY_VERIFY(!find(w, u"groupInfoName"_s)->property("text").toString().isEmpty());
        // The checks below look once and do not retry. Without this pause an unwanted control that
        // appears late would pass as hidden.
        QTest::qWait(500);
        for (const QString &name : shown)
            QVERIFY2(test::isShown(find(w, name)), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!test::isShown(find(w, name)), qPrintable(name));
        QVERIFY(test::isShown(find(w, u"groupInfoBack"_s)));
        // The row's tag goes into the file name so that the rows do not overwrite each other:
        // "group admin" gives group_info_group_admin.png.
        test::saveArtifact(w->grabWindow(), u"group_info_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u".png"_s);
    }

    // The side pane beside the chat hands its page the router: its links lead where they lead on the
    // route of a narrow window.
    void sidePaneLinksLeadOn()
    {
        QVERIFY(start(u"an.nguyen"_s));
        QQuickWindow *w = m_app->window();
        w->resize(1500, 1300);
        ProviderContainer &container = m_app->scope().container();
        const std::shared_ptr<AppRouter> router = container.read(routerProvider);
        router->go(u"/chat"_s);
        container.read(selectedChatProvider)->select(kChannel);
        // toggle() flips the state, so calling it on a pane that is already open would close it.
        if (!container.read(chatInfoOpenProvider)->state())
            container.read(chatInfoOpenProvider)->toggle();
        QTRY_VERIFY(test::isShown(find(w, u"actionStats"_s)));
        QVERIFY(find(w, u"groupInfoPage"_s)->property("router").value<QObject *>()); // the pane handed it over
        // Emits the button's signal directly, so this step tests the link and not the mouse. The
        // links row below gets a real click.
        QMetaObject::invokeMethod(find(w, u"actionStats"_s), "clicked");
        QTRY_COMPARE(router->currentPath(), u"/bot-stats/"_s + kChannel);
        // Going back must bring the chat and its open pane again, because the next step waits for
        // a row inside that pane.
        router->pop();
        QTRY_VERIFY(test::isShown(find(w, u"rowLinks"_s)));
        click(w, find(w, u"rowLinks"_s));
        // Only the beginning is compared, so the path may carry more after the chat id. The
        // message prints the path actually reached.
        QTRY_VERIFY2(router->currentPath().startsWith(u"/chat-media/"_s + kChannel), qPrintable(router->currentPath()));
        router->pop();
        container.read(chatInfoOpenProvider)->close();
    }

    void sidePaneOpensBesideTheChatAndCloses()
    {
        QVERIFY(start(u"dung.pham"_s));
        QQuickWindow *w = m_app->window();
        w->resize(1500, 1300); // tall enough for the member rows under the media rows
        ProviderContainer &container = m_app->scope().container();
        container.read(routerProvider)->go(u"/chat"_s);
        container.read(selectedChatProvider)->select(kMarketing);
        // Toggles without asking for the state first, so this slot counts on the pane being closed
        // at the start.
        container.read(chatInfoOpenProvider)->toggle();
        QTRY_VERIFY(test::isShown(find(w, u"groupInfoPage"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"groupInfoClose"_s)));
        QVERIFY(!test::isShown(find(w, u"groupInfoBack"_s)));
        // The tiles arrive with the member data. The loop below goes through them only once, so
        // the list must be filled by then.
        QTRY_VERIFY(!test::shownItems(w->contentItem(), u"memberTile"_s).isEmpty());
        test::saveArtifact(w->grabWindow(), u"group_info_side_pane.png"_s);

        // A member's card from the list, then the add dialog.
        // Another member's row: the user's own has no card.
        QQuickItem *other = nullptr;
        for (QQuickItem *tile : test::shownItems(w->contentItem(), u"memberTile"_s))
            if (!tile->property("isSelf").toBool()) {
                other = tile;
                break;
            }
        QVERIFY(other);
        click(w, other);
        // Accepts either the dialog found through the window or its name label found in the
        // content, whichever can be seen.
        QTRY_VERIFY(test::isShown(test::findItem(w, u"memberInfoDialog"_s)) || test::isShown(find(w, u"memberCardName"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"memberCardRole"_s)));
        test::saveArtifact(w->grabWindow(), u"group_info_member_card.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        // The card has to be gone before the add row is pressed, or the press could meet the
        // closing card.
        QTRY_VERIFY(!test::isShown(find(w, u"memberCardRole"_s)));

        // On a loaded machine the card may still be closing when the row is pressed: press it again then.
        for (int i = 0; i < 3 && !test::isShown(find(w, u"addMemberSubmit"_s)); ++i) {
            // Up to three presses with three seconds each, stopping once the dialog is visible.
            // The result of the wait is ignored here, because the check after the loop decides.
            click(w, find(w, u"addMemberRow"_s));
            QTest::qWaitFor([&] { return test::isShown(find(w, u"addMemberSubmit"_s)); }, 3000);
        }
        QVERIFY(test::isShown(find(w, u"addMemberSubmit"_s)));
        QTRY_COMPARE(find(w, u"addMemberTitle"_s)->property("text").toString(), u"Thêm người vào nhóm"_s);
        test::saveArtifact(w->grabWindow(), u"group_info_add_member.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"addMemberSubmit"_s)));

        click(w, find(w, u"groupInfoClose"_s));
        // Checks both ends of the close button: the provider's state, which the rest of the app
        // reads, and then the page leaving the screen.
        QTRY_VERIFY(!container.read(chatInfoOpenProvider)->state());
        QTRY_VERIFY(!test::isShown(find(w, u"groupInfoPage"_s)));
    }
};

// Unlike the rules test, this one needs a full GUI application for its windows and input events.
QTEST_MAIN(TestGroupInfoView)
#include "tst_group_info_view.moc"
