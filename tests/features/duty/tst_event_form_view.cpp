// The event form of a new event as a person sees it, offscreen, wide and narrow, light and dark: the
// default times, the submit button held back with its hint until a title is typed, the type list and
// the duty roster's section with its own hint, and back to "Họp" with the event's fields. The grabs are
// kept as test artefacts. Against the local backend, signed in as An: a weekly event with one
// participant made through the calendar's pickers.
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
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

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <time.h>

// Q_IMPORT_QML_PLUGIN refers to the plugin class of a statically linked QML module, which makes
// the linker keep it. Without that reference a static module can be dropped from the executable,
// and QML importing it would then fail to load at run time.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_DutyPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// A fixed identity without a profile, so code under test has to cope with an id alone. It must
// name the account that initTestCase signs in, or the user the form sees and the user the backend
// sees would differ.
class AnUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return test::seed::kAdminId; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

} // namespace

// The backend, the client and the sign-in last for the whole run, while init and cleanup give each
// test its own scope, engine and window. Form state therefore does not carry over between tests,
// but rows written to the backend do.
class TestEventFormView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // Declared before m_client, which is given its address: members are destroyed in reverse
    // order, so the client goes first.
    test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned here. The engine owns its root object, so the pointer is good from init until
    // cleanup resets the engine.
    QQuickWindow *m_window = nullptr;

    // Looks the item up afresh on each call and gives null when none with that name is shown.
    // Tests use the null to state that something is absent, as with the hint once a title is
    // typed; other callers dereference the result directly, so they must first know the item is
    // there.
    QQuickItem *one(const QString &name)
    {
        const QList<QQuickItem *> items = test::shownItems(m_window->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    QList<QQuickItem *> all(const QString &name) { return test::shownItems(m_window->contentItem(), name); }
    // Sends a real mouse click to the middle of the item in scene coordinates: an unscaled 100 by
    // 40 item at (20, 30) is clicked at (70, 50). The event goes to the window, so the item must
    // be in view and uncovered to receive it.
    void click(QQuickItem *item)
    {
        QTest::mouseClick(m_window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void grab(const QString &file)
    {
        // Gives running transitions time to end, so the picture does not catch a half-finished
        // state.
        QTest::qWait(300);
        test::saveArtifact(m_window->grabWindow(), file);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The default times are checked as local times, so the zone is fixed instead of taken from
        // the machine. tzset makes the C library read the changed variable.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
            m_backend.baseUrl(), m_backend.anonKey(), &m_store, std::make_shared<supabase::PlainHttpClient>(), false});
        // A task that gives no result is turned into an error here, so the one ok() check covers
        // both that and a failed initialisation.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn =
            test::awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, test::seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(m_client.get());
        setCurrentUserSource([](Ref &) { return std::make_shared<AnUser>(); });
    }
    // The global pointer is cleared while the client still exists; m_client itself is destroyed
    // later, with the test object.
    void cleanupTestCase() { supabase::setSupabaseClient(nullptr); }
    void init()
    {
        // Comes before the load so that faults raised while the scene is being created count too.
        test::failOnQmlFaults();
        m_scope = std::make_unique<ProviderScope>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // The scope is attached before load because the scene's bindings are evaluated during it.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->load(QUrl(u"qrc:/scenes/EventFormScene.qml"_s));
        // load reports no error to its caller; a scene that failed to load shows up as an empty
        // list of root objects.
        QVERIFY(m_engine->rootObjects().size() == 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window && QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // The engine goes before the scope, since destroying it takes down the QML objects that
        // may still be watching providers in that scope.
        m_engine.reset();
        m_scope.reset();
        m_window = nullptr;
    }

    // Two rows cover both widths and both themes by pairing them, without running all four
    // combinations.
    void newForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("wide light") << QSize(1100, 820) << false;
        QTest::newRow("narrow dark") << QSize(400, 820) << true;
    }
    // Takes one form through three stages: a new event, a duty roster, then a meeting. The title
    // is typed before the switch to the roster, so the button being disabled there comes from the
    // missing assignment and not from a missing title.
    void newForm()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        m_window->resize(size);
        const QString suffix = (size.width() > 700 ? u"wide"_s : u"narrow"_s) + (dark ? u"_dark"_s : u"_light"_s);
        QTRY_VERIFY(one(u"eventFormTitleField"_s));
        QCOMPARE(one(u"eventFormTitle"_s)->property("text").toString(), u"Tạo lịch"_s);
        QVERIFY(one(u"eventFormStart"_s)->property("text").toString().startsWith(u"09:00 "_s));
        QVERIFY(one(u"eventFormEnd"_s)->property("text").toString().startsWith(u"10:00 "_s));
        QCOMPARE(one(u"eventFormMembers"_s)->property("text").toString(), u"Chỉ mình tôi"_s);
        // This pointer is used again after both type changes, so the test also relies on the
        // button being the same item throughout.
        QQuickItem *submit = one(u"eventFormSubmit"_s);
        QVERIFY(!submit->isEnabled());
        QCOMPARE(one(u"eventFormHint"_s)->property("text").toString(), u"Chưa nhập tiêu đề."_s);
        grab(u"event_form_empty_"_s + suffix + u".png"_s);

        QQuickItem *title = one(u"eventFormTitleField"_s);
        click(title);
        QTRY_VERIFY(title->hasActiveFocus());
        // The title is made of markup characters on purpose: at the end the field must still hold
        // them literally. keyClick takes a plain char, which is why the typed text is ASCII.
        for (const char ch : QByteArrayLiteral("<b>Hop</b>"))
            QTest::keyClick(m_window, ch);
        QTRY_VERIFY(submit->isEnabled());
        QVERIFY(!one(u"eventFormHint"_s));

        click(one(u"eventTypeHeader"_s));
        QTRY_COMPARE(all(u"eventTypeOption"_s).size(), 7);
        // The options exist before the list has finished opening; a click sent while they still
        // move could land on a neighbour.
        QTest::qWait(250);
        grab(u"event_form_types_"_s + suffix + u".png"_s);
        click(all(u"eventTypeOption"_s).at(5)); // "Trực nhật"
        QTRY_COMPARE(one(u"eventFormTitle"_s)->property("text").toString(), u"Tạo lịch trực"_s);
        QTRY_COMPARE(all(u"eventFormDutyChip"_s).size(), 6);
        QCOMPARE(all(u"eventFormDutyChip"_s).first()->property("text").toString(), u"Thứ 2: Chưa chọn"_s);
        QVERIFY(one(u"eventFormCadence"_s)->property("text").toString().startsWith(u"Nhắc 08:00 mỗi ngày, áp dụng từ "_s));
        QVERIFY(!submit->isEnabled());
        QCOMPARE(one(u"eventFormHint"_s)->property("text").toString(), u"Cần gán ít nhất 1 thứ có người trực."_s);
        QVERIFY(!one(u"eventFormStart"_s));
        grab(u"event_form_duty_"_s + suffix + u".png"_s);

        click(one(u"eventTypeHeader"_s));
        QTRY_COMPARE(all(u"eventTypeOption"_s).size(), 7);
        QTest::qWait(250);
        click(all(u"eventTypeOption"_s).at(1)); // "Họp"
        QTRY_COMPARE(one(u"eventFormTitle"_s)->property("text").toString(), u"Tạo lịch"_s);
        QCOMPARE(one(u"eventTypeLabel"_s)->property("text").toString(), u"Họp"_s);
        // Enabled at once without retyping: the title survived the detour through the roster.
        QVERIFY(submit->isEnabled());
        QCOMPARE(one(u"eventFormTitleField"_s)->property("text").toString(), u"<b>Hop</b>"_s);
        // Tab reaches the field buttons, each ringed while focused.
        one(u"eventFormStart"_s)->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(one(u"eventFormStart"_s)->hasActiveFocus());
        grab(u"event_form_meeting_"_s + suffix + u".png"_s);
        // The theme belongs to a shared instance that outlives the engine, so it is put back to
        // light for the tests that follow.
        AppTheme::instance()->setDark(false);
    }

    // A centred participants dialog keeps its size and place while its search narrows the list.
    void participantsPickerHoldsStillWhileSearching()
    {
        m_window->resize(1100, 820);
        QTRY_VERIFY(one(u"eventFormMembers"_s));
        click(one(u"eventFormMembers"_s));
        QQuickItem *picker = nullptr;
        // The lookup is repeated on each poll because the dialog appears some time after the
        // click; the null check comes first so that isShown gets a real item.
        QTRY_VERIFY((picker = test::findItem(m_window->contentItem(), u"participantsPicker"_s)) && test::isShown(picker));
        QTRY_VERIFY_WITH_TIMEOUT(!test::shownItems(picker, u"participantRow"_s).isEmpty(), 10000);
        // Counted after rows have arrived; a count of 0 here could never be undercut by the
        // search.
        const qsizetype everyone = test::shownItems(picker, u"participantRow"_s).size();
        // Built from the implicit height, the one the content asks for, so a dialog that wants to
        // shrink with its list is noticed. Mapping to the scene makes a change of position show as
        // well.
        const QRectF opened = picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->implicitHeight()));
        QQuickItem *search = test::findItem(picker, u"participantsSearch"_s);
        // What is checked here is the dialog holding still; the field is focused as Tab would.
        search->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(search->hasActiveFocus());
        for (const char ch : QByteArrayLiteral("binh"))
            QTest::keyClick(m_window, ch);
        QTRY_VERIFY(test::shownItems(picker, u"participantRow"_s).size() < everyone);
        QCOMPARE(picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->implicitHeight())), opened);
        // Added to what is already typed, so the search is now "binhzz" and matches nobody. An
        // empty list is the hardest case for keeping the size.
        for (const char ch : QByteArrayLiteral("zz"))
            QTest::keyClick(m_window, ch);
        QTRY_VERIFY(test::shownItems(picker, u"participantRow"_s).isEmpty());
        QCOMPARE(picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->implicitHeight())), opened);
        grab(u"event_form_participants_search.png"_s);
    }

    // "Lặp lại" → "Hằng tuần" → "Xong", "Người tham gia" → one person → "Xong (1)", then "Tạo lịch".
    void createThroughThePickers()
    {
        QTRY_VERIFY(one(u"eventFormTitleField"_s));
        QQuickItem *title = one(u"eventFormTitleField"_s);
        click(title);
        QTRY_VERIFY(title->hasActiveFocus());
        for (const char ch : QByteArrayLiteral("Hop san pham"))
            QTest::keyClick(m_window, ch);
        click(one(u"eventFormRecurrence"_s));
        QQuickItem *picker = nullptr;
        QTRY_VERIFY((picker = test::findItem(m_window->contentItem(), u"recurrencePicker"_s)) && test::isShown(picker));
        QTRY_COMPARE(test::shownItems(picker, u"recurrenceFrequency"_s).size(), 5);
        QTest::qWait(300);
        click(test::shownItems(picker, u"recurrenceFrequency"_s).at(2)); // "Hằng tuần"
        // Waits until the choice has taken effect before confirming it; the interval text appears
        // with a repeating frequency.
        QTRY_VERIFY(test::isShown(test::findItem(picker, u"intervalText"_s)));
        click(test::findItem(picker, u"recurrenceDone"_s));
        QTRY_VERIFY(!test::findItem(m_window->contentItem(), u"recurrencePicker"_s));
        QTRY_COMPARE(one(u"eventFormRecurrence"_s)->property("text").toString(), u"Lặp mỗi 1 tuần"_s);
        click(one(u"eventFormMembers"_s));
        // The old value of picker pointed at the recurrence dialog, which is gone by now, so it is
        // assigned anew before any use.
        QTRY_VERIFY((picker = test::findItem(m_window->contentItem(), u"participantsPicker"_s)) && test::isShown(picker));
        QTRY_VERIFY_WITH_TIMEOUT(!test::shownItems(picker, u"participantRow"_s).isEmpty(), 10000);
        QTest::qWait(300);
        click(test::shownItems(picker, u"participantRow"_s).first());
        QTRY_COMPARE(test::findItem(picker, u"participantsDone"_s)->property("text").toString(), u"Xong (1)"_s);
        grab(u"event_form_participants.png"_s);
        // However long the list, "Xong" stays in view under it and takes a real click.
        click(test::findItem(picker, u"participantsDone"_s));
        QTRY_VERIFY(!test::findItem(m_window->contentItem(), u"participantsPicker"_s));
        QTRY_COMPARE(one(u"eventFormMembers"_s)->property("text").toString(), u"1 người được mời"_s);
        QCOMPARE(all(u"eventFormMemberChip"_s).size(), 1);
        grab(u"event_form_filled.png"_s);
        click(one(u"eventFormSubmit"_s));
        // The title has spaces, which must be encoded for the query: it is sent as
        // "Hop%20san%20pham".
        const QString path = u"/rest/v1/calendar_events?title=eq."_s + QString::fromUtf8(QUrl::toPercentEncoding(u"Hop san pham"_s));
        // Reads the stored rows past the form and its client, until exactly one matches. A weekly
        // event is one row carrying its frequency, not a row per occurrence, and a double submit
        // would make two.
        QTRY_COMPARE_WITH_TIMEOUT(m_backend.getAsService(path).toArray().size(), 1, 10000);
        const QJsonObject row = m_backend.getAsService(path).toArray().first().toObject();
        QCOMPARE(row.value(u"repeat_freq"_s).toString(), u"weekly"_s);
        QCOMPARE(row.value(u"member_ids"_s).toArray().size(), 1);
    }
};

// The .moc include must follow the class: Q_OBJECT stands in a .cpp file, so its meta-object code
// has to be compiled in here.
QTEST_MAIN(TestEventFormView)
#include "tst_event_form_view.moc"
