// The leave screens as people see them, offscreen, wide and narrow, against the local backend, signed
// in as An, a board member and the approver of the seeded requests: the list's tabs and sections, the
// search and its empty text; the form's hint, day parts and hourly times; the detail of a pending
// request with both decisions, an approval, a rejection with an empty note, a withdrawal kept and a
// reason typed as markup shown as typed. The grabs are kept as artefacts.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/leave/actions/leave_feature_actions.h"
#include "memory_session_store.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "quick_find.h"
#include "seed_ids.h"
#include "state/provider_scope.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"
#include "theme/app_theme.h"
#include "views/provider_watch.h"
#include "warning_log.h"
#include "widgets/dialog_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <time.h>

// Drives the real leave pages in a bare window through mouse and key events, finds controls by
// object name, and checks what is shown against the rows the backend holds. One backend process
// and one client serve the whole run, while open() builds a new provider scope, engine, window and
// page for a test and cleanup() takes them down. Tests run in declaration order and their writes
// stay in the backend, so list(), which expects the seeded counts, has to come before the tests
// that decide or file requests. Whoever is signed in must be set through signIn() before open(),
// because both the session and g_user decide what a page shows.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_LeavePlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Id of the signed-in person as the screens see it. signIn() writes it, and it sits outside the
// test class because SeedUser objects are made by a factory that knows nothing of the test.
QString g_user;

// Reads g_user at the moment of the call, so an instance made earlier follows a later signIn().
// Nothing here announces a change, which is why the tests switch person before they open a page.
class SeedUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return g_user; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

// Builds the id of a seeded request from its number, padded to two decimal digits: leaveId(2) ends
// in 000000000002. Numbers from 0 to 99 keep the last group at twelve digits; 100 would make it
// thirteen and no longer a valid UUID.
QString leaveId(int n)
{
    return u"d4000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// The helpers stay outside the slots section because Qt Test runs the private slots as tests; a
// slot ending in _data feeds rows to the test of the same name.
class TestLeaveViews : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // Declared ahead of m_client, which is given a pointer to it: members are destroyed in reverse
    // order, so the store outlives the client.
    test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine as its root object, so it dangles once the engine is reset; cleanup()
    // clears it for that reason.
    QQuickWindow *m_window = nullptr;
    // Created by open() and deleted by cleanup(), ahead of the window it is parented to.
    QQuickItem *m_page = nullptr;
    // Answer for the next confirm dialog. It is read when the dialog is requested, so a test sets
    // it before the click that opens one.
    bool m_confirmAnswer = true;
    int m_confirms = 0;

    // First shown item of that name, or null when none is shown. The tests use the null both to
    // poll for a control and to assert its absence, so wait for an item before reading a property
    // through it.
    QQuickItem *one(const QString &name)
    {
        const QList<QQuickItem *> items = test::shownItems(m_window->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    QList<QQuickItem *> all(const QString &name) { return test::shownItems(m_window->contentItem(), name); }
    QStringList texts() { return test::shownTexts(m_window->contentItem()); }
    // One entry for each shown item of that name, in the order all() gives them, so an index here
    // also fits all(). An item without the property adds an empty string instead of being skipped.
    QStringList textsOf(const QString &name, const char *property = "text")
    {
        QStringList out;
        for (QQuickItem *i : all(name))
            out << i->property(property).toString();
        return out;
    }
    // Clicks the centre of the item, mapped to window coordinates: a 100 by 40 item at (200, 300)
    // is hit at (250, 320). A null item marks the test as failed, but the QVERIFY returns from
    // this helper alone and the caller carries on.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void grab(const QString &file)
    {
        // Keeps the event loop running for a moment so transitions and late updates reach the
        // frame that is saved.
        QTest::qWait(300);
        test::saveArtifact(m_window->grabWindow(), file);
    }
    // Moves the client's session and g_user together: the backend judges requests by the session,
    // the screens by the id. If signing in fails, the check returns first and g_user keeps its old
    // value.
    void signIn(const QString &email, const QString &id)
    {
        const auto signedIn = test::awaitTask(m_client->auth()->signInWithPassword(email, test::seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        g_user = id;
    }
    // Hosts one page from the Leave module in a new window. The arguments reach the page as its
    // routeArgs, and the size decides between the wide and the narrow layout.
    void open(const QString &file, const QVariantMap &args, QSize size = QSize(1100, 820))
    {
        // A new scope for each page means no provider state is carried over from an earlier test,
        // so the page has to load its data from the backend.
        m_scope = std::make_unique<ProviderScope>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // Comes before the page is created, so its provider lookups find this scope from the
        // start.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->loadData("import QtQuick\nimport QtQuick.Window\nWindow { visible: true }");
        QVERIFY(m_engine->rootObjects().size() == 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        m_window->resize(size);
        QVERIFY(m_window && QTest::qWaitForWindowExposed(m_window));
        QQmlComponent component(m_engine.get(), QUrl(u"qrc:/Kestrovane/Leave/"_s + file));
        // The initial properties are set before creation completes, so bindings and completion
        // handlers in the page already see routeArgs.
        QObject *made = component.createWithInitialProperties({{u"routeArgs"_s, args}});
        QVERIFY2(made, qPrintable(component.errorString()));
        m_page = qobject_cast<QQuickItem *>(made);
        // Two parents are needed: the QObject parent ties the lifetime to the window, while the
        // visual parent is what gets the page drawn and fed with events.
        m_page->setParent(m_window->contentItem());
        m_page->setParentItem(m_window->contentItem());
        // The size is copied once and not bound, so a test that resized the window after open()
        // would also have to resize the page.
        m_page->setSize(m_window->size());
    }
    // Sends real key events, which go to whichever item has active focus; hence the wait before
    // the first key. Characters pass through toLatin1(), which turns one outside Latin-1 into a
    // null character, so the tests type Vietnamese without accents.
    void type(QQuickItem *field, const QString &text)
    {
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QChar ch : text)
            QTest::keyClick(m_window, ch.toLatin1());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes local time at UTC+7 before any date is made, so the 8:00 and 17:00 the tests build
        // mean 01:00 and 10:00 UTC on every machine. tzset() makes the C library take up the new
        // value.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
            m_backend.baseUrl(), m_backend.anonKey(), &m_store, std::make_shared<supabase::PlainHttpClient>(), false});
        // An empty result from awaitTask() is replaced by an error, so it fails the check just as
        // a failed initialisation does.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        supabase::setSupabaseClient(m_client.get());
        setCurrentUserSource([](Ref &) { return std::make_shared<SeedUser>(); });
        // The test stands in for the dialog host: no confirm dialog is drawn, and the connection
        // below answers each request itself.
        DialogController::instance()->attachHost();
        connect(DialogController::instance(), &DialogController::confirmRequested, this, [this](int id, const QVariantMap &) {
            ++m_confirms;
            // Queued so that the answer arrives after the code that raised the signal has
            // returned, as a person's would. The value of m_confirmAnswer is captured now, so
            // changing it later does not alter an answer already on its way.
            QMetaObject::invokeMethod(this, [id, yes = m_confirmAnswer] { DialogController::instance()->answerConfirm(id, yes); },
                                      Qt::QueuedConnection);
        });
    }
    void cleanupTestCase()
    {
        DialogController::instance()->detachHost();
        // The global holds a plain pointer to m_client, so it is cleared before the test object
        // destroys the client.
        supabase::setSupabaseClient(nullptr);
    }
    // Runs before each data row as well as each plain test, which brings An back after a test that
    // signed in as Bình or Cường.
    void init()
    {
        test::failOnQmlFaults();
        signIn(u"an.nguyen@kestrovane.local"_s, test::seed::kAdminId);
    }
    // Takes things down from the inside out: the page while its window still exists, then the
    // engine that owns the window, then the scope the engine was given as a plain pointer. When
    // open() stopped early the page is null and deleting it does nothing.
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
        m_engine.reset();
        m_scope.reset();
        m_window = nullptr;
        // The theme is a single shared object, so without this the dark row would colour the grabs
        // of later tests.
        AppTheme::instance()->setDark(false);
    }

    // The two widths lie on either side of the 700 pixels at which list() expects the shorter tab
    // label.
    void list_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("wide light") << QSize(1100, 820) << false;
        QTest::newRow("narrow dark") << QSize(420, 820) << true;
    }
    void list()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        open(u"LeavesPage.qml"_s, {}, size);
        QTRY_VERIFY_WITH_TIMEOUT(!all(u"leaveRow"_s).isEmpty(), 10000);
        QTRY_VERIFY(textsOf(u"leavesSectionHeader"_s).contains(u"Đơn của tôi (2)"_s));
        const bool wide = size.width() > 700;
        QCOMPARE(textsOf(u"leavesTab"_s).last(), wide ? u"Từ chối / Đã huỷ"_s : u"Từ chối/Huỷ"_s);
        // Keeps the rows from overwriting each other's grabs: 420 pixels and dark give
        // leaves_all_narrow_dark.png.
        const QString suffix = (wide ? u"wide"_s : u"narrow"_s) + (dark ? u"_dark"_s : u"_light"_s);
        grab(u"leaves_all_"_s + suffix + u".png"_s);
        // The pending tab: what An approves first, then An's own.
        click(all(u"leavesTab"_s).at(2));
        QTRY_COMPARE(textsOf(u"leavesSectionHeader"_s), (QStringList{u"Chờ tôi duyệt (2)"_s, u"Đơn của tôi (1)"_s}));
        // The person line names the other party: the requester on rows An is to approve, the
        // approver on An's own. Finding both prefixes shows that each section builds its line for
        // its own role.
        const QStringList people = textsOf(u"leaveRow"_s, "person");
        QVERIFY(std::any_of(people.cbegin(), people.cend(), [](const QString &p) { return p.startsWith(u"Người xin: "_s); }));
        QVERIFY(std::any_of(people.cbegin(), people.cend(), [](const QString &p) { return p.startsWith(u"Duyệt: "_s); }));
        // Collapsing keeps the header and its count.
        click(all(u"leavesSectionHeader"_s).first());
        // Three rows were shown, two to approve and one of An's own; folding the first section
        // leaves the one.
        QTRY_COMPARE(all(u"leaveRow"_s).size(), 1);
        QCOMPARE(textsOf(u"leavesSectionHeader"_s).first(), u"Chờ tôi duyệt (2)"_s);
        grab(u"leaves_pending_collapsed_"_s + suffix + u".png"_s);
        // The arrows walk the tabs, and the focus, with its ring, goes with them.
        const QList<QQuickItem *> tabs = all(u"leavesTab"_s);
        const auto current = [this] { return one(u"leavesTabs"_s)->property("currentIndex").toInt(); };
        // The Tab reason matters: Qt Quick Controls sets visualFocus for focus that came from the
        // keyboard, so a plain forceActiveFocus() would not bring up the ring checked below.
        tabs.at(2)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Right);
        QCOMPARE(current(), 3);
        QCOMPARE(m_window->activeFocusItem(), tabs.at(3));
        QVERIFY(tabs.at(3)->property("visualFocus").toBool());
        QTest::keyClick(m_window, Qt::Key_Right); // the last tab stays the last
        QCOMPARE(current(), 3);
        QTest::keyClick(m_window, Qt::Key_Left);
        QCOMPARE(current(), 2);
        QCOMPARE(m_window->activeFocusItem(), tabs.at(2));
        QVERIFY(tabs.at(2)->property("visualFocus").toBool());
        // From a tab that Tab reached without choosing it, the arrows go from that tab.
        tabs.at(0)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Right);
        // The chosen tab was 2 while the focus sat on 0. Counting from the chosen tab would give
        // 3, so 1 shows that the focused tab is the starting point.
        QCOMPARE(current(), 1);
        QCOMPARE(m_window->activeFocusItem(), tabs.at(1));
        QTest::keyClick(m_window, Qt::Key_Right);
        QCOMPARE(current(), 2);
        // A search that finds nothing says so.
        type(one(u"leavesSearch"_s), u"khong co don nay"_s);
        QTRY_VERIFY(one(u"leavesEmpty"_s));
        QCOMPARE(one(u"leavesEmptyTitle"_s)->property("text").toString(), u"Không tìm thấy đơn nào"_s);
    }

    void form_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1100, 900);
        QTest::newRow("narrow") << QSize(420, 900);
    }
    void form()
    {
        QFETCH(QSize, size);
        open(u"LeaveFormPage.qml"_s, {}, size);
        QTRY_VERIFY(one(u"leaveFormSubmit"_s));
        // Submit stays disabled while something is missing, and the hint names the next thing to
        // fill in: first the time, then the approver, then the reason. This test walks the first
        // two steps and fileThroughTheApproverSheet() the last.
        QVERIFY(!one(u"leaveFormSubmit"_s)->isEnabled());
        QCOMPARE(one(u"leaveFormHint"_s)->property("text").toString(), u"Hãy chọn thời gian nghỉ."_s);
        QVERIFY(!one(u"leaveFormDayPart"_s));
        QObject *state = nullptr;
        // The form state is a direct child object of the page. Matching on its class name avoids
        // needing its header, and calling its setters by name skips the date and time pickers.
        for (QObject *child : m_page->children())
            if (child->inherits("kv::LeaveFormState"))
                state = child;
        QVERIFY(state);
        const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(0, 0), Qt::LocalTime);
        QMetaObject::invokeMethod(state, "setStartDate", Q_ARG(QDateTime, tomorrow));
        // The choice of day part appears once there is a start date; it was absent a moment ago.
        QTRY_VERIFY(one(u"leaveFormDayPart"_s));
        QCOMPARE(all(u"leaveFormDayPartOption"_s).size(), 3);
        QCOMPARE(one(u"leaveFormHint"_s)->property("text").toString(), u"Hãy chọn người duyệt."_s);
        grab(u"leave_form_"_s + (size.width() > 700 ? u"wide"_s : u"narrow"_s) + u".png"_s);
        // An hourly type with equal times: the error twice and no submit.
        QMetaObject::invokeMethod(state, "setType", Q_ARG(QString, u"late"_s));
        QMetaObject::invokeMethod(state, "setEndTime", Q_ARG(int, 9), Q_ARG(int, 0));
        QTRY_VERIFY(one(u"leaveFormRangeError"_s));
        QCOMPARE(texts().count(u"Giờ kết thúc phải sau giờ bắt đầu."_s), 2);
        QVERIFY(one(u"leaveFormToTime"_s)->property("error").toBool());
        // The date is still set, so it is the hourly type that removes the day parts.
        QVERIFY(!one(u"leaveFormDayPart"_s));
    }

    // Bình files a request: a start day, the approver picked in its sheet, a reason; no handover person.
    void fileThroughTheApproverSheet()
    {
        signIn(u"binh.tran@kestrovane.local"_s, test::seed::kBinhId);
        open(u"LeaveFormPage.qml"_s, {});
        QTRY_VERIFY(one(u"leaveFormSubmit"_s));
        QObject *state = nullptr;
        for (QObject *child : m_page->children())
            if (child->inherits("kv::LeaveFormState"))
                state = child;
        QVERIFY(state);
        // Day 30 is used by no other test here; the others file on days 20, 40, 42, 44 and 46.
        const QDate day = QDate::currentDate().addDays(30);
        QMetaObject::invokeMethod(state, "setStartDate", Q_ARG(QDateTime, QDateTime(day, QTime(0, 0), Qt::LocalTime)));
        click(one(u"leaveFormApprover"_s));
        QQuickItem *sheet = nullptr;
        // The assignment sits inside the polled condition, so each attempt looks the sheet up
        // again. findItem() comes first because a sheet may exist before it is shown.
        QTRY_VERIFY((sheet = test::findItem(m_window->contentItem(), u"leaveApproverPicker"_s)) && test::isShown(sheet));
        QTRY_VERIFY_WITH_TIMEOUT(!test::shownItems(sheet, u"leavePersonTile"_s).isEmpty(), 10000);
        // The click position is worked out from where the tile is now, so the sheet gets time to
        // come to rest.
        QTest::qWait(300);
        QStringList names;
        for (QQuickItem *tile : test::shownItems(sheet, u"leavePersonTile"_s))
            names << tile->property("title").toString();
        QVERIFY2(names.contains(u"Nguyễn Văn An"_s), qPrintable(names.join(u", "_s)));
        grab(u"leave_approver_sheet.png"_s);
        // names was filled in the order of shownItems(), so the index of a name is also the index
        // of its tile.
        click(test::shownItems(sheet, u"leavePersonTile"_s).at(names.indexOf(u"Nguyễn Văn An"_s)));
        // Choosing a person removes the sheet from the item tree, so this waits for the item to be
        // gone and not just hidden.
        QTRY_VERIFY(!test::findItem(m_window->contentItem(), u"leaveApproverPicker"_s));
        QTRY_COMPARE(one(u"leaveFormApprover"_s)->property("value").toString(), u"Nguyễn Văn An"_s);
        QCOMPARE(one(u"leaveFormHint"_s)->property("text").toString(), u"Hãy nhập lý do xin phép."_s);
        type(one(u"leaveFormReason"_s), u"Kham suc khoe"_s);
        QTRY_VERIFY(one(u"leaveFormSubmit"_s)->isEnabled());
        click(one(u"leaveFormSubmit"_s));
        // The spaces are already percent-encoded because the text is part of a URL query.
        // Filtering on requester and reason picks out this one request without knowing its id.
        const QString path = u"/rest/v1/leave_requests?requester_id=eq."_s + test::seed::kBinhId + u"&reason=eq.Kham%20suc%20khoe"_s;
        // The click returns before the request has been stored, so the backend is polled until the
        // row turns up.
        QTRY_COMPARE_WITH_TIMEOUT(m_backend.getAsService(path).toArray().size(), 1, 10000);
        const QJsonObject row = m_backend.getAsService(path).toArray().first().toObject();
        QCOMPARE(row.value(u"approver_id"_s).toString(), test::seed::kAdminId);
        // isNull() is false for a key that is absent, so this also checks that the column came
        // back, holding null.
        QVERIFY(row.value(u"handover_to"_s).isNull());
        QCOMPARE(row.value(u"total_days"_s).toDouble(), 1.0);
    }

    // The handover sheet never offers the user; a query without accents finds a department; a tap fills
    // the field, whose close mark clears it.
    void handoverSheet()
    {
        open(u"LeaveFormPage.qml"_s, {});
        QTRY_VERIFY(one(u"leaveFormHandover"_s));
        click(one(u"leaveFormHandover"_s));
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = test::findItem(m_window->contentItem(), u"leaveHandoverPicker"_s)) && test::isShown(sheet));
        QTRY_VERIFY_WITH_TIMEOUT(!test::shownItems(sheet, u"leavePersonTile"_s).isEmpty(), 10000);
        QTest::qWait(300);
        // Reads the tiles afresh on each call, since the search changes which are shown.
        const auto titles = [&] {
            QStringList out;
            for (QQuickItem *tile : test::shownItems(sheet, u"leavePersonTile"_s))
                out << tile->property("title").toString();
            return out;
        };
        QVERIFY(!titles().contains(u"Nguyễn Văn An"_s));
        const int everyone = titles().size();
        // The text is set directly, without key events. The query appears in no part of the name
        // expected below, so the match has to come from the department.
        test::findItem(sheet, u"leaveHandoverSearch"_s)->setProperty("text", u"ky thuat"_s);
        QTRY_VERIFY(titles().size() < everyone);
        QVERIFY(titles().contains(u"Huỳnh Thị Hoa"_s));
        grab(u"leave_handover_sheet.png"_s);
        click(test::shownItems(sheet, u"leavePersonTile"_s).at(titles().indexOf(u"Huỳnh Thị Hoa"_s)));
        QTRY_COMPARE(one(u"leaveFormHandover"_s)->property("value").toString(), u"Huỳnh Thị Hoa"_s);
        click(one(u"leaveFieldClear"_s));
        QTRY_COMPARE(one(u"leaveFormHandover"_s)->property("value").toString(), QString());
    }

    // The approver of a pending request sees both decisions; approving turns the pill.
    void approve()
    {
        // Request 2 is decided here and request 1 in rejectWithEmptyNote(); each needs its own
        // because a decided request no longer offers the buttons.
        open(u"LeaveDetailPage.qml"_s, {{u"id"_s, leaveId(2)}});
        QTRY_VERIFY_WITH_TIMEOUT(one(u"leaveApprove"_s), 10000);
        QVERIFY(one(u"leaveReject"_s));
        QVERIFY(!one(u"leaveWithdraw"_s));
        QCOMPARE(one(u"leaveDetailApproverNote"_s)->property("text").toString(), u"Bạn là người duyệt đơn này"_s);
        QCOMPARE(one(u"leaveDetailStatus"_s)->property("text").toString(), u"Chờ duyệt"_s);
        grab(u"leave_detail_approver.png"_s);
        click(one(u"leaveApprove"_s));
        // Polls the pill because the decision travels to the backend and back before the page
        // shows it.
        QTRY_COMPARE_WITH_TIMEOUT(one(u"leaveDetailStatus"_s)->property("text").toString(), u"Đã duyệt"_s, 10000);
        QVERIFY(!one(u"leaveApprove"_s));
        // Reads the stored row as well, so a pill that changed without the decision being saved
        // would fail.
        QCOMPARE(m_backend.getAsService(u"/rest/v1/leave_requests?id=eq."_s + leaveId(2)).toArray().first().toObject().value(u"status"_s).toString(),
                 u"approved"_s);
    }

    // Cancelling the note dialog sends nothing; an empty note rejects with "".
    void rejectWithEmptyNote()
    {
        open(u"LeaveDetailPage.qml"_s, {{u"id"_s, leaveId(1)}});
        QTRY_VERIFY_WITH_TIMEOUT(one(u"leaveReject"_s), 10000);
        QVERIFY(texts().contains(u"Bàn giao"_s));
        click(one(u"leaveReject"_s));
        QQuickItem *cancel = nullptr;
        QTRY_VERIFY((cancel = test::findItem(m_window->contentItem(), u"leaveRejectCancel"_s)) && test::isShown(cancel));
        QTest::qWait(250);
        click(cancel);
        QTRY_VERIFY(!test::isShown(test::findItem(m_window->contentItem(), u"leaveRejectCancel"_s)));
        // That nothing was sent cannot be polled for, so a stray request gets time to arrive
        // before the status is read.
        QTest::qWait(300);
        const QString path = u"/rest/v1/leave_requests?id=eq."_s + leaveId(1);
        QCOMPARE(m_backend.getAsService(path).toArray().first().toObject().value(u"status"_s).toString(), u"pending"_s);
        click(one(u"leaveReject"_s));
        QQuickItem *confirm = nullptr;
        QTRY_VERIFY((confirm = test::findItem(m_window->contentItem(), u"leaveRejectConfirm"_s)) && test::isShown(confirm));
        QTest::qWait(250);
        grab(u"leave_reject_dialog.png"_s);
        click(confirm);
        QTRY_COMPARE_WITH_TIMEOUT(one(u"leaveDetailStatus"_s)->property("text").toString(), u"Bị từ chối"_s, 10000);
        // The whole action area goes away once the request is decided, and not just the button
        // that was used.
        QVERIFY(!one(u"leaveDetailActions"_s));
        const QJsonObject row = m_backend.getAsService(path).toArray().first().toObject();
        QCOMPARE(row.value(u"status"_s).toString(), u"rejected"_s);
        QVERIFY(row.value(u"decision_note"_s).toString().isEmpty());
    }

    // A request of An's own with a reason typed as markup: shown as typed; "Giữ đơn" keeps it,
    // "Rút đơn" withdraws it.
    void ownRequestAndWithdraw()
    {
        // A scope of the test's own, apart from the one open() makes, so the page starts without
        // any state from this call and loads the request by its id.
        std::shared_ptr<ProviderScope> scope = std::make_shared<ProviderScope>();
        auto actions = scope->container().read(leaveActionsProvider);
        const QDateTime start(QDate::currentDate().addDays(20), QTime(8, 0), Qt::LocalTime);
        const QDateTime end(QDate::currentDate().addDays(20), QTime(17, 0), Qt::LocalTime);
        const auto created = test::awaitTask(actions->createLeave(test::seed::kBinhId, start, end, std::nullopt, u"<i>x</i>"_s, 1,
                                                                  u"annual"_s));
        // The id is checked here because it is dereferenced below, for the route and for the
        // backend query.
        QVERIFY(created && created->code == u"ok"_s && created->id);
        open(u"LeaveDetailPage.qml"_s, {{u"id"_s, *created->id}});
        QTRY_VERIFY_WITH_TIMEOUT(one(u"leaveWithdraw"_s), 10000);
        QVERIFY(!one(u"leaveApprove"_s));
        QVERIFY(texts().contains(u"<i>x</i>"_s));
        grab(u"leave_detail_requester.png"_s);
        m_confirmAnswer = false;
        click(one(u"leaveWithdraw"_s));
        // Waits until the dialog was really asked for; otherwise a click that did nothing would
        // pass the check that the request is still pending.
        QTRY_VERIFY(m_confirms > 0);
        QTest::qWait(300);
        const QString path = u"/rest/v1/leave_requests?id=eq."_s + *created->id;
        QCOMPARE(m_backend.getAsService(path).toArray().first().toObject().value(u"status"_s).toString(), u"pending"_s);
        m_confirmAnswer = true;
        click(one(u"leaveWithdraw"_s));
        QTRY_COMPARE_WITH_TIMEOUT(one(u"leaveDetailStatus"_s)->property("text").toString(), u"Đã huỷ"_s, 10000);
        QVERIFY(!one(u"leaveWithdraw"_s));
    }

    // The open list reads again on F5, the refresh button, the window becoming active again and a pull:
    // a request Cường files on another device, and An's approval of it (as from the chat card), show on
    // Cường's open page.
    void refreshShowsChangesMadeElsewhere_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("day"); // of the request filed elsewhere, days from today
        QTest::addColumn<bool>("approve");
        QTest::newRow("F5") << u"F5"_s << 40 << true;
        QTest::newRow("refresh button") << u"button"_s << 42 << false;
        QTest::newRow("window active again") << u"focus"_s << 44 << false;
        QTest::newRow("pull") << u"pull"_s << 46 << false;
    }
    void refreshShowsChangesMadeElsewhere()
    {
        QFETCH(QString, trigger);
        QFETCH(int, day);
        QFETCH(bool, approve);
        signIn(u"cuong.le@kestrovane.local"_s, test::seed::kCuongId);
        open(u"LeavesPage.qml"_s, {});
        QTRY_VERIFY_WITH_TIMEOUT(!all(u"leaveRow"_s).isEmpty(), 10000);
        // Reads the count from the section header: "Đơn của tôi (3)" is cut after the bracket to
        // "3)", loses its last character and gives 3. Without such a header the result is 0.
        const auto mine = [this] {
            for (const QString &h : textsOf(u"leavesSectionHeader"_s))
                if (h.startsWith(u"Đơn của tôi ("_s))
                    return h.section(u'(', 1).chopped(1).toInt();
            return 0;
        };
        const int before = mine();
        // Makes sure a real header was read and not the fallback of 0, so the later comparison
        // with before + 1 means something.
        QVERIFY(before >= 1);

        const QDate on = QDate::currentDate().addDays(day);
        QJsonValue answer;
        // Goes straight to the backend with Cường's token and not through the app's client, so the
        // open page gets no local notice of the new request.
        QCOMPARE(m_backend.call("POST", u"/rest/v1/rpc/create_leave_request"_s, m_backend.tokenOf(u"cuong.le"_s),
                                QJsonObject{{u"p_type"_s, u"annual"_s},
                                            {u"p_start"_s, QDateTime(on, QTime(8, 0), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs)},
                                            {u"p_end"_s, QDateTime(on, QTime(17, 0), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs)},
                                            {u"p_reason"_s, u"Việc riêng"_s},
                                            {u"p_approver_id"_s, approve ? test::seed::kAdminId : test::seed::kBinhId},
                                            {u"p_total_days"_s, 1},
                                            {u"p_handover_to"_s, QJsonValue()},
                                            {u"p_attachment_url"_s, QJsonValue()}},
                                &answer),
                 200);
        QCOMPARE(answer.toObject().value(u"code"_s).toString(), u"ok"_s);
        const QString filed = answer.toObject().value(u"request_id"_s).toString();
        QVERIFY(!filed.isEmpty());
        // An can decide this one because the row with approve set names An as the approver; the
        // other rows name Bình.
        if (approve) {
            QCOMPARE(m_backend.call("POST", u"/rest/v1/rpc/decide_leave_request"_s, m_backend.tokenOf(u"an.nguyen"_s),
                                    QJsonObject{{u"p_request_id"_s, filed}, {u"p_approve"_s, true},
                                                {u"p_message_id"_s, QJsonValue()}, {u"p_note"_s, QJsonValue()}},
                                    &answer),
                     200);
            QCOMPARE(answer.toObject().value(u"code"_s).toString(), u"ok"_s);
        }
        // The page still shows the old count, so the increase awaited below can be put down to the
        // trigger.
        QCOMPARE(mine(), before);

        if (trigger == u"F5") {
            // Key presses reach shortcuts in the active window, so the window is activated before
            // F5 is sent.
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            QTest::keyClick(m_window, Qt::Key_F5);
        } else if (trigger == u"button") {
            click(one(u"leavesRefresh"_s));
        } else if (trigger == u"focus") {
            // Reports the loss first so that the resume is a change of state, as when a person
            // leaves the window and comes back.
            appVisibilitySource().reportLifecycleState(AppLifecycleState::inactive);
            appVisibilitySource().reportLifecycleState(AppLifecycleState::resumed);
        } else {
            QQuickItem *list = one(u"leavesList"_s);
            QVERIFY(list);
            // Starts 20 pixels below the top of the list and drags down 12 times 20, so 240 pixels
            // in all. Small steps let the list recognise a drag, and the release ends the pull.
            QPoint at = list->mapToScene(QPointF(list->width() / 2, 20)).toPoint();
            QTest::mousePress(m_window, Qt::LeftButton, {}, at);
            for (int i = 0; i < 12; ++i) {
                at.ry() += 20;
                QTest::mouseMove(m_window, at);
            }
            QTest::mouseRelease(m_window, Qt::LeftButton, {}, at);
        }
        QTRY_COMPARE_WITH_TIMEOUT(mine(), before + 1, 10000);
        QVERIFY(!all(u"leaveRow"_s).isEmpty());
        // The new row alone would not prove that An's decision arrived, so the status text is
        // checked too.
        if (approve)
            QTRY_VERIFY(textsOf(u"leaveRow"_s, "statusText").contains(u"Đã duyệt"_s));
    }
};

// Supplies main() with a GUI application. The .moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestLeaveViews)
#include "tst_leave_views.moc"
