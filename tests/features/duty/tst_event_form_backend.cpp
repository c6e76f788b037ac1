// The event form against the local backend, signed in as An (the administrator): loading an event or
// the roster once for editing, unknown or malformed ids, creating a repeating event with a
// participant, a refused save that keeps every value, creating and editing the roster, and an answer
// that arrives after the form is gone.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/calendar/models/recurrence.h"
#include "features/calendar/providers/calendar_queries.h"
#include "features/duty/actions/duty_feature_actions.h"
#include "features/duty/views/event_form_state.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <time.h>

namespace tst_event_form_backend {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The roster in the seed data. It is active after each reset, which is why createRoster is refused
// at first.
const QString kRoster = u"d6000000-0000-4000-8000-000000000001"_s;

// Pads n with zeros to two decimal digits, so 5 ends the id in "05". Only 0 to 99 give a last
// group of twelve digits, as a UUID needs.
QString seededEvent(int n)
{
    return u"e1000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// The id must be that of the account signed in by initTestCase, since the form leaves out the
// current user by this id while the backend judges by the session.
class AnUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return seed::kAdminId; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

// One entry in the shape setAssignments takes, with 1 for Monday. The call replaces the earlier
// assignments, as editRoster shows.
QVariantList weekday(int n, const QString &id, const QString &name)
{
    return {QVariantMap{{u"weekday"_s, n}, {u"id"_s, id}, {u"displayName"_s, name}}};
}

} // namespace

// One backend process and one signed-in client serve the whole class, since starting them is slow
// compared with a test. Only the data is put back before each test, so a saved event or a
// cancelled roster does not reach the next one.
class TestEventFormBackend : public QObject
{
    Q_OBJECT

    DevBackendProcess m_backend;
    // The client is given a pointer to this store. Members are destroyed in reverse order, so the
    // store has to stay declared before the client to outlive it.
    MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;

    // Runs the event loop until loading ends, for at most 10 seconds, and returns false if it does
    // not. A missing record also ends the loading, so true does not mean Ready; the status needs
    // its own check.
    static bool settled(EventFormState &s)
    {
        return QTest::qWaitFor([&] { return s.status() != EventFormState::Loading; }, 10000);
    }
    // The events of the table with this title, as the service sees them.
    QJsonArray eventsTitled(const QString &title)
    {
        // The titles contain spaces, parentheses and Vietnamese letters, which must be
        // percent-encoded to be one value of the query.
        return m_backend.getAsService(u"/rest/v1/calendar_events?title=eq."_s + QString::fromUtf8(QUrl::toPercentEncoding(title)))
            .toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        initTestEnvironment();
        // The backend has to run first, because the client's options take its address and key. The
        // client is made global only after the sign-in, so no form can use it without a session.
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
            m_backend.baseUrl(), m_backend.anonKey(), &m_store, std::make_shared<supabase::PlainHttpClient>(), false});
        // awaitTask may come back empty; value_or turns that into an error so that the check fails
        // instead of reading a missing value.
        QVERIFY(awaitTask(m_client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(m_client.get());
        setCurrentUserSource([](Ref &) { return std::make_shared<AnUser>(); });
    }
    // The global pointer does not own the client, so it is cleared before m_client is destroyed.
    void cleanupTestCase() { supabase::setSupabaseClient(nullptr); }
    // Runs before each test and each data row. The counts below, such as exactly one event with a
    // title, depend on it.
    void init() { QVERIFY(m_backend.resetData()); }

    // An's weekly report: its fields, An not among the participants, and no way to the roster type.
    void editEventLoadsOnce()
    {
        ProviderContainer c;
        EventFormState s;
        // Given before attach, so that the form loads the stored event instead of starting a new
        // one.
        s.setEventId(seededEvent(5));
        s.attach(&c);
        QVERIFY(settled(s));
        QCOMPARE(s.status(), int(EventFormState::Ready));
        QCOMPARE(s.pageTitle(), u"Sửa lịch"_s);
        QCOMPARE(s.submitLabel(), u"Lưu thay đổi"_s);
        QCOMPARE(s.title(), u"Báo cáo tuần"_s);
        QVERIFY(s.fields().recurrence.isRepeating());
        QCOMPARE(s.membersText(), u"1 người được mời"_s);
        for (const MiniProfile &m : s.fields().members)
            QVERIFY(m.id() != seed::kAdminId);
        // "Thành viên" is the fallback for an unknown person, so another name shows that the
        // profiles were already read when the form became ready.
        QVERIFY(s.members().value(0).toMap().value(u"name"_s).toString() != u"Thành viên"_s);
        s.setTitle(u"Báo cáo tuần (sửa)"_s);
        // A change of the stored event while the form is open does not overwrite the edits.
        c.invalidate(eventDetailProvider(seededEvent(5)));
        // Gives the reload time to arrive. Checked at once, the title would be right even if the
        // reload replaced it a moment later.
        QTest::qWait(300);
        QCOMPARE(s.fields().title, u"Báo cáo tuần (sửa)"_s);
        QSignalSpy saved(&s, &EventFormState::saved);
        QSignalSpy toast(&s, &EventFormState::toast);
        s.submit();
        // True as soon as submit returns; the answer can only come once the event loop runs again.
        QVERIFY(s.submitting());
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(toast.at(0).at(0).toString(), u"Đã lưu thay đổi."_s);
        QVERIFY(!toast.at(0).at(1).toBool());
        QCOMPARE(eventsTitled(u"Báo cáo tuần (sửa)"_s).size(), 1);
    }

    void unknownRecords_data()
    {
        // The second id is no UUID and carries a filter of its own. It must end like an unknown
        // id, not match some active event.
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QString>("rosterId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("no such event") << seededEvent(99) << u""_s << u"Sửa lịch"_s << u"Không tìm thấy sự kiện."_s;
        QTest::newRow("filter in the event id") << u"x&status=eq.active"_s << u""_s << u"Sửa lịch"_s
                                                << u"Không tìm thấy sự kiện."_s;
        QTest::newRow("no such roster") << u""_s << u"d6000000-0000-4000-8000-000000000099"_s << u"Sửa lịch trực"_s
                                        << u"Không tìm thấy lịch trực."_s;
    }
    void unknownRecords()
    {
        QFETCH(QString, eventId);
        QFETCH(QString, rosterId);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ProviderContainer c;
        EventFormState s;
        s.setEventId(eventId);
        s.setRosterId(rosterId);
        s.attach(&c);
        QVERIFY(settled(s));
        QCOMPARE(s.status(), int(EventFormState::Missing));
        // The title still follows from which id was set, even though no record was found.
        QCOMPARE(s.pageTitle(), title);
        QCOMPARE(s.statusText(), text);
        QVERIFY(!s.canSubmit());
    }

    // A weekly event with one participant, saved and found in the table with its rule and member.
    void createRepeatingEventWithParticipant()
    {
        ProviderContainer c;
        EventFormState s;
        // No id is set, so there is nothing to wait for and the fields can be filled at once.
        s.attach(&c);
        s.setTitle(u"Họp sản phẩm"_s);
        s.selectType(u"meeting"_s);
        s.setRecurrence(QVariant::fromValue(EventRecurrence(u"weekly"_s, 1, std::nullopt)));
        s.setMembers({QVariantMap{{u"id"_s, seed::kBinhId}, {u"displayName"_s, u"Bình"_s}}});
        QSignalSpy saved(&s, &EventFormState::saved);
        QSignalSpy toast(&s, &EventFormState::toast);
        s.submit();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(toast.at(0).at(0).toString(), u"Đã tạo lịch."_s);
        const QJsonArray rows = eventsTitled(u"Họp sản phẩm"_s);
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value(u"repeat_freq"_s).toString(), u"weekly"_s);
        QCOMPARE(row.value(u"category"_s).toString(), u"meeting"_s);
        // Checks for Bình only and not for an exact list, because a stored member list may also
        // hold the creator, as in the form test's fillEvent.
        QVERIFY(row.value(u"member_ids"_s).toArray().contains(seed::kBinhId));
    }

    // Someone else's event: the refusal is an error, the form keeps its values and may save again.
    void refusalKeepsTheValues()
    {
        ProviderContainer c;
        EventFormState s;
        // An may open this event, and only the save is refused, so the form loads normally first.
        s.setEventId(seededEvent(2));
        s.attach(&c);
        QVERIFY(settled(s));
        s.setTitle(u"Đổi tên"_s);
        // A copy taken after the title was changed, so the checks below prove that the new title
        // is kept and not the stored one.
        const EventFormFields before = s.fields();
        QSignalSpy toast(&s, &EventFormState::toast);
        QSignalSpy saved(&s, &EventFormState::saved);
        s.submit();
        // Waits for the toast, since a refused save emits no saved signal.
        QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, 10000);
        QCOMPARE(toast.at(0).at(0).toString(), u"Chỉ người tạo mới sửa được sự kiện này."_s);
        QVERIFY(toast.at(0).at(1).toBool());
        QCOMPARE(saved.size(), 0);
        QVERIFY(!s.submitting());
        QVERIFY(s.canSubmit());
        QCOMPARE(s.fields().title, before.title);
        QCOMPARE(s.fields().start, before.start);
        QCOMPARE(s.fields().members.size(), before.members.size());
    }

    // "Trực nhật" with one weekday: refused while a roster is active (an error), saved once it is cancelled.
    void createRoster()
    {
        ProviderContainer c;
        EventFormState s;
        s.attach(&c);
        s.setTitle(u"Trực kho"_s);
        s.selectType(u"duty_roster"_s);
        QVERIFY(!s.canSubmit());
        s.setAssignments(weekday(1, seed::kBinhId, u"Bình"_s));
        QVERIFY(s.canSubmit());
        QSignalSpy toast(&s, &EventFormState::toast);
        QSignalSpy saved(&s, &EventFormState::saved);
        s.submit();
        QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, 10000);
        QCOMPARE(toast.at(0).at(0).toString(), u"Đã có một lịch trực đang hoạt động."_s);
        QVERIFY(toast.at(0).at(1).toBool());
        QVERIFY(s.canSubmit());
        // Cancelled through the same container's actions, not through the form. An empty answer
        // becomes an empty text and fails the comparison.
        QCOMPARE(awaitTask(c.read(dutyRosterActionsProvider)->cancelRoster(kRoster)).value_or(QString()), u"ok"_s);
        // The same form is sent again with nothing entered anew, so the refusal must have left it
        // complete and no longer submitting.
        s.submit();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        // Index 1, because the refusal is still the spy's first entry.
        QCOMPARE(toast.at(1).at(0).toString(), u"Đã tạo lịch trực."_s);
        QVERIFY(!toast.at(1).at(1).toBool());
    }

    // The seeded roster in the form: its rotation, its reminder, the locked type; saved as edited.
    void editRoster()
    {
        ProviderContainer c;
        EventFormState s;
        s.setRosterId(kRoster);
        s.attach(&c);
        QVERIFY(settled(s));
        QCOMPARE(s.status(), int(EventFormState::Ready));
        QVERIFY(s.isDuty());
        QVERIFY(s.typeLocked());
        QCOMPARE(s.pageTitle(), u"Sửa lịch trực"_s);
        QCOMPARE(s.dutyText(), u"Đã gán 6/6 thứ"_s);
        // Only the beginning is compared, which leaves the seeded start date open.
        QVERIFY(s.cadenceText().startsWith(u"Nhắc 07:30 mỗi ngày, áp dụng từ "_s));
        QCOMPARE(s.location(), u"Tầng 3"_s);
        QVERIFY(s.dutyChips().value(0).toMap().value(u"name"_s).toString() != u"Thành viên"_s);
        // Replaces all six assignments by a single one for Tuesday.
        s.setAssignments(weekday(2, seed::kCuongId, u"Cường"_s));
        QSignalSpy saved(&s, &EventFormState::saved);
        QSignalSpy toast(&s, &EventFormState::toast);
        s.submit();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(toast.at(0).at(0).toString(), u"Đã lưu thay đổi."_s);
        const QJsonArray rows = m_backend.getAsService(u"/rest/v1/duty_roster_weekday_assignments?roster_id=eq."_s + kRoster)
                                    .toArray();
        // One row left of six: the save must also remove the weekdays that are no longer assigned,
        // not just add or change the given one.
        QCOMPARE(rows.size(), 1);
    }

    // The form is closed while its save is on the way: the answer changes nothing and nothing crashes.
    void answerAfterCloseIsDropped()
    {
        ProviderContainer c;
        auto s = std::make_unique<EventFormState>();
        s->attach(&c);
        s->setTitle(u"Đóng giữa chừng"_s);
        int toasts = 0;
        connect(s.get(), &EventFormState::toast, this, [&toasts] { ++toasts; });
        s->submit();
        QVERIFY(s->submitting());
        // Destroys the form while the request is under way. The container lives on to the end of
        // the test.
        s.reset();
        // The event is still created: closing the form does not take back a save already sent.
        QTRY_COMPARE_WITH_TIMEOUT(eventsTitled(u"Đóng giữa chừng"_s).size(), 1, 10000);
        // The row can be visible before the client has handled its answer, so the loop runs a
        // little longer to let the late answer arrive with no form left.
        QTest::qWait(200);
        QCOMPARE(toasts, 0);
    }
};

} // namespace tst_event_form_backend

// Creates the application object whose event loop the waits above run; without it no network
// answer would be delivered.
QTEST_MAIN(tst_event_form_backend::TestEventFormBackend)
#include "tst_event_form_backend.moc"
