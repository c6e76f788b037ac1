// The event detail page's state against the local backend, signed in as An: what the creator and
// others see, the confirmation texts, an unknown or malformed id, and skipping and reopening
// occurrences in one go.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/calendar/pickers/occurrence_choice.h"
#include "features/calendar/views/event_detail_state.h"
#include "features/calendar/views/occurrences_sheet_state.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"
#include "utils/clock.h"
#include "widgets/dialog_controller.h"

#include <QSignalSpy>
#include <QtTest>

#include <time.h>

namespace tst_event_detail {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QString seededEvent(int n)
{
    return u"e1000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

class AnUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return seed::kAdminId; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

QStringList labels(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value(u"label"_s).toString();
    return out;
}

QVariantList variants(const QList<QDateTime> &list)
{
    QVariantList out;
    for (const QDateTime &t : list)
        out.append(t);
    return out;
}

} // namespace

class TestEventDetail : public QObject
{
    Q_OBJECT

    DevBackendProcess m_backend;
    MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;

    static bool loaded(EventDetailState &s)
    {
        return QTest::qWaitFor([&] { return s.status() != EventDetailState::Loading; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        initTestEnvironment();
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
            m_backend.baseUrl(), m_backend.anonKey(), &m_store, std::make_shared<supabase::PlainHttpClient>(), false});
        QVERIFY(awaitTask(m_client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(m_client.get());
        setCurrentUserSource([](Ref &) { return std::make_shared<AnUser>(); });
    }
    void cleanupTestCase() { supabase::setSupabaseClient(nullptr); }

    void whoSeesActions_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<bool>("actions");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QString>("cancelLabel");
        QTest::newRow("someone else's") << 2 << false << false << u"Huỷ sự kiện"_s;
        QTest::newRow("own cancelled") << 4 << false << true << u"Huỷ sự kiện"_s;
        QTest::newRow("own one-off") << 3 << true << false << u"Huỷ sự kiện"_s;
        QTest::newRow("own series") << 5 << true << false << u"Huỷ cả chuỗi"_s;
    }
    void whoSeesActions()
    {
        QFETCH(int, event);
        QFETCH(bool, actions);
        QFETCH(bool, banner);
        QFETCH(QString, cancelLabel);
        ProviderContainer c;
        EventDetailState s;
        s.attach(&c);
        s.setEventId(seededEvent(event));
        QVERIFY(loaded(s));
        QCOMPARE(s.status(), int(EventDetailState::Loaded));
        QTRY_COMPARE(s.showActions(), actions);
        QCOMPARE(s.cancelled(), banner);
        QCOMPARE(s.cancelLabel(), cancelLabel);
    }

    // No "Địa điểm" row without a place, no "Mô tả" row without a description.
    void rowsAndPeople()
    {
        ProviderContainer c;
        EventDetailState s;
        s.attach(&c);
        s.setEventId(seededEvent(5));
        QVERIFY(loaded(s));
        QCOMPARE(labels(s.rows()), (QStringList{u"Thời gian"_s, u"Lặp lại"_s, u"Loại việc"_s, u"Người tạo"_s}));
        QCOMPARE(s.participantsHeading(), u"Người tham gia (1)"_s);
        QTRY_VERIFY(s.participants().value(0).toMap().value(u"name"_s).toString() != u"Thành viên"_s);
        s.setEventId(seededEvent(1));
        QVERIFY(loaded(s));
        QVERIFY(labels(s.rows()).contains(u"Địa điểm"_s));
        QTRY_COMPARE(s.skippedDays().size(), 1);
    }

    void confirmTexts()
    {
        ProviderContainer c;
        EventDetailState s;
        s.attach(&c);
        s.setEventId(seededEvent(5));
        QVERIFY(loaded(s));
        QCOMPARE(s.cancelConfirm().toMap().value(u"title"_s).toString(), u"Huỷ cả chuỗi?"_s);
        QCOMPARE(s.cancelConfirm().toMap().value(u"message"_s).toString(),
                 u"Toàn bộ các buổi của \"Báo cáo tuần\" sẽ bị huỷ và thôi nhắc. Người tham gia sẽ nhận được thông báo."_s);
        s.setEventId(seededEvent(3));
        QVERIFY(loaded(s));
        QCOMPARE(s.cancelConfirm().toMap().value(u"title"_s).toString(), u"Huỷ sự kiện?"_s);
        QCOMPARE(s.cancelConfirm().toMap().value(u"message"_s).toString(),
                 u"\"Đào tạo an toàn thông tin\" sẽ bị huỷ và thôi nhắc. Người tham gia sẽ nhận được thông báo."_s);
        const QDateTime a(QDate(2026, 3, 9), QTime(16, 0), Qt::LocalTime);
        const QDateTime b(QDate(2026, 3, 16), QTime(16, 0), Qt::LocalTime);
        QCOMPARE(EventDetailState::changesMessage(OccurrenceChanges{{b}, {a}}),
                 u"Bỏ 1 buổi (09/03) — không diễn ra và không được nhắc.\n\nMở lại 1 buổi (16/03) — diễn ra như cũ."
                 u"\n\nNgười tham gia sẽ nhận được thông báo."_s);
        QCOMPARE(EventDetailState::changesDoneText(2, 0), u"Đã bỏ 2 buổi."_s);
        QCOMPARE(EventDetailState::changesDoneText(0, 1), u"Đã mở lại 1 buổi."_s);
    }

    void unknownIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("no such event") << u"e1000000-0000-4000-8000-000000000099"_s;
        QTest::newRow("filter smuggled in the id") << u"x&status=eq.active"_s;
    }
    void unknownIds()
    {
        QFETCH(QString, id);
        ProviderContainer c;
        EventDetailState s;
        s.attach(&c);
        s.setEventId(id);
        QVERIFY(loaded(s));
        QCOMPARE(s.status(), int(EventDetailState::Missing));
        QVERIFY(!s.showActions());
    }

    // Two skips and one reopening in one go: the skips go first, then the reopening, one toast.
    void skipAndReopen()
    {
        ProviderContainer c;
        EventDetailState s;
        s.attach(&c);
        s.setEventId(seededEvent(5));
        QVERIFY(loaded(s));
        const OccurrenceChoice rows(s.eventValue().value<CalendarEvent>(), {}, kv::clock().now());
        QVERIFY(rows.rows().size() >= 3);
        const QDateTime o1 = rows.rows()[0].start(), o2 = rows.rows()[1].start(), o3 = rows.rows()[2].start();
        QSignalSpy finished(&s, &EventDetailState::finished);
        s.applyChanges({{u"skip"_s, variants({o3})}, {u"restore"_s, QVariantList()}});
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), u"Đã bỏ 1 buổi."_s);
        QTRY_COMPARE(s.skippedStarts(), variants({o3}));
        s.applyChanges({{u"skip"_s, variants({o1, o2})}, {u"restore"_s, variants({o3})}});
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.at(1).at(0).toString(), u"Đã bỏ 2 buổi và mở lại 1 buổi."_s);
        QVERIFY(!finished.at(1).at(1).toBool());
        QTRY_COMPARE(s.skippedStarts(), variants({o1, o2}));
    }

    // A refused skip stops there: the reopening in the same go is not sent.
    void failedSkipSendsNoRestore()
    {
        ProviderContainer c;
        EventDetailState s;
        s.attach(&c);
        s.setEventId(seededEvent(5));
        QVERIFY(loaded(s));
        const OccurrenceChoice rows(s.eventValue().value<CalendarEvent>(), {}, kv::clock().now());
        QVERIFY(rows.rows().size() >= 5);
        const QDateTime o5 = rows.rows()[4].start();
        QSignalSpy finished(&s, &EventDetailState::finished);
        s.applyChanges({{u"skip"_s, variants({o5})}, {u"restore"_s, QVariantList()}});
        QTRY_COMPARE(finished.size(), 1);
        QTRY_VERIFY(s.skippedStarts().contains(o5));
        // Skipping it again is refused ("already skipped"); restoring it would have gone through.
        s.applyChanges({{u"skip"_s, variants({o5})}, {u"restore"_s, variants({o5})}});
        QTRY_COMPARE(finished.size(), 2);
        QVERIFY(finished.at(1).at(1).toBool());
        QVERIFY(!finished.at(1).at(2).toBool());
        QTest::qWait(300);
        ProviderContainer fresh;
        EventDetailState again;
        again.attach(&fresh);
        again.setEventId(seededEvent(5));
        QVERIFY(loaded(again));
        QTRY_VERIFY(again.skippedStarts().contains(o5));
    }

    // The sheet reads the skips itself and offers no switch until they are known: while they load and
    // after a failed read ("Thử lại" reads again) it lists nothing and a flip does nothing; once read, a
    // skipped occurrence shows as skipped, and flipping it reopens it.
    void sheetWaitsForTheSkips()
    {
        ProviderContainer c;
        EventDetailState s;
        s.attach(&c);
        s.setEventId(seededEvent(5));
        QVERIFY(loaded(s));
        const CalendarEvent event = s.eventValue().value<CalendarEvent>();
        const OccurrenceChoice all(event, {}, kv::clock().now());
        QVERIFY(all.rows().size() >= 8);
        const QDateTime o8 = all.rows()[7].start();
        QSignalSpy finished(&s, &EventDetailState::finished);
        s.applyChanges({{u"skip"_s, variants({o8})}, {u"restore"_s, QVariantList()}});
        QTRY_COMPARE(finished.size(), 1);

        // A read that fails: no rows, nothing to flip.
        supabase::SupabaseClient dead(supabase::SupabaseOptions{QUrl(u"http://127.0.0.1:1"_s), m_backend.anonKey(), nullptr,
                                                                std::make_shared<supabase::PlainHttpClient>(), false});
        supabase::setSupabaseClient(&dead);
        ProviderContainer fresh;
        OccurrencesSheetState sheet;
        sheet.attach(&fresh);
        sheet.start(QVariant::fromValue(event));
        QCOMPARE(sheet.status(), int(OccurrencesSheetState::Loading));
        QVERIFY(sheet.rows().isEmpty());
        sheet.toggle(7);
        QVERIFY(!sheet.canSave());
        QTRY_COMPARE_WITH_TIMEOUT(sheet.status(), int(OccurrencesSheetState::Failed), 10000);
        QVERIFY(sheet.rows().isEmpty());
        sheet.toggle(7);
        QVERIFY(!sheet.canSave());

        supabase::setSupabaseClient(m_client.get());
        sheet.retry();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.status(), int(OccurrencesSheetState::Ready), 10000);
        QCOMPARE(sheet.rows().size(), all.rows().size());
        QVERIFY(sheet.rows().at(7).toMap().value(u"willSkip"_s).toBool());
        QVERIFY(!sheet.rows().at(6).toMap().value(u"willSkip"_s).toBool());
        sheet.toggle(7);
        QCOMPARE(sheet.result().value(u"restore"_s).toList(), variants({o8}));
        QVERIFY(sheet.result().value(u"skip"_s).toList().isEmpty());
    }

    // The confirm dialog answered after the page is gone: nothing is cancelled.
    void leavingDuringConfirmDoesNothing()
    {
        DialogController *dialogs = DialogController::instance();
        dialogs->attachHost();
        QSignalSpy requested(dialogs, &DialogController::confirmRequested);
        ProviderContainer c;
        auto s = std::make_unique<EventDetailState>();
        s->attach(&c);
        s->setEventId(seededEvent(3));
        QVERIFY(loaded(*s));
        s->askCancel();
        QCOMPARE(requested.size(), 1);
        const QVariantMap request = requested.at(0).at(1).toMap();
        QCOMPARE(request.value(u"title"_s).toString(), u"Huỷ sự kiện?"_s);
        QCOMPARE(request.value(u"confirmLabel"_s).toString(), u"Huỷ lịch"_s);
        QVERIFY(request.value(u"destructive"_s).toBool());
        s.reset();
        dialogs->answerConfirm(requested.at(0).at(0).toInt(), true);
        dialogs->detachHost();
        QTest::qWait(300);
        ProviderContainer fresh;
        EventDetailState again;
        again.attach(&fresh);
        again.setEventId(seededEvent(3));
        QVERIFY(loaded(again));
        QVERIFY(!again.cancelled());
    }
};

} // namespace tst_event_detail

QTEST_GUILESS_MAIN(tst_event_detail::TestEventDetail)
#include "tst_event_detail.moc"
