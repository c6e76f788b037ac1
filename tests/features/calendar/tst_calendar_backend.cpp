// The calendar against the local backend over loopback: the five procedures and their codes, the row rules
// of calendar_events and calendar_event_exceptions tried by outsiders, participants and the creator, and
// the client's writes and queries end to end. Vietnam time in the test and in the backend it starts.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/calendar/actions/calendar_actions.h"
#include "features/calendar/calendar_feature.h"
#include "features/calendar/providers/calendar_views_state.h"
#include "utils/clock.h"
#include "features/calendar/models/recurrence.h"
#include "features/calendar/providers/calendar_queries.h"
#include "memory_session_store.h"
#include "seed_ids.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "realtime_waits.h"
#include "test_env.h"

#include <QJsonArray>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the id of a seeded calendar event by padding n to two digits: 1 becomes the id ending in
// 01, 12 the one ending in 12. The width is only a minimum, so n must stay within 0 to 99 for the
// last group to keep its twelve characters.
QString eventId(int n)
{
    return u"e1000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Gives the instant in UTC with milliseconds. With the zone set in initTestCase, 08:30 today
// becomes 01:30:00.000Z of the same date. The milliseconds must survive, since one row below sends
// a start that is off by exactly one.
QString utc(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// A wall-clock time in the local zone, dayOffset days from today; it relies on TZ being set before
// the first call. The date comes from the system at each call and not from the clock installed
// with setClock.
QDateTime todayAt(int dayOffset, int h, int m = 0)
{
    return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(h, m), Qt::LocalTime);
}

// A complete and valid argument set: a one-off meeting tomorrow from 09:00 to 10:00 with one
// participant. Tests patch single fields of it, so a refusal can be traced to the field that was
// changed.
QJsonObject eventArgs()
{
    return QJsonObject{{u"p_title"_s, u"Họp dự án"_s},
                       {u"p_start_at"_s, utc(todayAt(1, 9))},
                       {u"p_end_at"_s, utc(todayAt(1, 10))},
                       {u"p_all_day"_s, false},
                       {u"p_member_ids"_s, QJsonArray{seed::kBinhId}},
                       {u"p_description"_s, QJsonValue()},
                       {u"p_location"_s, u"Phòng 2"_s},
                       {u"p_repeat_freq"_s, u"none"_s},
                       {u"p_repeat_interval"_s, 1},
                       {u"p_repeat_until"_s, QJsonValue()},
                       {u"p_category"_s, u"meeting"_s}};
}

// Returns o with the entries of patch laid over it. The object is taken by value, so the caller's
// base stays as it was; a key missing from the base is added, which is how p_event_id turns create
// arguments into update arguments.
QJsonObject with(QJsonObject o, const QJsonObject &patch)
{
    for (auto it = patch.begin(); it != patch.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Starts on n consecutive days from today at 08:30, the time of day of event 1. They are all
// distinct, so a long list holds no duplicate that could bring up another code first.
QJsonArray manyStarts(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(utc(todayAt(i, 8, 30)));
    return out;
}

} // namespace

// One backend process serves every slot, and its data is reset before each of them, so no test may
// count on rows left by another. Setup writes through the procedures or relies on the seed; checks
// read with service access.
class TestCalendarBackend : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and then shared; init resets its data instead of starting it
    // again.
    DevBackendProcess m_backend;

    // Takes the login name, such as an.nguyen, and not the seeded profile id.
    QString token(const QString &user) { return m_backend.tokenOf(user); }
    // For checks that must see the rows as they are, whatever the row rules would show to a
    // signed-in user.
    QJsonValue asService(const QString &path) { return m_backend.getAsService(path); }

    // Calls a procedure as the given user and returns its JSON answer. Refusals come back as a
    // code in that answer, so most callers ignore the HTTP status; an answer without a code reads
    // as an empty string and matches none of the expected ones.
    QJsonValue rpc(const QString &user, const QString &name, const QJsonObject &args, int *status = nullptr)
    {
        QJsonValue answer;
        const int s = m_backend.call("POST", u"/rest/v1/rpc/"_s + name, token(user), args, &answer);
        if (status)
            *status = s;
        return answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend started below inherits the zone, so both sides agree on local days.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Makes the C library take up the changed TZ in this process too; a zone it had already
        // read could otherwise stay in use.
        tzset();
        initTestEnvironment();
        // When this fails, Qt Test runs none of the test functions, so they can all assume a
        // running backend.
        QVERIFY(m_backend.start());
    }

    // Qt Test calls this before every data row as well as every plain test. Rows can therefore
    // skip, restore or cancel the same seeded event in any order, or run alone, with the same
    // outcome.
    void init() { QVERIFY(m_backend.resetData()); }

    // Each row names the caller, the procedure, its arguments and the code expected back. The rows
    // lean on the seed: event 1 is a daily 08:30 series of an.nguyen with binh.tran taking part
    // and yesterday skipped, event 3 does not repeat, and event 4 is cancelled.
    void procedureCodes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<QString>("code");
        const QString create = u"create_calendar_event"_s;
        const QString update = u"update_calendar_event"_s;
        const QString skip = u"skip_calendar_occurrences"_s;
        const QString unskip = u"unskip_calendar_occurrences"_s;
        const QString an = u"an.nguyen"_s;
        const QJsonObject ev = eventArgs();
        // Serves in two ways: laid over the full arguments it makes an update of event 1, and as a
        // base it takes p_starts for the skip and restore calls.
        const QJsonObject daily{{u"p_event_id"_s, eventId(1)}};

        QTest::newRow("create") << an << create << ev << u"ok"_s;
        QTest::newRow("blank title") << an << create << with(ev, {{u"p_title"_s, u"  "_s}}) << u"title_required"_s;
        // An end equal to the start is already refused, so an event needs a length above zero.
        QTest::newRow("end at start") << an << create << with(ev, {{u"p_end_at"_s, ev.value(u"p_start_at"_s)}}) << u"bad_range"_s;
        QTest::newRow("unknown frequency") << an << create << with(ev, {{u"p_repeat_freq"_s, u"hourly"_s}}) << u"bad_freq"_s;
        // The base arguments have the frequency none, so these rows also show that the interval is
        // checked for events that do not repeat.
        QTest::newRow("interval 0") << an << create << with(ev, {{u"p_repeat_interval"_s, 0}}) << u"bad_interval"_s;
        QTest::newRow("interval 366") << an << create << with(ev, {{u"p_repeat_interval"_s, 366}}) << u"bad_interval"_s;
        // This number fits no integer type and the next one is not whole. Both have to end in a
        // code with HTTP status 200, not in a failed conversion on the server.
        QTest::newRow("interval 1e300") << an << create << with(ev, {{u"p_repeat_interval"_s, 1e300}}) << u"bad_interval"_s;
        QTest::newRow("interval 2.5") << an << create << with(ev, {{u"p_repeat_interval"_s, 2.5}}) << u"bad_interval"_s;
        // The frequency is patched along with the limit, so that the series really repeats. It
        // would start tomorrow at 09:00 but end three days ago.
        QTest::newRow("until before start") << an << create
                                            << with(ev, {{u"p_repeat_freq"_s, u"daily"_s}, {u"p_repeat_until"_s, utc(todayAt(-3, 0))}})
                                            << u"bad_until"_s;
        QTest::newRow("unknown category") << an << create << with(ev, {{u"p_category"_s, u"party"_s}}) << u"bad_category"_s;
        QTest::newRow("unknown participant") << an << create << with(ev, {{u"p_member_ids"_s, QJsonArray{u"nobody"_s}}})
                                             << u"bad_arg"_s;
        QTest::newRow("update by the creator") << an << update << with(ev, daily) << u"ok"_s;
        QTest::newRow("update by a participant") << u"binh.tran"_s << update << with(ev, daily) << u"not_owner"_s;
        // Someone who takes part is told not_owner, while an outsider gets the same not_found as
        // for an id that does not exist, so the answer does not give away that the event is there.
        QTest::newRow("update by an outsider") << u"hoa.huynh"_s << update << with(ev, daily) << u"not_found"_s;
        QTest::newRow("update of an unknown id")
            << an << update << with(ev, {{u"p_event_id"_s, u"e1000000-0000-4000-8000-000000000099"_s}}) << u"not_found"_s;
        // Text that is not a UUID at all must be answered like an unknown id, and not with a
        // database error.
        QTest::newRow("update of a route-like id") << an << update << with(ev, {{u"p_event_id"_s, u"a,b)"_s}}) << u"not_found"_s;
        QTest::newRow("update of a cancelled event") << an << update << with(ev, {{u"p_event_id"_s, eventId(4)}})
                                                     << u"cancelled"_s;
        // The same cancelled event answers cancelled to an update but already_cancelled to a
        // delete; the two codes are not interchangeable.
        QTest::newRow("delete a cancelled event") << an << u"delete_calendar_event"_s
                                                  << QJsonObject{{u"p_event_id"_s, eventId(4)}} << u"already_cancelled"_s;
        QTest::newRow("delete by a participant") << u"binh.tran"_s << u"delete_calendar_event"_s << daily << u"not_owner"_s;
        // This row expects ok at any hour of the day, so an occurrence that has already begun can
        // be skipped as well.
        QTest::newRow("skip today's meeting") << an << skip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(0, 8, 30))}}})
                                              << u"ok"_s;
        QTest::newRow("skip yesterday's again") << an << skip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(-1, 8, 30))}}})
                                                << u"already_skipped"_s;
        // Tomorrow is not skipped in the seed, so the refusal comes from the list itself: the
        // second copy of a start counts as skipped by the first.
        QTest::newRow("skip the same start twice")
            << an << skip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(1, 8, 30)), utc(todayAt(1, 8, 30))}}})
            << u"already_skipped"_s;
        QTest::newRow("skip a minute off") << an << skip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(0, 8, 31))}}})
                                           << u"bad_occurrence"_s;
        // Starts are matched to the millisecond: 08:30:00.001 is no occurrence of a series that
        // starts at 08:30:00.000.
        QTest::newRow("skip a millisecond off")
            << an << skip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(0, 8, 30).addMSecs(1))}}}) << u"bad_occurrence"_s;
        // The time of day is right here and only the date is wrong, fifteen days back, before the
        // first occurrence of the seeded series.
        QTest::newRow("skip before the series") << an << skip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(-15, 8, 30))}}})
                                                << u"bad_occurrence"_s;
        QTest::newRow("skip a one-off") << an << skip
                                        << QJsonObject{{u"p_event_id"_s, eventId(3)}, {u"p_starts"_s, QJsonArray{utc(todayAt(0, 0))}}}
                                        << u"not_recurring"_s;
        // An empty list is an error and not a call that quietly does nothing.
        QTest::newRow("skip nothing") << an << skip << with(daily, {{u"p_starts"_s, QJsonArray{}}}) << u"bad_arg"_s;
        QTest::newRow("skip too many") << an << skip << with(daily, {{u"p_starts"_s, manyStarts(101)}}) << u"too_many"_s;
        QTest::newRow("skip by a participant") << u"binh.tran"_s << skip
                                               << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(0, 8, 30))}}}) << u"not_owner"_s;
        QTest::newRow("skip by an outsider") << u"hoa.huynh"_s << skip
                                             << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(0, 8, 30))}}}) << u"not_found"_s;
        QTest::newRow("restore yesterday's") << an << unskip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(-1, 8, 30))}}})
                                             << u"ok"_s;
        // Today belongs to the series but has no skip, so the code differs from bad_occurrence,
        // which is for starts the series does not have.
        QTest::newRow("restore one never skipped")
            << an << unskip << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(0, 8, 30))}}}) << u"not_skipped"_s;
        QTest::newRow("restore by an outsider") << u"hoa.huynh"_s << unskip
                                                << with(daily, {{u"p_starts"_s, QJsonArray{utc(todayAt(-1, 8, 30))}}})
                                                << u"not_found"_s;
    }
    // Runs one row against freshly reset data and compares the code exactly.
    void procedureCodes()
    {
        QFETCH(QString, user);
        QFETCH(QString, procedure);
        QFETCH(QJsonObject, args);
        QFETCH(QString, code);
        int status = 0;
        const QJsonValue answer = rpc(user, procedure, args, &status);
        // Refusals are ordinary answers: even bad arguments and missing rights must come with
        // status 200, with the reason only in the code.
        QCOMPARE(status, 200);
        QCOMPARE(answer.toObject().value(u"code"_s).toString(), code);
        // A successful call also names the event it worked on, whichever of the procedures was
        // called.
        if (code == u"ok")
            QVERIFY(answer.toObject().value(u"event_id"_s).isString());
    }

    // Skips of monthly series match the starts the client's engine makes, month ends included.
    void monthlyStartsAgreeWithTheEngine()
    {
        // Read with service access and parsed by the client's own model, so the engine below
        // starts from the same instant the server has stored.
        const QJsonArray rows = asService(u"/rest/v1/calendar_events?id=eq."_s + eventId(6)).toArray();
        QCOMPARE(rows.size(), 1);
        const CalendarEvent monthly = CalendarEvent::fromJson(rows.first().toObject()).value();
        // The start is computed by the client, one month per step with n = 3, and never taken from
        // the server. The server accepting it as a skip is what proves that both sides count
        // months alike.
        const qint64 third = recurrence::nthOccurrenceMs(monthly.start(), recurrence::Freq::Monthly, 1, 3);
        const QJsonObject args{{u"p_event_id"_s, eventId(6)},
                               {u"p_starts"_s, QJsonArray{utc(QDateTime::fromMSecsSinceEpoch(third))}}};
        QCOMPARE(rpc(u"an.nguyen"_s, u"skip_calendar_occurrences"_s, args).toObject().value(u"code"_s).toString(), u"ok"_s);
        // The counter-check: the same time one day later is no start of a monthly series. Without
        // it, a server that accepted any date would pass too.
        const QJsonObject off{{u"p_event_id"_s, eventId(6)},
                              {u"p_starts"_s, QJsonArray{utc(QDateTime::fromMSecsSinceEpoch(third).addDays(1))}}};
        QCOMPARE(rpc(u"an.nguyen"_s, u"skip_calendar_occurrences"_s, off).toObject().value(u"code"_s).toString(),
                 u"bad_occurrence"_s);
    }

    // Every change of an event reaches its participants, and only them, as a card from the creator in their
    // direct chat: an invitation, a change naming what changed (an invitation for someone added), skipped
    // and restored occurrences with their starts, the cancellation. Refused calls post nothing.
    void changesReachParticipantsAsCards()
    {
        // The creator lists herself among the participants on purpose. The card list further down
        // must still show an invitation for Bình only, none from the creator to herself.
        const QJsonObject created = rpc(u"an.nguyen"_s, u"create_calendar_event"_s,
                                        with(eventArgs(), {{u"p_repeat_freq"_s, u"daily"_s},
                                                           {u"p_member_ids"_s, QJsonArray{seed::kAdminId, seed::kBinhId}}}))
                                        .toObject();
        QCOMPARE(created[u"code"_s].toString(), u"ok"_s);
        const QString id = created[u"event_id"_s].toString();
        // Each card so far: its kind and who reads it, in order.
        const auto cards = [&] {
            QStringList out;
            for (const QJsonValue &m : asService(u"/rest/v1/messages?select=id,sender_id,metadata&order=created_at"_s).toArray()) {
                // Messages without metadata give an empty string here and drop out, as do cards
                // about other events.
                if (m[u"metadata"_s][u"event_id"_s].toString() != id)
                    continue;
                // Three logins are tried as readers of each card. dung.pham is never added to the
                // event, so a card that reached too many people would show up by that name.
                const QStringList who = m_backend.readersOf(u"/rest/v1/messages?id=eq."_s + m[u"id"_s].toString(),
                                                            {u"binh.tran"_s, u"cuong.le"_s, u"dung.pham"_s});
                // An entry looks like "calendar_invite binh.tran". A wrong sender adds a suffix to
                // the text, so the list comparison fails and prints the reason.
                out << m[u"metadata"_s][u"kind"_s].toString() + u" "_s + who.join(u',')
                           + (m[u"sender_id"_s].toString() == seed::kAdminId ? QString() : u" (not from the creator)"_s);
            }
            return out;
        };
        // Metadata of the newest card about this event, found by walking back from the end; an
        // empty object when there is none, which makes the comparisons on it fail.
        const auto lastMeta = [&] {
            const QJsonArray all = asService(u"/rest/v1/messages?select=metadata&order=created_at"_s).toArray();
            for (qsizetype i = all.size() - 1; i >= 0; --i)
                if (all[i][u"metadata"_s][u"event_id"_s].toString() == id)
                    return all[i][u"metadata"_s].toObject();
            return QJsonObject();
        };
        // This list only grows. After each step the whole history is compared, so a missing card,
        // an extra one or one out of order is caught at the step that caused it.
        QStringList expected{u"calendar_invite binh.tran"_s};
        QCOMPARE(cards(), expected);
        QJsonObject meta = lastMeta();
        QCOMPARE(meta[u"event_title"_s].toString(), u"Họp dự án"_s);
        QCOMPARE(meta[u"location"_s].toString(), u"Phòng 2"_s);
        // The count includes the creator, since she is in the participant list: two ids were sent
        // although only one card went out.
        QCOMPARE(meta[u"member_count"_s].toInt(), 2);
        QCOMPARE(meta[u"recurring"_s].toBool(), true);
        QCOMPARE(meta[u"all_day"_s].toBool(), false);
        // QDateTime compares instants, so a start sent as 02:00 UTC equals 09:00 local time.
        QCOMPARE(QDateTime::fromString(meta[u"occurrence_start"_s].toString(), Qt::ISODate), todayAt(1, 9));
        QCOMPARE(QDateTime::fromString(meta[u"occurrence_end"_s].toString(), Qt::ISODate), todayAt(1, 10));

        // Changes the title and the location, keeps the times and the repetition, and adds Cường.
        // Bình, who was already in, gets a change card, while the newcomer gets an invitation.
        QCOMPARE(rpc(u"an.nguyen"_s, u"update_calendar_event"_s,
                     with(eventArgs(), {{u"p_event_id"_s, id}, {u"p_repeat_freq"_s, u"daily"_s}, {u"p_title"_s, u"Họp dự án mới"_s},
                                        {u"p_location"_s, u"Phòng 3"_s},
                                        {u"p_member_ids"_s, QJsonArray{seed::kAdminId, seed::kBinhId, seed::kCuongId}}}))[u"code"_s]
                     .toString(),
                 u"ok"_s);
        expected << u"calendar_updated binh.tran"_s << u"calendar_invite cuong.le"_s;
        QCOMPARE(cards(), expected);
        const QJsonArray all = asService(u"/rest/v1/messages?select=metadata&order=created_at"_s).toArray();
        // The list of changes names title and location only; that the participant list grew as
        // well is not reported. The comparison above has already made sure that such a card
        // exists.
        for (const QJsonValue &m : all)
            if (m[u"metadata"_s][u"event_id"_s].toString() == id && m[u"metadata"_s][u"kind"_s].toString() == u"calendar_updated"_s)
                QCOMPARE(m[u"metadata"_s][u"changed"_s].toArray(), (QJsonArray{u"title"_s, u"location"_s}));

        // Given latest first on purpose: the card has to list the dates in ascending order.
        // starts[0], used again for the restore, is therefore the later day.
        const QJsonArray starts{utc(todayAt(3, 9)), utc(todayAt(1, 9))};
        const QJsonObject skip{{u"p_event_id"_s, id}, {u"p_starts"_s, starts}};
        // Three refused calls in a row, by an outsider and by a participant; the card list after
        // them must be the same as before.
        QCOMPARE(rpc(u"dung.pham"_s, u"skip_calendar_occurrences"_s, skip)[u"code"_s].toString(), u"not_found"_s);
        QCOMPARE(rpc(u"binh.tran"_s, u"skip_calendar_occurrences"_s, skip)[u"code"_s].toString(), u"not_owner"_s);
        QCOMPARE(rpc(u"binh.tran"_s, u"delete_calendar_event"_s, {{u"p_event_id"_s, id}})[u"code"_s].toString(), u"not_owner"_s);
        QCOMPARE(cards(), expected);
        QCOMPARE(rpc(u"an.nguyen"_s, u"skip_calendar_occurrences"_s, skip)[u"code"_s].toString(), u"ok"_s);
        // Two occurrences skipped in one call make a single card for each participant, with both
        // dates in it, and not a card per date.
        expected << u"calendar_occurrence_cancelled binh.tran"_s << u"calendar_occurrence_cancelled cuong.le"_s;
        QCOMPARE(cards(), expected);
        meta = lastMeta();
        QCOMPARE(meta[u"occurrence_count"_s].toInt(), 2);
        QCOMPARE(meta[u"occurrence_dates"_s].toArray().size(), 2);
        QCOMPARE(QDateTime::fromString(meta[u"occurrence_dates"_s][0].toString(), Qt::ISODate), todayAt(1, 9));
        QCOMPARE(QDateTime::fromString(meta[u"occurrence_dates"_s][1].toString(), Qt::ISODate), todayAt(3, 9));

        // Restores only the later of the two skipped days, so the card must count one occurrence
        // and carry the start three days from now.
        QCOMPARE(rpc(u"an.nguyen"_s, u"unskip_calendar_occurrences"_s, {{u"p_event_id"_s, id}, {u"p_starts"_s, QJsonArray{starts[0]}}})
                     [u"code"_s].toString(),
                 u"ok"_s);
        expected << u"calendar_occurrence_restored binh.tran"_s << u"calendar_occurrence_restored cuong.le"_s;
        QCOMPARE(cards(), expected);
        QCOMPARE(lastMeta()[u"occurrence_count"_s].toInt(), 1);
        QCOMPARE(QDateTime::fromString(lastMeta()[u"occurrence_start"_s].toString(), Qt::ISODate), todayAt(3, 9));

        QCOMPARE(rpc(u"an.nguyen"_s, u"delete_calendar_event"_s, {{u"p_event_id"_s, id}})[u"code"_s].toString(), u"ok"_s);
        expected << u"calendar_cancelled binh.tran"_s << u"calendar_cancelled cuong.le"_s;
        QCOMPARE(cards(), expected);
        // The cancellation card carries the title as it stood at the end, after the renaming, and
        // not the one from the invitation.
        QCOMPARE(lastMeta()[u"event_title"_s].toString(), u"Họp dự án mới"_s);
    }

    // Moving a series in time takes its skips along by the same distance: the cancelled days stay
    // cancelled at their new time, and no skip is left at a start the series no longer has.
    void movingASeriesMovesItsSkips_data()
    {
        // The distance in minutes by which both start and end of the series are moved.
        QTest::addColumn<int>("shiftMinutes");
        QTest::newRow("an hour later") << 60;
        QTest::newRow("a day earlier") << -24 * 60;
        // With skips on days 7 and 8, the move puts them on days 8 and 9. The first lands on a
        // start the second still holds until it has moved too, so moving row by row could run into
        // a duplicate.
        QTest::newRow("by exactly one day, onto the next skip") << 24 * 60;
    }
    void movingASeriesMovesItsSkips()
    {
        QFETCH(int, shiftMinutes);
        // The stored row supplies all the fields that the update below has to send back unchanged.
        const QJsonObject daily = asService(u"/rest/v1/calendar_events?id=eq."_s + eventId(1)).toArray().first().toObject();
        const CalendarEvent series = CalendarEvent::fromJson(daily).value();
        const QDateTime start = series.start();
        // Two neighbouring days a week ahead skipped.
        const QDateTime first = start.addDays(start.daysTo(QDateTime::currentDateTime()) + 7);
        const QJsonObject skip{{u"p_event_id"_s, eventId(1)}, {u"p_starts"_s, QJsonArray{utc(first), utc(first.addDays(1))}}};
        QCOMPARE(rpc(u"an.nguyen"_s, u"skip_calendar_occurrences"_s, skip).toObject().value(u"code"_s).toString(), u"ok"_s);

        // Minutes to milliseconds in 64 bits: 60 gives 3,600,000 and a day earlier gives
        // -86,400,000.
        const qint64 shift = qint64(shiftMinutes) * 60'000;
        // The update takes the full set of fields. Start and end move by the same amount, so the
        // length stays, and everything else is copied, which leaves the shift as the only change.
        QJsonObject update{{u"p_event_id"_s, eventId(1)},
                           {u"p_title"_s, daily.value(u"title"_s)},
                           {u"p_start_at"_s, utc(start.addMSecs(shift))},
                           {u"p_end_at"_s, utc(series.end().addMSecs(shift))},
                           {u"p_all_day"_s, daily.value(u"all_day"_s)},
                           {u"p_member_ids"_s, daily.value(u"member_ids"_s)},
                           {u"p_description"_s, daily.value(u"description"_s)},
                           {u"p_location"_s, daily.value(u"location"_s)},
                           {u"p_repeat_freq"_s, daily.value(u"repeat_freq"_s)},
                           {u"p_repeat_interval"_s, daily.value(u"repeat_interval"_s)},
                           {u"p_repeat_until"_s, daily.value(u"repeat_until"_s)},
                           {u"p_category"_s, daily.value(u"category"_s)}};
        QCOMPARE(rpc(u"an.nguyen"_s, u"update_calendar_event"_s, update).toObject().value(u"code"_s).toString(), u"ok"_s);

        QList<qint64> skipped;
        for (const QJsonValue &r : asService(u"/rest/v1/calendar_event_exceptions?event_id=eq."_s + eventId(1)).toArray())
            skipped << QDateTime::fromString(r[u"occurrence_start"_s].toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        // std::includes needs both ranges sorted; the expected list is in ascending order as
        // written.
        std::sort(skipped.begin(), skipped.end());
        const QList<qint64> expected{first.toMSecsSinceEpoch() + shift, first.addDays(1).toMSecsSinceEpoch() + shift};
        // A subset test and not equality, because the seeded skip of the series is among the rows
        // too.
        QVERIFY(std::includes(skipped.begin(), skipped.end(), expected.begin(), expected.end()));
        // The old first start must be free again, except when moving a day earlier: there the
        // second skip, one day after the first, lands exactly on it.
        QVERIFY(!skipped.contains(first.toMSecsSinceEpoch()) || shiftMinutes == -24 * 60);
        // Restoring a moved skip by its new start works: it is one of the series' starts.
        const QJsonObject restore{{u"p_event_id"_s, eventId(1)}, {u"p_starts"_s, QJsonArray{utc(first.addMSecs(shift))}}};
        QCOMPARE(rpc(u"an.nguyen"_s, u"unskip_calendar_occurrences"_s, restore).toObject().value(u"code"_s).toString(), u"ok"_s);
    }

    // Expected row counts for reads under the row rules. Rows a user may not see are left out of
    // the answer, so the outsider rows expect 0 and no error.
    void readsReachCreatorAndParticipants_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("rows");
        QTest::newRow("outsider, an event") << u"hoa.huynh"_s << u"/rest/v1/calendar_events?id=eq."_s + eventId(1) << 0;
        QTest::newRow("outsider, its skips") << u"hoa.huynh"_s << u"/rest/v1/calendar_event_exceptions?event_id=eq."_s + eventId(1)
                                             << 0;
        QTest::newRow("participant, the event") << u"cuong.le"_s << u"/rest/v1/calendar_events?id=eq."_s + eventId(1) << 1;
        QTest::newRow("participant, its skips")
            << u"cuong.le"_s << u"/rest/v1/calendar_event_exceptions?event_id=eq."_s + eventId(1) << 1;
        // No filter in the path, so this is the number of seeded events that an.nguyen can read;
        // it has to follow whenever the seed gains or loses one.
        QTest::newRow("creator, all") << u"an.nguyen"_s << u"/rest/v1/calendar_events?select=id"_s << 8;
        QTest::newRow("anonymous") << QString() << u"/rest/v1/calendar_events?select=id"_s << 0;
    }
    // An answer that is not an array counts as 0 rows, so the anonymous row accepts an empty list
    // as well as a refusal.
    void readsReachCreatorAndParticipants()
    {
        QFETCH(QString, user);
        QFETCH(QString, path);
        QFETCH(int, rows);
        QJsonValue answer;
        m_backend.call("GET", path, user.isEmpty() ? QString() : token(user), QJsonValue::Undefined, &answer);
        QCOMPARE(answer.toArray().size(), rows);
    }

    // Rows change only through the procedures: direct writes are refused even to the creator.
    void directWritesAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        const QString daily = u"/rest/v1/calendar_events?id=eq."_s + eventId(1);
        QTest::newRow("creator renames") << u"an.nguyen"_s << "PATCH"_ba << daily << QJsonObject{{u"title"_s, u"X"_s}};
        QTest::newRow("participant renames") << u"binh.tran"_s << "PATCH"_ba << daily << QJsonObject{{u"title"_s, u"X"_s}};
        QTest::newRow("outsider deletes") << u"hoa.huynh"_s << "DELETE"_ba << daily << QJsonObject{};
        QTest::newRow("creator deletes") << u"an.nguyen"_s << "DELETE"_ba << daily << QJsonObject{};
        QTest::newRow("insert an event")
            << u"an.nguyen"_s << "POST"_ba << u"/rest/v1/calendar_events"_s
            << QJsonObject{{u"title"_s, u"X"_s}, {u"start_at"_s, utc(todayAt(0, 9))}, {u"end_at"_s, utc(todayAt(0, 10))}};
        QTest::newRow("insert a skip") << u"an.nguyen"_s << "POST"_ba << u"/rest/v1/calendar_event_exceptions"_s
                                       << QJsonObject{{u"event_id"_s, eventId(1)}, {u"occurrence_start"_s, utc(todayAt(0, 8, 30))}};
        QTest::newRow("delete a skip") << u"an.nguyen"_s << "DELETE"_ba
                                       << u"/rest/v1/calendar_event_exceptions?event_id=eq."_s + eventId(1) << QJsonObject{};
    }
    void directWritesAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // Both tables are read with service access before and after, in a fixed order so that
        // equal contents compare equal. The status of the write is not looked at: what counts is
        // that no row changed.
        const QJsonValue eventsBefore = asService(u"/rest/v1/calendar_events?order=id"_s);
        const QJsonValue skipsBefore = asService(u"/rest/v1/calendar_event_exceptions?order=id"_s);
        // An empty object is turned into undefined, so the DELETE rows send no body at all.
        m_backend.call(method, path, token(user), body.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(body));
        QCOMPARE(asService(u"/rest/v1/calendar_events?order=id"_s), eventsBefore);
        QCOMPARE(asService(u"/rest/v1/calendar_event_exceptions?order=id"_s), skipsBefore);
    }

    // The rail's "Lịch" badge, through the feature's badge source, counts the seeded events of today that
    // have not ended, and one fewer once today's meeting is skipped. It keeps none of the calendar's own
    // lists alive (a calendar opened later reads afresh), and counts again when someone else adds an event
    // for the user today (the rows' change feeds).
    void badgeCountsTodaysSeededEvents()
    {
        // At 08:00 the 08:30 meeting has not ended, whatever the real hour of the run. Only this
        // process sees the fake time; the backend keeps its own clock.
        FakeClock fake(todayAt(0, 8).toUTC());
        setClock(&fake);
        // The client gets a pointer to this store, so the store is declared first and destroyed
        // last.
        MemorySessionStore store;
        supabase::SupabaseClient client(supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &store,
                                                                  std::make_shared<supabase::PlainHttpClient>(), false});
        // A wait that brings no result is replaced by an error, so a timeout fails here like a
        // refused start.
        QVERIFY(awaitTask(client.initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(client.auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        // Done only after signing in and before the container exists, so no provider can start
        // reading without a session.
        supabase::setSupabaseClient(&client);
        // Declared after the clock and the client but before the container. On the way out the
        // container goes first, while the client is still set; then this clears both globals
        // before the objects they point to are gone.
        auto cleanup = qScopeGuard([] {
            supabase::setSupabaseClient(nullptr);
            setClock(nullptr);
        });

        const FeatureDescriptor feature = calendarFeature();
        QVERIFY(feature.badges.contains(kBadgeTodayEvents));
        const ShellSources::CountSource source = feature.badges.value(kBadgeTodayEvents);
        // Starts at -1 so that "nothing reported yet" differs from a count of 0. It is shared
        // because the callback handed to the source keeps its own hold on it.
        auto shown = std::make_shared<int>(-1);
        // The source needs a Ref, which it gets from a provider being built. This one exists only
        // for that: its own value is a constant 0, and the count arrives through the callback.
        const Provider<int> badge{u"testCalendarBadge"_s, [source, shown](Ref &ref) {
                                      source(ref, [shown](int n) { *shown = n; });
                                      return std::make_shared<int>(0);
                                  }};
        ProviderContainer container;
        // This subscription keeps the badge provider alive until the end of the test; nothing else
        // listens to it.
        auto keep = container.listen<int>(badge, {});
        // The meeting at 08:30, the trip begun yesterday and the all-day training at least; the party is
        // cancelled.
        QTRY_VERIFY_WITH_TIMEOUT(*shown >= 3, 10000);
        // Gives a late recount time to arrive before the number is taken as the baseline. The
        // checks after it are relative, so they hold for any seed with at least three events
        // today.
        QTest::qWait(100);
        const int before = *shown;
        CalendarActions *actions = container.read(calendarActionsProvider).get();
        QCOMPARE(awaitTask(actions->skipOccurrences(eventId(1), {todayAt(0, 8, 30)})).value_or(QString()), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(*shown, before - 1, 10000);
        // Checked after the badge has counted twice, so neither the first count nor the recount
        // after a skip may have created these lists.
        QVERIFY(!container.exists(myEventsProvider));
        QVERIFY(!container.exists(eventSkipsProvider));

        // Bình adds an afternoon meeting with An: the badge follows without any action of hers.
        QVERIFY(channelJoined(client, u"calendar-badge"_s));
        // From 14:00 to 15:00 today, which is still ahead at the fake 08:00, with An as the only
        // participant, so it adds exactly one to her count.
        const QJsonObject meeting = with(eventArgs(), {{u"p_start_at"_s, utc(todayAt(0, 14))},
                                                       {u"p_end_at"_s, utc(todayAt(0, 15))},
                                                       {u"p_member_ids"_s, QJsonArray{seed::kAdminId}}});
        QCOMPARE(rpc(u"binh.tran"_s, u"create_calendar_event"_s, meeting)[u"code"_s].toString(), u"ok"_s);
        // One fewer through the skip and one more through this meeting, back at the baseline. The
        // event was created outside the client, so none of its own actions could have triggered
        // the recount.
        QTRY_COMPARE_WITH_TIMEOUT(*shown, before, 10000);
    }

    // The app's own calls: create, list with the creator, skip, restore and cancel, each followed by the
    // queries the action invalidated.
    void clientRoundTrip()
    {
        MemorySessionStore store;
        supabase::SupabaseClient client(supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &store,
                                                                  std::make_shared<supabase::PlainHttpClient>(), false});
        QVERIFY(awaitTask(client.initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(client.auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(&client);
        auto cleanup = qScopeGuard([] { supabase::setSupabaseClient(nullptr); });
        ProviderContainer container;
        // The provider's value once its read is over (kept alive while waiting).
        const auto waitFor = [&](auto provider) {
            auto sub = container.listen(provider, {});
            QDeadlineTimer deadline(10000);
            // Waits in short turns that let the event loop run, as the read could not finish
            // otherwise. After ten seconds it gives up and returns the state as it is, possibly
            // still loading.
            while (container.read(provider)->isLoading() && !deadline.hasExpired())
                QTest::qWait(5);
            return container.read(provider);
        };

        // A bare pointer to an object the container provides, so it must not be used after the
        // container is gone.
        CalendarActions *actions = container.read(calendarActionsProvider).get();
        const QDateTime start = todayAt(3, 9);
        const auto created = awaitTask(actions->createEvent(u"Họp dự án"_s, start, start.addSecs(3600), false, {seed::kBinhId},
                                                            std::nullopt, u"Phòng họp 2"_s,
                                                            EventRecurrence(u"weekly"_s, 1, std::nullopt), u"meeting"_s));
        QVERIFY(created);
        QCOMPARE(created->code, u"ok"_s);
        QVERIFY(created->id);
        const QString id = *created->id;

        const auto events = waitFor(myEventsProvider);
        QVERIFY(events->hasValue());
        // Searched by id because the list holds the seeded events as well.
        const auto mine = std::find_if(events->value().cbegin(), events->value().cend(),
                                       [&](const CalendarEvent &e) { return e.id() == id; });
        QVERIFY(mine != events->value().cend());
        QCOMPARE(mine->start(), start);
        // The creator's profile has to come with the event; a missing one turns into an empty
        // string and fails the comparison.
        QCOMPARE(mine->creator().value_or(MiniProfile()).id().value_or(QString()), seed::kAdminId);
        // Exactly the ids that were sent: the creator is not added to the participants.
        QCOMPARE(mine->memberIds(), QStringList{seed::kBinhId});
        // Newest start first; the cancelled party is not listed.
        for (qsizetype i = 1; i < events->value().size(); ++i)
            QVERIFY(events->value().at(i - 1).startMs() >= events->value().at(i).startMs());
        QVERIFY(std::none_of(events->value().cbegin(), events->value().cend(), [](const CalendarEvent &e) { return !e.isActive(); }));

        // The series is weekly, so its second occurrence is seven days after the first, at the
        // same time.
        const QDateTime second = start.addDays(7);
        QCOMPARE(awaitTask(actions->skipOccurrences(id, {second})).value_or(QString()), u"ok"_s);
        // The event is new, so its list must hold this one skip and nothing else. The next line
        // asks the map of skips by event id for the same answer.
        QCOMPARE(waitFor(eventSkipsForProvider(id))->value(), QList<qint64>{second.toMSecsSinceEpoch()});
        QCOMPARE(waitFor(eventSkipsProvider)->value().value(id), QList<qint64>{second.toMSecsSinceEpoch()});
        QCOMPARE(awaitTask(actions->unskipOccurrences(id, {second})).value_or(QString()), u"ok"_s);
        QVERIFY(waitFor(eventSkipsForProvider(id))->value().isEmpty());

        // Deleting keeps the row and sets its status to cancelled. That is why the detail can
        // still be read below while the list of events no longer has it.
        QCOMPARE(awaitTask(actions->deleteEvent(id)).value_or(QString()), u"ok"_s);
        const auto detail = waitFor(eventDetailProvider(id));
        QVERIFY(detail->hasValue() && detail->value());
        QCOMPARE(detail->value()->status(), u"cancelled"_s);
        // Read again through the provider; the list held in events is the earlier result and still
        // contains the event.
        const auto after = waitFor(myEventsProvider);
        QVERIFY(std::none_of(after->value().cbegin(), after->value().cend(), [&](const CalendarEvent &e) { return e.id() == id; }));

        // A route id that cannot be an id finds nothing, and no error.
        const auto odd = waitFor(eventDetailProvider(u"a,b)"_s));
        QVERIFY(!odd->hasError());
        // The read succeeds and its value is empty, which is how an event that is not found
        // differs from a failed read.
        QVERIFY(odd->hasValue() && !odd->value());
        QCOMPARE(awaitTask(actions->deleteEvent(u"a,b)"_s)).value_or(QString()), u"not_found"_s);
    }
};

// Runs the tests with a QCoreApplication, which gives the network calls and timed waits their
// event loop without needing a display.
QTEST_GUILESS_MAIN(TestCalendarBackend)
#include "tst_calendar_backend.moc"
