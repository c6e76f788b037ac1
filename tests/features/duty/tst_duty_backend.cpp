// Duty rosters against the local backend over loopback: the ten procedures and their codes, the row
// rules of the duty tables tried by outsiders, assignees, report viewers and the manager, and the
// client's reads and writes end to end. Vietnam time in the test and in the backend it starts.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/duty/actions/duty_feature_actions.h"
#include "features/duty/providers/duty_providers.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "realtime_waits.h"
#include "test_env.h"

#include <QJsonArray>
#include <QtTest>

#include <time.h>

namespace tst_duty_backend {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The seed's active roster, managed by an.nguyen. While it is active create_duty_roster answers
// roster_exists, and clientReads expects the client to find this same id.
const QString kRoster = u"d6000000-0000-4000-8000-000000000001"_s;

// The signed-in user as the providers see it: the administrator the client signs in as.
class AdminUser : public CurrentUserSource
{
public:
    // Supplies the id without a sign-in, so the providers know their user through this source
    // while the HTTP session is opened separately in clientReads. Both must name the same person,
    // or the reads would run under one identity and be judged for another.
    QString currentUserId() const override { return seed::kAdminId; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

// Builds a user id by writing n as two decimal digits, padded with a zero, at the end of a fixed
// prefix: user(2) ends in 02 and user(10) in 10. A number above 99 would make the id one character
// too long.
QString user(int n)
{
    return u"a0000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// The local date, so it depends on the time zone that initTestCase sets before any row or test
// asks for it.
QDate today()
{
    return QDate::currentDate();
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday the shift is 1 - 3 = -2 days,
// and on a Sunday 1 - 7 = -6, which gives the Monday before it and not the next day.
QDate thisMonday()
{
    return today().addDays(1 - today().dayOfWeek());
}

// Written as yyyy-MM-dd, the one form used for procedure arguments, query filters and the
// comparisons with card metadata.
QString day(QDate d)
{
    return d.toString(Qt::ISODate);
}

// Arguments that create_duty_roster accepts as they stand, with Bình on Monday and Cường on
// Tuesday. The update rows pass a patch that adds p_roster_id and, where a refusal is wanted,
// spoils one field, so the expected code can come from that field alone.
QJsonObject rosterArgs(const QJsonObject &patch = {})
{
    QJsonObject o{{u"p_title"_s, u"Trực kho"_s},
                  {u"p_assignments"_s, QJsonArray{QJsonObject{{u"weekday"_s, 1}, {u"assignee_id"_s, seed::kBinhId}},
                                                  QJsonObject{{u"weekday"_s, 2}, {u"assignee_id"_s, seed::kCuongId}}}},
                  {u"p_start_date"_s, day(today())},
                  {u"p_notify_time"_s, u"07:30:00"_s},
                  {u"p_description"_s, QJsonValue()},
                  {u"p_location"_s, QJsonValue()}};
    // insert replaces the value of a key that is already there, so a patch can both add
    // p_roster_id and override p_title or p_assignments.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

// One backend process serves the whole class and its data goes back to the seed before each test
// function and each data row. Tests act through rpc or plain calls with a user's token, then look
// at the tables through asService, so what a user is told and what was stored are checked
// separately.
class TestDutyBackend : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase. Tests share the process but not their changes, since init
    // resets the data.
    DevBackendProcess m_backend;

    // No token for an anonymous caller ("").
    QString token(const QString &user) { return user.isEmpty() ? QString() : m_backend.tokenOf(user); }
    // Reads with the service key instead of a user's token. The tests take its answer as the true
    // content of a table when they judge what a user may read or has changed.
    QJsonValue asService(const QString &path) { return m_backend.getAsService(path); }

    // Posts to the procedure's path and hands back the JSON body. The result of the call itself is
    // not looked at: a body that is no object gives an empty code further on, which matches none
    // of the expected codes, so the comparison fails there.
    QJsonValue rpc(const QString &user, const QString &name, const QJsonObject &args)
    {
        QJsonValue answer;
        m_backend.call("POST", u"/rest/v1/rpc/"_s + name, token(user), args, &answer);
        return answer;
    }

    // A log of the seed with the given status, or an empty object.
    QJsonObject seededLog(const QString &status, bool excused = false)
    {
        // The excused filter matters because a confirmed_missed log can be either excused or not,
        // and logCodes needs one of each. Ordering by duty_date makes the pick the same on each
        // run.
        const QJsonArray rows = asService(u"/rest/v1/duty_roster_logs?status=eq."_s + status + u"&excused=eq."_s
                                          + (excused ? u"true"_s : u"false"_s) + u"&order=duty_date"_s)
                                    .toArray();
        // An empty answer becomes an empty object, which logCodes checks for at once, so a seed
        // without such a log fails there and not later as a puzzling code.
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the backend starts, because a child process takes its environment from
        // its parent at that moment. With different zones the two sides could disagree on today's
        // date for part of the day, and the rows built from today() would shift by a day.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Makes the C library take up the new TZ value in this process.
        tzset();
        initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // Qt Test runs this before each data row too. Without it the "cancel" row would leave a
    // cancelled roster behind for the rows after it.
    void init() { QVERIFY(m_backend.resetData()); }

    // Each row names a caller, a procedure, its arguments and the code expected back. Refused
    // calls sit next to the same call made properly, so a row shows which caller or argument makes
    // the difference.
    void rosterCodes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<QString>("code");
        const QJsonObject id{{u"p_roster_id"_s, kRoster}};
        // The range starts tomorrow and counts both ends, so range(n) covers exactly n days: from
        // today + 1 to today + 90 is 90 days and passes, while range(91) is one day more and
        // answers range_too_long.
        const auto range = [](int days) {
            return QJsonObject{{u"p_roster_id"_s, kRoster}, {u"p_from_date"_s, day(today().addDays(1))},
                               {u"p_to_date"_s, day(today().addDays(days))}, {u"p_reason"_s, u"Nghỉ lễ"_s}};
        };
        // The same arguments succeed in cancelThenCreateAndRestore once the active roster is
        // cancelled, so the refusal here comes from the roster that exists and not from the
        // arguments.
        QTest::newRow("create while one is active") << u"an.nguyen"_s << u"create_duty_roster"_s << rosterArgs() << u"roster_exists"_s;
        QTest::newRow("create as member") << u"binh.tran"_s << u"create_duty_roster"_s << rosterArgs() << u"not_admin"_s;
        // The title is a single space, so a title made of blanks counts as missing.
        QTest::newRow("update without title") << u"an.nguyen"_s << u"update_duty_roster"_s
                                              << rosterArgs({{u"p_roster_id"_s, kRoster}, {u"p_title"_s, u" "_s}}) << u"title_required"_s;
        QTest::newRow("update without people") << u"an.nguyen"_s << u"update_duty_roster"_s
                                               << rosterArgs({{u"p_roster_id"_s, kRoster}, {u"p_assignments"_s, QJsonArray()}})
                                               << u"assignments_required"_s;
        // Weekdays are numbered from 1 for Monday, and 7 falls outside the six duty days. The
        // person is a valid one, which leaves the weekday as the reason for bad_arg.
        QTest::newRow("update a Sunday") << u"an.nguyen"_s << u"update_duty_roster"_s
                                         << rosterArgs({{u"p_roster_id"_s, kRoster},
                                                        {u"p_assignments"_s, QJsonArray{QJsonObject{{u"weekday"_s, 7}, {u"assignee_id"_s, seed::kBinhId}}}}})
                                         << u"bad_arg"_s;
        QTest::newRow("update") << u"an.nguyen"_s << u"update_duty_roster"_s << rosterArgs({{u"p_roster_id"_s, kRoster}}) << u"ok"_s;
        // Bình has shifts on this roster, yet being assigned gives no right to change or cancel
        // it.
        QTest::newRow("update as assignee") << u"binh.tran"_s << u"update_duty_roster"_s << rosterArgs({{u"p_roster_id"_s, kRoster}})
                                            << u"not_owner"_s;
        QTest::newRow("cancel as assignee") << u"binh.tran"_s << u"cancel_duty_roster"_s << id << u"not_owner"_s;
        // The id is not even shaped like a UUID, and the caller still gets the ordinary not_found
        // code.
        QTest::newRow("cancel unknown") << u"an.nguyen"_s << u"cancel_duty_roster"_s << QJsonObject{{u"p_roster_id"_s, u"x"_s}} << u"not_found"_s;
        QTest::newRow("cancel") << u"an.nguyen"_s << u"cancel_duty_roster"_s << id << u"ok"_s;
        QTest::newRow("cancel days") << u"an.nguyen"_s << u"manager_cancel_duty_range"_s << range(90) << u"ok"_s;
        QTest::newRow("cancel too many days") << u"an.nguyen"_s << u"manager_cancel_duty_range"_s << range(91) << u"range_too_long"_s;
        // Khánh may read the logs as an active report viewer, as logReadsFollowTheRules shows, so
        // this row and the restore row also prove that reading gives no right to manage shifts.
        QTest::newRow("cancel days as outsider") << u"khanh.dang"_s << u"manager_cancel_duty_range"_s << range(3) << u"not_manager"_s;
        QTest::newRow("restore as outsider") << u"khanh.dang"_s << u"manager_restore_duty_shift"_s
                                             << QJsonObject{{u"p_roster_id"_s, kRoster}, {u"p_duty_date"_s, day(today())}} << u"not_manager"_s;
    }
    void rosterCodes()
    {
        QFETCH(QString, user);
        QFETCH(QString, procedure);
        QFETCH(QJsonObject, args);
        QFETCH(QString, code);
        QCOMPARE(rpc(user, procedure, args).toObject().value(u"code"_s).toString(), code);
    }

    // Follows one roster through its life, where each step needs the one before: the cancel makes
    // room for a new roster, the new roster gets two cancelled days, and one of them is restored.
    void cancelThenCreateAndRestore()
    {
        QCOMPARE(rpc(u"an.nguyen"_s, u"cancel_duty_roster"_s, {{u"p_roster_id"_s, kRoster}}).toObject().value(u"code"_s).toString(), u"ok"_s);
        // A repeated cancel gets its own code, which lets a caller tell it from an unknown roster.
        QCOMPARE(rpc(u"an.nguyen"_s, u"cancel_duty_roster"_s, {{u"p_roster_id"_s, kRoster}}).toObject().value(u"code"_s).toString(),
                 u"already_cancelled"_s);
        const QJsonObject created = rpc(u"an.nguyen"_s, u"create_duty_roster"_s, rosterArgs()).toObject();
        QCOMPARE(created.value(u"code"_s).toString(), u"ok"_s);
        const QString id = created.value(u"roster_id"_s).toString();
        QVERIFY(!id.isEmpty());
        // One row for each of the two weekdays in rosterArgs.
        QCOMPARE(asService(u"/rest/v1/duty_roster_weekday_assignments?roster_id=eq."_s + id).toArray().size(), 2);
        // Next week's Monday and Tuesday are the two days the new roster has people on, and they
        // lie in the future whatever day the test runs.
        const QDate monday = thisMonday().addDays(7);
        QCOMPARE(rpc(u"an.nguyen"_s, u"manager_cancel_duty_range"_s,
                     {{u"p_roster_id"_s, id}, {u"p_from_date"_s, day(monday)}, {u"p_to_date"_s, day(monday.addDays(1))}, {u"p_reason"_s, u"Lễ"_s}})
                     .toObject().value(u"code"_s).toString(),
                 u"ok"_s);
        // Cancelling Monday to Tuesday stores one override per day, both ends included, hence two.
        QCOMPARE(asService(u"/rest/v1/duty_roster_overrides?roster_id=eq."_s + id).toArray().size(), 2);
        QCOMPARE(rpc(u"an.nguyen"_s, u"manager_restore_duty_shift"_s, {{u"p_roster_id"_s, id}, {u"p_duty_date"_s, day(monday)}})
                     .toObject().value(u"code"_s).toString(),
                 u"ok"_s);
        // Restoring Monday deletes its override instead of marking it, so just Tuesday's row is
        // left.
        QCOMPARE(asService(u"/rest/v1/duty_roster_overrides?roster_id=eq."_s + id).toArray().size(), 1);
    }

    // Walks four seeded logs through reporting, reviewing and excusing. The order counts: refused
    // calls come before the accepted one on the same log, because an accepted call changes the log
    // and a later caller would get a different code.
    void logCodes()
    {
        const QJsonObject pending = seededLog(u"pending"_s);
        const QJsonObject reported = seededLog(u"done_reported"_s);
        const QJsonObject missed = seededLog(u"confirmed_missed"_s);
        const QJsonObject excused = seededLog(u"confirmed_missed"_s, true);
        QVERIFY(!pending.isEmpty() && !reported.isEmpty() && !missed.isEmpty() && !excused.isEmpty());
        const auto code = [&](const QString &who, const QString &proc, const QJsonObject &args) {
            return rpc(who, proc, args).toObject().value(u"code"_s).toString();
        };
        // The seed decides who holds the earliest pending log, so the test looks the person up
        // instead of naming one.
        const QString assignee = pending.value(u"assignee_id"_s).toString();
        QCOMPARE(code(u"khanh.dang"_s, u"report_duty_done"_s, {{u"p_log_id"_s, pending.value(u"id"_s)}, {u"p_message_id"_s, QJsonValue()}}),
                 u"not_assignee"_s);
        QString who;
        // Turns the assignee's id into a login name. The list position equals the number given to
        // user(), and the two empty entries fill places 0 and 1: an id ending in 03 is user(3),
        // which picks cuong.le.
        for (int n = 2; n <= 8; ++n)
            if (user(n) == assignee)
                who = QStringList{u""_s, u""_s, u"binh.tran"_s, u"cuong.le"_s, u"dung.pham"_s, u"duc.hoang"_s, u"hoa.huynh"_s,
                                  u"hai.vu"_s, u"lan.vo"_s}.at(n);
        // Fails when the log belongs to someone outside users 2 to 8, before an empty name could
        // be used as an anonymous caller.
        QVERIFY(!who.isEmpty());
        QCOMPARE(code(who, u"report_duty_done"_s, {{u"p_log_id"_s, pending.value(u"id"_s)}, {u"p_message_id"_s, QJsonValue()}}), u"ok"_s);
        // One review serves an assignee, the manager and the manager again. Null message and note
        // are allowed, as the accepted call shows.
        const QJsonObject review{{u"p_log_id"_s, reported.value(u"id"_s)}, {u"p_done"_s, false}, {u"p_message_id"_s, QJsonValue()},
                                 {u"p_note"_s, QJsonValue()}};
        QCOMPARE(code(u"binh.tran"_s, u"review_duty_roster"_s, review), u"not_manager"_s);
        QJsonObject longNote = review; // a note is a few paragraphs at most
        // 4001 characters are refused with bad_arg, and the log stays open to review, since the
        // next call with the short form still gets ok.
        longNote.insert(u"p_note"_s, QString(4001, u'n'));
        QCOMPARE(code(u"an.nguyen"_s, u"review_duty_roster"_s, longNote), u"bad_arg"_s);
        QCOMPARE(code(u"an.nguyen"_s, u"review_duty_roster"_s, review), u"ok"_s);
        QCOMPARE(code(u"an.nguyen"_s, u"review_duty_roster"_s, review), u"already_reviewed"_s);
        // This log was reported done above and was never confirmed missed, so there is nothing to
        // excuse.
        QCOMPARE(code(u"an.nguyen"_s, u"excuse_duty_roster_missed"_s, {{u"p_log_id"_s, pending.value(u"id"_s)}, {u"p_reason"_s, u"x"_s}}),
                 u"not_missed"_s);
        QCOMPARE(code(u"an.nguyen"_s, u"excuse_duty_roster_missed"_s, {{u"p_log_id"_s, excused.value(u"id"_s)}, {u"p_reason"_s, u"x"_s}}),
                 u"already_excused"_s);
        // Tried before the manager's own call, while the log is still unexcused, so the refusal
        // can only concern the caller. Khánh can read this log but may not excuse it.
        QCOMPARE(code(u"khanh.dang"_s, u"excuse_duty_roster_missed"_s, {{u"p_log_id"_s, missed.value(u"id"_s)}, {u"p_reason"_s, u"x"_s}}),
                 u"not_manager"_s);
        QCOMPARE(code(u"an.nguyen"_s, u"excuse_duty_roster_missed"_s, {{u"p_log_id"_s, missed.value(u"id"_s)}, {u"p_reason"_s, u"Ốm"_s}}),
                 u"ok"_s);
    }

    // Swaps between two weekdays of next week (Monday Bình, Tuesday Cường).
    void swapCodes()
    {
        // Next week keeps both shifts in the future on any day the test runs, so in_past comes up
        // just where a row moves the dates back.
        const QDate monday = thisMonday().addDays(7);
        // The caller offers the shift on from and wants the one that to holds on toDate.
        const auto ask = [&](const QString &who, QDate from, const QString &to, QDate toDate) {
            return rpc(who, u"request_duty_swap"_s,
                       {{u"p_roster_id"_s, kRoster}, {u"p_from_date"_s, day(from)}, {u"p_to_user"_s, to}, {u"p_to_date"_s, day(toDate)}})
                .toObject();
        };
        QCOMPARE(ask(u"binh.tran"_s, monday, seed::kBinhId, monday.addDays(1)).value(u"code"_s).toString(), u"same_user"_s);
        // Monday + 8 days is the Tuesday of the week after. Cường holds that shift as well, so the
        // week is what is wrong.
        QCOMPARE(ask(u"binh.tran"_s, monday, seed::kCuongId, monday.addDays(8)).value(u"code"_s).toString(), u"not_same_week"_s);
        // Going 14 and 13 days back from next Monday gives Monday and Tuesday of last week, which
        // are over even when today is a Monday.
        QCOMPARE(ask(u"binh.tran"_s, monday.addDays(-14), seed::kCuongId, monday.addDays(-13)).value(u"code"_s).toString(), u"in_past"_s);
        // Bình offers Tuesday, which is Cường's day. The next call has the opposite mistake:
        // Bình's own Monday is right, but Dung does not hold the Tuesday asked for.
        QCOMPARE(ask(u"binh.tran"_s, monday.addDays(1), seed::kCuongId, monday).value(u"code"_s).toString(), u"not_your_shift"_s);
        QCOMPARE(ask(u"binh.tran"_s, monday, seed::kDungId, monday.addDays(1)).value(u"code"_s).toString(), u"not_their_shift"_s);
        const QJsonObject asked = ask(u"binh.tran"_s, monday, seed::kCuongId, monday.addDays(1));
        QCOMPARE(asked.value(u"code"_s).toString(), u"ok"_s);
        const QJsonValue swapId = asked.value(u"swap_id"_s);
        // Makes sure there is an id to answer with, since a missing one would be sent on to
        // respond_duty_swap as no value.
        QVERIFY(swapId.isString());
        const auto answer = [&](const QString &who, bool accept) {
            return rpc(who, u"respond_duty_swap"_s, {{u"p_swap_id"_s, swapId}, {u"p_accept"_s, accept}}).toObject().value(u"code"_s).toString();
        };
        // A refused answer must leave the swap undecided, which Cường's accepted answer right
        // after it confirms.
        QCOMPARE(answer(u"dung.pham"_s, true), u"not_recipient"_s);
        QCOMPARE(answer(u"cuong.le"_s, true), u"ok"_s);
        QCOMPARE(answer(u"cuong.le"_s, true), u"already_decided"_s);
        // The accepted swap shows up as an override that puts Cường on Bình's Monday. The weekday
        // assignments themselves are not what is checked here.
        const QJsonArray overrides = asService(u"/rest/v1/duty_roster_overrides?roster_id=eq."_s + kRoster + u"&duty_date=eq."_s + day(monday)).toArray();
        QCOMPARE(overrides.first().toObject().value(u"assignee_id"_s).toString(), seed::kCuongId);
    }

    // The swap loop through the chat: Bình asks Cường for next Tuesday. Cường finds the card in his direct
    // chat with Bình, which nobody else reads; an outsider can neither answer nor read the swap. Cường's
    // answer on the card moves the swap and the card, and Bình gets the result card in the same chat; the
    // roster changes only after an acceptance.
    void swapCardLoop_data()
    {
        // Both answers run through the same steps. They differ in the status on the swap and its
        // cards, and in whether an override appears.
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("declined") << false;
    }
    void swapCardLoop()
    {
        QFETCH(bool, accept);
        const QDate monday = thisMonday().addDays(7);
        const QJsonObject asked = rpc(u"binh.tran"_s, u"request_duty_swap"_s,
                                      {{u"p_roster_id"_s, kRoster}, {u"p_from_date"_s, day(monday)}, {u"p_to_user"_s, seed::kCuongId},
                                       {u"p_to_date"_s, day(monday.addDays(1))}})
                                      .toObject();
        QCOMPARE(asked[u"code"_s].toString(), u"ok"_s);
        const QString swapId = asked[u"swap_id"_s].toString();
        // Finds cards by swap id and kind among all messages, because the test does not know
        // beforehand which chat they land in. A message without such metadata reads as an empty
        // kind and is passed over.
        const auto cardsOf = [&](const QString &kind) {
            QJsonArray found;
            for (const QJsonValue &m : asService(u"/rest/v1/messages?select=id,group_id,sender_id,metadata&order=created_at"_s).toArray())
                if (m[u"metadata"_s][u"swap_id"_s].toString() == swapId && m[u"metadata"_s][u"kind"_s].toString() == kind)
                    found.append(m);
            return found;
        };
        // Answers which of the three can read the path. Dung is in the list as the one who must
        // not turn up, and the results are compared in the order given here.
        const auto readers = [&](const QString &path) {
            return m_backend.readersOf(path, {u"binh.tran"_s, u"cuong.le"_s, u"dung.pham"_s});
        };
        // Exactly one card: a request must not post a second copy.
        const QJsonArray cards = cardsOf(u"duty_swap_request"_s);
        QCOMPARE(cards.size(), 1);
        const QString cardId = cards[0][u"id"_s].toString();
        const QString chat = cards[0][u"group_id"_s].toString();
        // Fetches the group that holds the card, to show it is a direct chat and not a group where
        // others would see the request.
        QCOMPARE(asService(u"/rest/v1/groups?id=eq."_s + chat)[0][u"type"_s].toString(), u"dm"_s);
        QCOMPARE(cards[0][u"sender_id"_s].toString(), seed::kBinhId);
        const QJsonObject meta = cards[0][u"metadata"_s].toObject();
        QCOMPARE(meta[u"to_user_id"_s].toString(), seed::kCuongId);
        QCOMPARE(meta[u"from_date"_s].toString(), day(monday));
        QCOMPARE(meta[u"to_date"_s].toString(), day(monday.addDays(1)));
        QCOMPARE(meta[u"roster_title"_s].toString(), u"Trực nhật văn phòng"_s);
        QCOMPARE(meta[u"roster_id"_s].toString(), kRoster);
        // The card carries the name itself, and comparing it with the stored profile avoids
        // repeating the seed's text here.
        QCOMPARE(meta[u"from_user_name"_s], asService(u"/rest/v1/profiles?id=eq."_s + seed::kBinhId)[0][u"display_name"_s]);
        QCOMPARE(meta[u"status"_s].toString(), u"pending"_s);
        QCOMPARE(readers(u"/rest/v1/messages?id=eq."_s + cardId), (QStringList{u"binh.tran"_s, u"cuong.le"_s}));
        QCOMPARE(readers(u"/rest/v1/duty_swap_requests?id=eq."_s + swapId), (QStringList{u"binh.tran"_s, u"cuong.le"_s}));

        const auto answer = [&](const QString &who) {
            return rpc(who, u"respond_duty_swap"_s, {{u"p_swap_id"_s, swapId}, {u"p_accept"_s, accept}})[u"code"_s].toString();
        };
        QCOMPARE(answer(u"dung.pham"_s), u"not_recipient"_s);
        // The one who asked cannot settle his own request, though he can read it.
        QCOMPARE(answer(u"binh.tran"_s), u"not_recipient"_s);
        // Neither refused answer may post a result.
        QVERIFY(cardsOf(u"duty_swap_result"_s).isEmpty());
        QCOMPARE(answer(u"cuong.le"_s), u"ok"_s);
        const QString decided = accept ? u"accepted"_s : u"declined"_s;
        QCOMPARE(asService(u"/rest/v1/duty_swap_requests?id=eq."_s + swapId)[0][u"status"_s].toString(), decided);
        // The request card is looked up by the same message id, so this proves the existing card
        // was updated and not replaced.
        QCOMPARE(asService(u"/rest/v1/messages?id=eq."_s + cardId)[0][u"metadata"_s][u"status"_s].toString(), decided);
        // The result is a second message in the same chat, sent by Cường because the answer is
        // his.
        const QJsonArray results = cardsOf(u"duty_swap_result"_s);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0][u"group_id"_s].toString(), chat);
        QCOMPARE(results[0][u"sender_id"_s].toString(), seed::kCuongId);
        QCOMPARE(results[0][u"metadata"_s][u"status"_s].toString(), decided);
        QCOMPARE(results[0][u"metadata"_s][u"from_date"_s].toString(), day(monday));
        QCOMPARE(results[0][u"metadata"_s][u"to_date"_s].toString(), day(monday.addDays(1)));
        const QJsonArray overrides = asService(u"/rest/v1/duty_roster_overrides?roster_id=eq."_s + kRoster + u"&duty_date=eq."_s + day(monday)).toArray();
        // A decline must leave Monday without an override. The zero also shows that none of the
        // seed's own overrides falls on that day, so the one after an acceptance comes from the
        // swap.
        QCOMPARE(overrides.size(), accept ? 1 : 0);
        // A second answer is refused and must not add another result card, which the last count
        // checks.
        QCOMPARE(answer(u"cuong.le"_s), u"already_decided"_s);
        QCOMPARE(cardsOf(u"duty_swap_result"_s).size(), 1);
    }

    // What each person reads of the logs: the manager, an administrator and active report viewers all
    // of them; an assignee their own; a former viewer and an outsider nothing.
    void logReadsFollowTheRules_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expect"); // "all", "own", "none"
        QTest::newRow("manager") << u"an.nguyen"_s << u"all"_s;
        QTest::newRow("active viewer") << u"khanh.dang"_s << u"all"_s;
        QTest::newRow("former viewer") << u"mai.bui"_s << u"none"_s;
        QTest::newRow("assignee") << u"binh.tran"_s << u"own"_s;
        QTest::newRow("outsider") << u"nam.do"_s << u"none"_s;
        // The empty user makes token() return an empty string, so the request goes out without a
        // signed-in user.
        QTest::newRow("anonymous") << QString() << u"none"_s;
    }
    void logReadsFollowTheRules()
    {
        QFETCH(QString, user);
        QFETCH(QString, expect);
        // The expected numbers come from service reads at run time, so the test holds when the
        // seed gets more logs.
        const int all = int(asService(u"/rest/v1/duty_roster_logs?select=id"_s).toArray().size());
        const int own = int(asService(u"/rest/v1/duty_roster_logs?select=id&assignee_id=eq."_s + seed::kBinhId).toArray().size());
        // With an empty table "all", "own" and "none" would each mean zero and the rows would
        // prove nothing.
        QVERIFY(all > 30 && own > 0);
        QJsonValue answer;
        m_backend.call("GET", u"/rest/v1/duty_roster_logs?select=id"_s, token(user), QJsonValue::Undefined, &answer);
        const int seen = int(answer.toArray().size());
        // An error body is not an array and counts as zero, so a refusal and an empty list both
        // satisfy "none".
        QCOMPARE(seen, expect == u"all"_s ? all : expect == u"own"_s ? own : 0);
    }

    // Plain table writes that would get round the procedures. Even the manager's own edit is among
    // them, so roster changes have to go through update_duty_roster and its checks.
    void directWritesAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        // The filter matches Bình's own logs, rows he may read, so the row separates the right to
        // read from the right to write.
        QTest::newRow("assignee confirms own log") << u"binh.tran"_s << QByteArray("PATCH")
                                                   << u"/rest/v1/duty_roster_logs?assignee_id=eq."_s + seed::kBinhId
                                                   << QJsonObject{{u"status"_s, u"confirmed_done"_s}};
        QTest::newRow("manager edits a roster") << u"an.nguyen"_s << QByteArray("PATCH") << u"/rest/v1/duty_rosters?id=eq."_s + kRoster
                                                << QJsonObject{{u"title"_s, u"Đổi"_s}};
        QTest::newRow("member takes a weekday") << u"dung.pham"_s << QByteArray("PATCH")
                                                << u"/rest/v1/duty_roster_weekday_assignments?roster_id=eq."_s + kRoster
                                                << QJsonObject{{u"assignee_id"_s, seed::kDungId}};
        QTest::newRow("member overrides a day") << u"dung.pham"_s << QByteArray("POST") << u"/rest/v1/duty_roster_overrides"_s
                                                << QJsonObject{{u"roster_id"_s, kRoster}, {u"duty_date"_s, day(today().addDays(30))},
                                                               {u"assignee_id"_s, seed::kDungId}};
        QTest::newRow("member becomes a viewer") << u"dung.pham"_s << QByteArray("POST") << u"/rest/v1/duty_report_viewers"_s
                                                 << QJsonObject{{u"user_id"_s, seed::kDungId}};
        // Mai's viewer row still exists but is inactive, so she tries to switch it back on instead
        // of adding a new one.
        QTest::newRow("former viewer comes back") << u"mai.bui"_s << QByteArray("PATCH")
                                                  << u"/rest/v1/duty_report_viewers?user_id=eq."_s + user(10)
                                                  << QJsonObject{{u"active"_s, true}};
        // No filter at all, so a delete that got through would aim at the whole table. The empty
        // object stands for a request without a body.
        QTest::newRow("member deletes a swap") << u"binh.tran"_s << QByteArray("DELETE") << u"/rest/v1/duty_swap_requests"_s << QJsonObject();
    }
    void directWritesAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // All six tables are compared, not just the one written to, so a side effect in another
        // duty table is caught too.
        const QStringList tables{u"duty_rosters"_s, u"duty_roster_weekday_assignments"_s, u"duty_roster_overrides"_s,
                                 u"duty_roster_logs"_s, u"duty_report_viewers"_s, u"duty_swap_requests"_s};
        QList<QJsonValue> before;
        // A fixed order by id, since the two reads are compared as whole JSON values and rows in
        // another order would look like a change.
        for (const QString &t : tables)
            before << asService(u"/rest/v1/"_s + t + u"?order=id"_s);
        // The answer is left aside on purpose: a write may be refused with an error or may simply
        // match no rows, and what counts is that the tables stay as they were.
        m_backend.call(method, path, token(user), body.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(body));
        for (qsizetype i = 0; i < tables.size(); ++i)
            QCOMPARE(asService(u"/rest/v1/"_s + tables.at(i) + u"?order=id"_s), before.at(i));
    }

    // The app's own reads as an.nguyen, the manager: the active roster with its six weekdays, the
    // overrides (a cancelled and a swapped day), the logs of the last three weeks in date order, their
    // days, and her report access.
    void clientReads()
    {
        setCurrentUserSource([](Ref &) { return std::make_shared<AdminUser>(); });
        // Declared before the client, which keeps a pointer to it, so the store is destroyed after
        // the client.
        MemorySessionStore store;
        supabase::SupabaseClient client(supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &store,
                                                                  std::make_shared<supabase::PlainHttpClient>(), false});
        // An initialize that gives no result is turned into an error here, so it fails this check
        // instead of being read as a value.
        QVERIFY(awaitTask(client.initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(client.auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(&client);
        // Clears the global pointer on each way out, including a failed QVERIFY, which returns at
        // once. Being declared between client and container, it runs after the container is gone
        // and before the client is destroyed.
        auto cleanup = qScopeGuard([] { supabase::setSupabaseClient(nullptr); });
        ProviderContainer container;
        // Listens while it polls, so the provider stays in use until its value arrives, and qWait
        // lets network events run in between. After ten seconds it returns whatever is there,
        // perhaps still loading, and the caller's checks decide.
        const auto waitFor = [&](auto provider) {
            auto sub = container.listen(provider, {});
            QDeadlineTimer deadline(10000);
            while (container.read(provider)->isLoading() && !deadline.hasExpired())
                QTest::qWait(5);
            return container.read(provider);
        };
        const auto active = waitFor(activeDutyRosterProvider);
        QVERIFY2(active->hasValue(), active->error() ? qPrintable(active->error()->toString()) : "");
        QVERIFY(active->value().has_value());
        QCOMPARE(active->value()->id(), kRoster);
        // The client shows hour and minute without seconds.
        QCOMPARE(active->value()->notifyTime(), u"07:30"_s);
        QCOMPARE(active->value()->weekdayAssignees().size(), 6);
        QCOMPARE(active->value()->creator()->id().value_or(QString()), seed::kAdminId);
        const auto overrides = waitFor(dutyRosterOverridesProvider(kRoster));
        QCOMPARE(overrides->value().size(), 2);
        // From today - 20 to today is 21 dates, and any 21 dates in a row hold three Sundays,
        // which leaves 18 from Monday to Saturday. The lower bound of 15 below allows for a few
        // days without a log.
        const QDateTime from(today().addDays(-20), QTime(0, 0));
        const QDateTime to(today(), QTime(0, 0));
        const auto logs = waitFor(dutyRosterLogsInRangeProvider(DutyLogRange{from, kRoster, to}));
        QVERIFY2(logs->hasValue(), logs->error() ? qPrintable(logs->error()->toString()) : "");
        QVERIFY(logs->value().size() >= 15);
        QVERIFY(logs->value().first().dutyDate() <= logs->value().last().dutyDate());
        QVERIFY(logs->value().first().assignee().has_value());
        const auto days = waitFor(dutyRosterLoggedDatesProvider(DutyLogRange{from, kRoster, to}));
        // As many dates as logs in the same range: each log gives one entry in the day list.
        QCOMPARE(days->value().size(), logs->value().size());
        const auto access = waitFor(myDutyReportAccessProvider(kRoster));
        QVERIFY(access->value());

        // The open roster follows a swap that Bình and Cường settle between themselves: the changed days
        // read again without any action here.
        auto keep = container.listen(dutyRosterOverridesProvider(kRoster), {});
        // The swap has to wait until the channel is joined. A change made earlier could pass
        // before the client is listening, and the overrides would then not be read again.
        QVERIFY(channelJoined(client, u"duty-overrides-"_s + kRoster));
        const QDate monday = thisMonday().addDays(7);
        // These calls use Bình's and Cường's own tokens, outside the signed-in client, so the
        // client can learn of the swap just through the backend's notice.
        const QJsonObject asked = rpc(u"binh.tran"_s, u"request_duty_swap"_s,
                                      {{u"p_roster_id"_s, kRoster}, {u"p_from_date"_s, day(monday)},
                                       {u"p_to_user"_s, seed::kCuongId}, {u"p_to_date"_s, day(monday.addDays(1))}})
                                      .toObject();
        QCOMPARE(rpc(u"cuong.le"_s, u"respond_duty_swap"_s, {{u"p_swap_id"_s, asked.value(u"swap_id"_s)}, {u"p_accept"_s, true}})
                     .toObject().value(u"code"_s).toString(),
                 u"ok"_s);
        // The seed gave two overrides above, so a count over two means the provider has taken in
        // the swap. hasValue is tested first because the provider may be loading again when it is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(container.read(dutyRosterOverridesProvider(kRoster))->hasValue()
                                     && container.read(dutyRosterOverridesProvider(kRoster))->value().size() > 2,
                                 10000);
    }
};

} // namespace tst_duty_backend

// Needs an event loop for the network and timers but no window system, so it runs without a GUI
// application.
QTEST_GUILESS_MAIN(tst_duty_backend::TestDutyBackend)
#include "tst_duty_backend.moc"
