// The administration pages offscreen in the main window against the local backend: an administrator
// creates an account and finds it with the search, a member sees no e-mails or menus, and the HR admin
// branch lists who is online. The grabs are kept as artefacts.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "features/admin/hr/hr_admin_state.h"
#include "features/admin/members/members_model.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "warning_log.h"

#include <QQuickItem>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// One backend serves the whole run, while each test builds its own application in start() and
// cleanup() takes it down again. What a test leaves in the backend is undone by init().
class TestAdminView : public QObject
{
    Q_OBJECT
    test::DevBackendProcess m_backend;
    std::unique_ptr<MainWindowApp> m_app;

    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }
    bool shown(QQuickWindow *w, const QString &name) { return test::isShown(find(w, name)); }
    // A failed check in a helper returns from the helper only; the test that called it goes on,
    // with the failure already recorded. The same holds for click() and for the fill lambda below.
    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }
    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        // The centre is mapped to scene coordinates, which are the window's own: an item of 200 by
        // 40 placed at (100, 60) is clicked at (200, 80).
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
    }
    // The events go straight to the window, which passes them to the item with active focus, so
    // the caller must see to the focus first. The character travels as the event's text with no
    // key code, so letters need no matching key on a keyboard.
    static void typeText(QQuickWindow *w, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &release);
        }
    }
    // Reads from the running application's container, so it can be used only after start().
    AppRouter *router() { return m_app->scope().container().read(routerProvider).get(); }
    QQuickWindow *start(const QString &user)
    {
        m_app = std::make_unique<MainWindowApp>();
        QQuickWindow *w = test::startSignedIn(*m_app, user);
        if (w)
            w->resize(1200, 800);
        return w;
    }
    // Returns once the page is shown, which can be before its people have loaded; callers wait for
    // Ready before reading rows. Null means the page did not appear within five seconds.
    MembersModel *openMembers(QQuickWindow *w)
    {
        router()->push(u"/settings/members"_s);
        if (!QTest::qWaitFor([&] { return shown(w, u"membersPage"_s); }, 5000))
            return nullptr;
        return qobject_cast<MembersModel *>(find(w, u"membersPage"_s)->property("members").value<QObject *>());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    void init()
    {
        // The account created in one test would otherwise still be there for the next, and the
        // fixed total of 19 in the HR test would be off by one.
        QVERIFY(m_backend.resetData());
        test::failOnQmlFaults();
    }
    void cleanup()
    {
        // A test that failed before start() has no application to sign out of.
        if (!m_app)
            return;
        // The sign-out runs to its end while the application still exists, and the login page
        // shows that the window has followed. Only then are the secondary windows shut and the
        // application destroyed.
        if (AuthController *auth = m_app->scope().container().read(authControllerProvider).get())
            QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(shown(m_app->window(), u"loginPage"_s));
        shutdownSecondaryWindows();
        m_app.reset();
    }

    // The administrator sees e-mails and menus, opens a member's details, creates an account (a refusal
    // first: the fields stay), and finds the new person with the search.
    void administratorCreatesAndFinds()
    {
        QQuickWindow *w = start(u"an.nguyen"_s);
        QVERIFY(w);
        MembersModel *members = openMembers(w);
        QVERIFY(members);
        QTRY_COMPARE(members->state(), MembersModel::Ready);
        QVERIFY(members->viewerIsAdmin());
        // The first row in name order.
        QQuickItem *mai = find(w, u"memberRow_a0000000-0000-4000-8000-000000000010"_s);
        QVERIFY(mai);
        QTRY_COMPARE(test::findItem(mai, u"memberEmail"_s)->property("text").toString(), u"mai.bui@kestrovane.local"_s);
        QVERIFY(test::isShown(test::findItem(mai, u"accountActionMenu"_s)));
        grab(w, u"admin_members.png"_s);

        click(w, mai);
        QTRY_VERIFY(shown(w, u"memberDetailPassword"_s));
        // The text itself is the mask of eight dots, so the item holds no password.
        QCOMPARE(find(w, u"memberDetailPassword"_s)->property("text").toString(), u"••••••••"_s);
        QCOMPARE(find(w, u"memberDetailEmail"_s)->property("text").toString(), u"mai.bui@kestrovane.local"_s);
        grab(w, u"admin_member_detail.png"_s);
        click(w, find(w, u"memberDetailClose"_s));
        // Waits until the details are gone, so that the click on the create button meets the page
        // and not a dialog on its way out.
        QTRY_VERIFY(!shown(w, u"memberDetailPassword"_s));

        click(w, find(w, u"membersCreate"_s));
        QTRY_VERIFY(shown(w, u"createName"_s));
        // Sets the field's text directly, without focus or key events; typing is covered by the
        // searches.
        const auto fill = [&](const QString &field, const QString &text) {
            QQuickItem *f = find(w, field);
            QVERIFY(f);
            f->setProperty("text", text);
        };
        fill(u"createName"_s, u"Người <b>Mới</b>"_s);
        fill(u"createEmail"_s, u"binh.tran@kestrovane.local"_s); // taken
        fill(u"createPassword"_s, u"mat-khau-moi"_s);
        click(w, find(w, u"createSubmit"_s));
        QTRY_VERIFY(shown(w, u"createError"_s));
        QCOMPARE(find(w, u"createErrorText"_s)->property("text").toString(), u"Email này đã được dùng cho tài khoản khác"_s);
        QCOMPARE(find(w, u"createName"_s)->property("text").toString(), u"Người <b>Mới</b>"_s);
        grab(w, u"admin_create_refused.png"_s);
        // Only the e-mail is replaced. The second submission can succeed only if the password also
        // survived the refusal, since the form does not send an empty one.
        fill(u"createEmail"_s, u"moi@kestrovane.local"_s);
        click(w, find(w, u"createSubmit"_s));
        QTRY_VERIFY(!shown(w, u"createName"_s));

        click(w, find(w, u"membersSearchToggle"_s));
        // typeText() writes to whatever has the focus, so the search field must have it before the
        // first key.
        QTRY_VERIFY(find(w, u"membersSearch"_s)->hasActiveFocus());
        typeText(w, u" NGUOI "_s); // trimmed, lower-cased, accent-free
        // The wait covers both the new account reaching the model and the filter; one row means
        // that no seeded person matches "nguoi".
        QTRY_COMPARE(members->count(), 1);
        QCOMPARE(members->data(members->index(0), MembersModel::DisplayNameRole).toString(), u"Người <b>Mới</b>"_s);
        // The rows that went away leave the list once it has laid itself out again.
        QTRY_COMPARE(test::shownItems(find(w, u"membersList"_s), u"memberName"_s).size(), 1);
        const QList<QQuickItem *> names = test::shownItems(find(w, u"membersList"_s), u"memberName"_s);
        // With plain text the tags in the name are drawn as typed; a rich text format would
        // swallow them and show a bold word.
        QCOMPARE(names.first()->property("textFormat").toInt(), int(Qt::PlainText));
        grab(w, u"admin_members_search.png"_s);
    }

    // A member reaching the page sees names and pills only.
    void memberSeesNoAdminParts()
    {
        QQuickWindow *w = start(u"binh.tran"_s);
        QVERIFY(w);
        MembersModel *members = openMembers(w);
        QVERIFY(members);
        QTRY_COMPARE(members->state(), MembersModel::Ready);
        QVERIFY(!members->viewerIsAdmin());
        QQuickItem *mai = find(w, u"memberRow_a0000000-0000-4000-8000-000000000010"_s);
        QVERIFY(mai);
        QVERIFY(!test::isShown(test::findItem(mai, u"memberEmail"_s)));
        QVERIFY(!test::isShown(test::findItem(mai, u"accountActionMenu"_s)));
        click(w, mai);
        // There is no event to wait for when nothing should happen. The pause gives a dialog time
        // to open, as the check below would otherwise pass before it could.
        QTest::qWait(200);
        QVERIFY(!shown(w, u"memberDetailPassword"_s));
    }

    // "/admin": the signed-in administrator is online, the rest offline with their sign-in times.
    void hrAdminListsWhoIsOnline()
    {
        QQuickWindow *w = start(u"an.nguyen"_s);
        QVERIFY(w);
        // Goes by the route itself, so the test does not depend on a menu entry.
        router()->go(u"/admin"_s);
        QTRY_VERIFY(shown(w, u"adminPage"_s));
        auto *hr = qobject_cast<HrAdminState *>(find(w, u"adminPage"_s)->property("staff").value<QObject *>());
        QVERIFY(hr);
        QTRY_COMPARE(hr->state(), HrAdminState::Ready);
        // Who is online is waited for separately from Ready, because presence may arrive after the
        // list of people.
        QTRY_VERIFY(hr->onlineCount() >= 1);
        QCOMPARE(hr->total(), 19); // the bot is not staff
        QTRY_VERIFY(shown(w, u"adminOnlineHeader"_s));
        QVERIFY(shown(w, u"staffTile_a0000000-0000-4000-8000-000000000001"_s));
        QQuickItem *binh = find(w, u"staffTile_a0000000-0000-4000-8000-000000000002"_s);
        QVERIFY(binh);
        // Either wording will do: as in staffSections, a last-seen time gives "Hoạt động" and a
        // sign-in time alone gives "Đăng nhập lần cuối". What must not appear is the line for
        // someone who never signed in.
        QTRY_VERIFY(test::findItem(binh, u"staffStatus"_s)->property("text").toString().startsWith(u"Đăng nhập lần cuối "_s)
                    || test::findItem(binh, u"staffStatus"_s)->property("text").toString().startsWith(u"Hoạt động "_s));
        grab(w, u"admin_hr.png"_s);

        find(w, u"adminSearch"_s)->forceActiveFocus();
        typeText(w, u"khong ai"_s);
        QTRY_VERIFY(shown(w, u"adminNoMatch"_s));
        QCOMPARE(find(w, u"adminNoMatch"_s)->property("text").toString(), u"Không tìm thấy \"khong ai\""_s);
        QVERIFY(!shown(w, u"adminOnlineHeader"_s));
        // The search empties the lists and hides the online header, but the total still counts the
        // whole staff.
        QCOMPARE(hr->total(), 19);
    }
};

QTEST_MAIN(TestAdminView)
#include "tst_admin_view.moc"
