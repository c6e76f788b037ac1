// The duty roster writes, the report access right and the calendar's day mark against a loopback server
// that answers what each case needs: how answers become codes and ids, what goes on the wire, which
// reads run again afterwards, and which person each day shows to whom.
#include "await_task.h"
#include "canned_http_server.h"
#include "features/duty/actions/duty_feature_actions.h"
#include "features/duty/providers/duty_providers.h"
#include "providers/current_user.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <time.h>

namespace tst_duty_actions {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Id of the signed-in user; an empty one means signed out. FakeUser reads it on each call, so a
// test sets it before building its container.
QString g_userId;

// Gives an id but no profile. The role that the access tests vary therefore comes from the
// server's profiles answer, through m_role.
class FakeUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return g_userId; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

// Midnight of a day in the process's time zone. initTestCase() fixes that zone, so the dates do
// not hang on the machine's settings.
QDateTime local(int y, int mo, int d)
{
    return QDateTime(QDate(y, mo, d), QTime(0, 0), Qt::LocalTime);
}

// Counts how often three roster providers report to their listeners, which shows whether a write
// made them read again. The callbacks capture this object, so it must not be moved or copied once
// listen() has run.
struct Rebuilds
{
    int active = 0;
    int detail = 0;
    int overrides = 0;
    // Held as long as the counting should go on. In writes() this object is declared after the
    // container and so is destroyed before it.
    std::vector<ProviderSubscription> subs;

    void listen(ProviderContainer &c, const QString &rosterId)
    {
        subs.push_back(c.listen<AsyncValue<std::optional<DutyRoster>>>(activeDutyRosterProvider, [this](const auto &) { ++active; }));
        subs.push_back(c.listen<AsyncValue<std::optional<DutyRoster>>>(dutyRosterDetailProvider(rosterId),
                                                                        [this](const auto &) { ++detail; }));
        subs.push_back(c.listen<AsyncValue<DutyOverrides>>(dutyRosterOverridesProvider(rosterId), [this](const auto &) { ++overrides; }));
    }
    // Called after the first loads have settled, so that later counts stem from the write alone.
    void reset() { active = detail = overrides = 0; }
};

QJsonObject profile(const QString &id, const QString &name)
{
    return QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"role"_s, u"member"_s}, {u"status"_s, u"active"_s}};
}

} // namespace

class TestDutyActions : public QObject
{
    Q_OBJECT

private:
    CannedHttpServer m_server;
    // Body and status for each rpc call, whatever its name. Plain reads do not use them and get
    // their answer from answerRead().
    QByteArray m_answer;
    int m_status = 200;
    QString m_role = u"member"_s;
    bool m_viewer = false;
    // Owns the client, while the global setter is given a bare pointer to it. The two must
    // therefore be ended in the order used by cleanupTestCase().
    std::unique_ptr<supabase::SupabaseClient> m_client;

    // Filters the recorded requests by the start of the rpc path. The server is shared by all the
    // tests, so earlier calls may be in the list too, and callers take the last one.
    QList<CannedHttpServer::Request> rpcRequests(const QByteArray &name) const
    {
        QList<CannedHttpServer::Request> out;
        for (const auto &r : m_server.requests())
            if (r.target.startsWith(QByteArray(QByteArray("/rest/v1/rpc/") + name)))
                out << r;
        return out;
    }

    // Lets the event loop run for a short time so that reads over loopback can finish. A fixed
    // wait is needed because some cases check that no read follows.
    void settle() { QTest::qWait(80); }

    // Plays the database for plain reads and picks the answer by the start of the target. Most
    // filters in the query are ignored; the log read is the one that looks at its date.
    std::optional<CannedHttpServer::Reply> answerRead(const QByteArray &target)
    {
        if (target.startsWith("/rest/v1/duty_rosters")) {
            QJsonArray assignments;
            // Weekdays 1 to 6 go to A, B, C, D, F and G, and Sunday has nobody. E is left out on
            // purpose of the list, so a mark that shows E can come from an override alone.
            const QStringList people{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"F"_s, u"G"_s};
            for (int w = 1; w <= 6; ++w)
                assignments.append(QJsonObject{{u"weekday"_s, w}, {u"assignee_id"_s, people.at(w - 1)}});
            const QJsonObject roster{{u"id"_s, u"d1"_s}, {u"created_by"_s, u"M"_s}, {u"start_date"_s, u"2026-03-02"_s},
                                     {u"notify_time"_s, u"07:30:00"_s}, {u"status"_s, u"active"_s},
                                     {u"weekday_assignments"_s, assignments}};
            return CannedHttpServer::json(200, QJsonDocument(roster).toJson(QJsonDocument::Compact));
        }
        if (target.startsWith("/rest/v1/duty_roster_overrides")) {
            // 4 March appears twice, first with X and then with null; the later row wins and makes
            // the day cancelled. The last row has no readable date and must be skipped without
            // spoiling the rest.
            const QJsonArray rows{QJsonObject{{u"duty_date"_s, u"2026-03-04"_s}, {u"assignee_id"_s, u"X"_s}},
                                  QJsonObject{{u"duty_date"_s, u"2026-03-04"_s}, {u"assignee_id"_s, QJsonValue()}},
                                  QJsonObject{{u"duty_date"_s, u"2026-03-05"_s}, {u"assignee_id"_s, u"E"_s}},
                                  QJsonObject{{u"duty_date"_s, u"hôm qua"_s}, {u"assignee_id"_s, u"Z"_s}}};
            return CannedHttpServer::json(200, QJsonDocument(rows).toJson(QJsonDocument::Compact));
        }
        if (target.startsWith("/rest/v1/duty_roster_logs")) {
            QJsonArray rows;
            // The log is returned when the query's lower bound is 3 March. A mark for another day
            // gets an empty list and so has no log status.
            if (target.contains("gte.2026-03-03"))
                rows.append(QJsonObject{{u"id"_s, u"l1"_s}, {u"roster_id"_s, u"d1"_s}, {u"duty_date"_s, u"2026-03-03"_s},
                                        {u"assignee_id"_s, u"B"_s}, {u"status"_s, u"confirmed_done"_s}});
            return CannedHttpServer::json(200, QJsonDocument(rows).toJson(QJsonDocument::Compact));
        }
        // Must be tested before the general profiles case below, whose prefix also matches this
        // target and would answer with a list of people.
        if (target.startsWith("/rest/v1/profiles?select=role"))
            return CannedHttpServer::json(200, QJsonDocument(QJsonObject{{u"role"_s, m_role}}).toJson(QJsonDocument::Compact));
        if (target.startsWith("/rest/v1/profiles")) {
            const QJsonArray rows{profile(u"A"_s, u"An"_s), profile(u"B"_s, u"Bình"_s), profile(u"C"_s, u"Cường"_s)};
            return CannedHttpServer::json(200, QJsonDocument(rows).toJson(QJsonDocument::Compact));
        }
        // Answers with a row or with JSON null, the form of a read that expects at most one row.
        if (target.startsWith("/rest/v1/duty_report_viewers"))
            return CannedHttpServer::json(200, m_viewer ? R"({"user_id":"V"})"_ba : "null"_ba);
        return CannedHttpServer::json(200, "[]");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // tzset() makes the C library take up the new zone. Both come first, before any local date
        // is built.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        setCurrentUserSource([](Ref &) { return std::make_shared<FakeUser>(); });
        QVERIFY(m_server.listen());
        m_server.setKeepAlive(true);
        // Splits the traffic in two: writes go through rpc and get the canned answer of the case,
        // everything else is treated as a read.
        m_server.setHandler([this](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/rest/v1/rpc/"))
                return CannedHttpServer::json(m_status, m_answer);
            return answerRead(r.target);
        });
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_server.baseUrl(), u"anon"_s, nullptr, std::make_shared<supabase::PlainHttpClient>(), false});
        supabase::setSupabaseClient(m_client.get());
    }
    void cleanupTestCase()
    {
        // The global pointer is cleared before the client is destroyed, so it does not point at a
        // dead object in between.
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
    }
    // Puts back the user, role, viewer flag and status. The rpc body is not among them, so a test
    // that makes an rpc call must set m_answer itself.
    void init()
    {
        g_userId = u"A"_s;
        m_role = u"member"_s;
        m_viewer = false;
        m_status = 200;
    }

    // Checks the parameters without a server: their names and order, the date without a time, and
    // the notify time widened from "07:30" to "07:30:00".
    void rosterWireForm()
    {
        // The weekdays are given as 3, 1, 2 on purpose, to show that the list is sorted before it
        // is sent.
        DutyRosterWrite w{u"Trực"_s, std::nullopt, u"Sảnh"_s, local(2026, 3, 2), u"07:30"_s, {{3, u"C"_s}, {1, u"A"_s}, {2, u"B"_s}}};
        const auto params = dutyRosterWriteParams(w);
        QStringList names;
        for (const auto &p : params)
            names << p.first;
        QCOMPARE(names, (QStringList{u"p_title"_s, u"p_assignments"_s, u"p_start_date"_s, u"p_notify_time"_s,
                                     u"p_description"_s, u"p_location"_s}));
        QCOMPARE(params.at(2).second.toString(), u"2026-03-02"_s);
        QCOMPARE(params.at(3).second.toString(), u"07:30:00"_s);
        // A missing description is still in the list, with a null value, instead of being left
        // out.
        QVERIFY(params.at(4).second.isNull());
        const QJsonArray assignments = params.at(1).second.toArray();
        QCOMPARE(assignments.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(assignments.at(i).toObject().value(u"weekday"_s).toInt(), i + 1);
        // After sorting, C is still tied to weekday 3: the pairs move as a whole.
        QCOMPARE(assignments.at(2).toObject().value(u"assignee_id"_s).toString(), u"C"_s);
    }

    // Each row gives an action, the server's answer, the code and id the caller should get, and
    // which reads run again. rosterRead covers both the roster's detail and its overrides.
    void writes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("activeRead");
        QTest::addColumn<bool>("rosterRead");
        QTest::newRow("create with id") << u"create"_s << 200 << R"({"code":"ok","roster_id":"d1"})"_ba << u"ok"_s << u"d1"_s << true << true;
        // Without an id there is no telling which roster's detail to refresh, so just the active
        // roster is read again.
        QTest::newRow("create without id") << u"create"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << true << false;
        // A number is not accepted as an id and counts as missing, which gives the same reads as
        // the row above.
        QTest::newRow("create, numeric id") << u"create"_s << 200 << R"({"code":"ok","roster_id":4})"_ba << u"ok"_s << QString() << true << false;
        // A refusal still hands the id to the caller. Nothing was written, so nothing is read
        // again.
        QTest::newRow("create refused, id kept") << u"create"_s << 200 << R"({"code":"roster_exists","roster_id":"d1"})"_ba
                                                 << u"roster_exists"_s << u"d1"_s << false << false;
        // An answer without a text code becomes "error", and so does the list in the next row,
        // even though the HTTP status is 200.
        QTest::newRow("create, numeric code") << u"create"_s << 200 << R"({"code":3})"_ba << u"error"_s << QString() << false << false;
        QTest::newRow("create, list") << u"create"_s << 200 << R"([{"code":"ok"}])"_ba << u"error"_s << QString() << false << false;
        // The answer holds no id, but the caller passed d1 in, so that roster's detail and
        // overrides can be refreshed.
        QTest::newRow("update") << u"update"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << true << true;
        QTest::newRow("cancel") << u"cancel"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << true << true;
        QTest::newRow("restore") << u"restore"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << true << true;
        QTest::newRow("cancel range") << u"cancelRange"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << true << true;
        // Codes other than ok reach the caller unchanged and cause no reads.
        QTest::newRow("cancel range too long") << u"cancelRange"_s << 200 << R"({"code":"range_too_long"})"_ba
                                               << u"range_too_long"_s << QString() << false << false;
        QTest::newRow("review") << u"review"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << false << false;
        // The swap's id comes back in the same field that holds the roster id after a create.
        QTest::newRow("swap request") << u"requestSwap"_s << 200 << R"({"code":"ok","swap_id":"s1"})"_ba << u"ok"_s << u"s1"_s << false << false;
        // A server failure arrives as the code "error", not as an exception the caller has to
        // catch.
        QTest::newRow("swap request fails") << u"requestSwap"_s << 500 << R"({"message":"boom"})"_ba << u"error"_s << QString() << false << false;
        // Accepting can change who is on duty, so the active roster is read again. The call knows
        // the swap id but no roster id, and the detail of d1 is left alone.
        QTest::newRow("swap answer") << u"respondSwap"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << true << false;
        QTest::newRow("swap answer fails") << u"respondSwap"_s << 500 << R"({"message":"boom"})"_ba << u"error"_s << QString() << false << false;
        QTest::newRow("excuse") << u"excuse"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << false << false;
        // await_confirm is passed on as it came, so the caller can tell it from a plain ok.
        QTest::newRow("report done") << u"reportDone"_s << 200 << R"({"code":"await_confirm"})"_ba << u"await_confirm"_s << QString() << false << false;
        QTest::newRow("report done ok") << u"reportDone"_s << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << false << false;
    }
    void writes()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, code);
        QFETCH(QString, id);
        QFETCH(bool, activeRead);
        QFETCH(bool, rosterRead);
        m_status = status;
        m_answer = answer;
        ProviderContainer container;
        Rebuilds seen;
        // Listening before the write keeps the three providers in use; the first loads are then
        // waited out and their counts dropped.
        seen.listen(container, u"d1"_s);
        settle();
        seen.reset();
        DutyFeatureActions *a = container.read(dutyRosterActionsProvider).get();
        const DutyRosterWrite w{u"Trực"_s, std::nullopt, std::nullopt, local(2026, 3, 2), u"08:00"_s, {{1, u"A"_s}}};
        const QDateTime day = local(2026, 3, 4);
        // Two of the actions return a code with an id, the others a code alone. For those the id
        // stays unset and compares as the empty string below.
        DutyCodeAndId got;
        if (action == u"create"_s)
            got = *awaitTask(a->createRoster(w));
        else if (action == u"update"_s)
            got.code = *awaitTask(a->updateRoster(u"d1"_s, w));
        else if (action == u"cancel"_s)
            got.code = *awaitTask(a->cancelRoster(u"d1"_s));
        else if (action == u"restore"_s)
            got.code = *awaitTask(a->managerRestoreShift(u"d1"_s, day));
        else if (action == u"cancelRange"_s)
            got.code = *awaitTask(a->managerCancelRange(u"d1"_s, day, day.addDays(2), u"Nghỉ lễ"_s));
        else if (action == u"review"_s)
            got.code = *awaitTask(a->reviewCompletion(u"l1"_s, true, std::optional<QString>()));
        else if (action == u"requestSwap"_s)
            got = *awaitTask(a->requestSwap(u"d1"_s, day, u"B"_s, day.addDays(1)));
        else if (action == u"respondSwap"_s)
            got.code = *awaitTask(a->respondSwap(u"s1"_s, true));
        else if (action == u"excuse"_s)
            got.code = *awaitTask(a->excuseMissed(u"l1"_s, u"Ốm"_s));
        else if (action == u"reportDone"_s)
            got.code = *awaitTask(a->reportDone(u"l1"_s, u"m1"_s));
        QCOMPARE(got.code, code);
        QCOMPARE(got.id.value_or(QString()), id);
        settle();
        // Tests for more than zero, not for an exact number, since one refresh may report more
        // than once.
        QCOMPARE(seen.active > 0, activeRead);
        QCOMPARE(seen.detail > 0, rosterRead);
        QCOMPARE(seen.overrides > 0, rosterRead);
    }

    // Optional values must travel as explicit nulls. A dropped key would fail here, because the
    // value of a missing key is undefined, which does not count as null.
    void reviewSendsNulls()
    {
        m_answer = R"({"code":"ok"})"_ba;
        ProviderContainer container;
        DutyFeatureActions *a = container.read(dutyRosterActionsProvider).get();
        QVERIFY(awaitTask(a->reviewCompletion(u"l1"_s, false, std::optional<QString>())));
        QJsonObject body = QJsonDocument::fromJson(rpcRequests("review_duty_roster").last().body).object();
        QVERIFY(body.contains(u"p_message_id"_s) && body.value(u"p_message_id"_s).isNull());
        QVERIFY(body.contains(u"p_note"_s) && body.value(u"p_note"_s).isNull());
        // Compared as a JSON value, so a missing key or a text "false" would not pass.
        QCOMPARE(body.value(u"p_done"_s), QJsonValue(false));
        // From a card, through the core's seam: the message id goes along, the note stays null.
        RoutedDutyRosterActions routed;
        QVERIFY(awaitTask(routed.reviewCompletion(u"l1"_s, true, u"m9"_s)));
        // The direct call above is recorded under the same name, so the newest request has to be
        // read again.
        body = QJsonDocument::fromJson(rpcRequests("review_duty_roster").last().body).object();
        QCOMPARE(body.value(u"p_message_id"_s).toString(), u"m9"_s);
        QVERIFY(body.value(u"p_note"_s).isNull());
    }

    void overridesAndLoggedDays()
    {
        // Shows the two meanings kept apart in the map: a day with an empty value is cancelled,
        // while a day without an entry has no override. X is replaced by the later null, and the
        // unreadable date is dropped, which leaves one entry.
        const DutyOverrides o = readDutyOverrides(QJsonArray{
            QJsonObject{{u"duty_date"_s, u"2026-03-04"_s}, {u"assignee_id"_s, u"X"_s}},
            QJsonObject{{u"duty_date"_s, u"2026-03-04"_s}, {u"assignee_id"_s, QJsonValue()}},
            QJsonObject{{u"duty_date"_s, u"sai"_s}, {u"assignee_id"_s, u"Y"_s}}});
        QCOMPARE(o.size(), 1);
        QVERIFY(o.contains(QDate(2026, 3, 4)) && !o.value(QDate(2026, 3, 4)).has_value());
        // A numeric duty_date is skipped, so one day remains out of two rows.
        const QSet<QDate> days = readLoggedDays(QJsonArray{QJsonObject{{u"duty_date"_s, u"2026-03-04"_s}},
                                                           QJsonObject{{u"duty_date"_s, 5}}});
        QCOMPARE(days, (QSet<QDate>{QDate(2026, 3, 4)}));
    }

    void reportAccess_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<bool>("access");
        // Both the role and the viewer row would grant access here, so the refusal can come from
        // the missing user alone.
        QTest::newRow("signed out") << QString() << u"admin"_s << true << false;
        // M is the created_by of the roster that the server returns, which is enough without a
        // role or a viewer row.
        QTest::newRow("creator") << u"M"_s << u"member"_s << false << true;
        QTest::newRow("administrator") << u"A"_s << u"admin"_s << false << true;
        QTest::newRow("active viewer") << u"V"_s << u"member"_s << true << true;
        QTest::newRow("none") << u"B"_s << u"member"_s << false << false;
    }
    void reportAccess()
    {
        QFETCH(QString, user);
        QFETCH(QString, role);
        QFETCH(bool, viewer);
        g_userId = user;
        m_role = role;
        m_viewer = viewer;
        ProviderContainer container;
        const auto p = myDutyReportAccessProvider(u"d1"_s);
        // Keeps the provider in use while the test waits. The later reads then look at the same
        // running state.
        auto sub = container.listen(p, {});
        QTRY_VERIFY(!container.read(p)->isLoading());
        // A refusal is a loaded value of false, not an error, and this holds for a signed-out user
        // too.
        QVERIFY(container.read(p)->hasValue());
        QTEST(container.read(p)->value(), "access");
    }

    // The roster runs Monday A, Tuesday B, Wednesday C, Thursday D, Friday F, Saturday G from Monday
    // 2 March 2026; Wednesday 4 March is cancelled (after an earlier override) and Thursday 5 March
    // swapped to E; Tuesday 3 March has a confirmed log.
    void dayMark_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("person"); // "" for no mark
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("logStatus");
        QTest::addColumn<QString>("name");
        // A cancelled day keeps the weekday's person: Wednesday gives C, not the X of the replaced
        // override.
        QTest::newRow("cancelled day") << u"A"_s << u"admin"_s << QDate(2026, 3, 4) << u"C"_s << true << QString() << u"Cường"_s;
        // E has no row in the profiles answer, so the general name "Thành viên" stands in.
        QTest::newRow("swapped day") << u"A"_s << u"admin"_s << QDate(2026, 3, 5) << u"E"_s << false << QString() << u"Thành viên"_s;
        QTest::newRow("Sunday") << u"A"_s << u"admin"_s << QDate(2026, 3, 8) << QString() << false << QString() << QString();
        // 27 February 2026 is a Friday, a weekday that F covers, so it is the roster's start date
        // that leaves the day without a mark.
        QTest::newRow("before the start") << u"A"_s << u"admin"_s << QDate(2026, 2, 27) << QString() << false << QString() << QString();
        QTest::newRow("log status") << u"A"_s << u"admin"_s << QDate(2026, 3, 3) << u"B"_s << false << u"confirmed_done"_s << u"Bình"_s;
        // B may not see the report but is on duty that Tuesday, and people see their own days.
        QTest::newRow("own day without access") << u"B"_s << u"member"_s << QDate(2026, 3, 3) << u"B"_s << false << u"confirmed_done"_s << u"Bình"_s;
        // Monday belongs to A, so the same user gets no mark for it.
        QTest::newRow("other's day without access") << u"B"_s << u"member"_s << QDate(2026, 3, 2) << QString() << false << QString() << QString();
        // The administrator role does not help without a signed-in user.
        QTest::newRow("signed out") << QString() << u"admin"_s << QDate(2026, 3, 2) << QString() << false << QString() << QString();
    }
    void dayMark()
    {
        QFETCH(QString, user);
        QFETCH(QString, role);
        QFETCH(QDate, day);
        QFETCH(QString, person);
        QFETCH(bool, cancelled);
        QFETCH(QString, logStatus);
        QFETCH(QString, name);
        g_userId = user;
        m_role = role;
        ProviderContainer container;
        const auto p = dutyDayMarkProvider(DutyMarkDay{day});
        auto sub = container.listen(p, {});
        if (person.isEmpty()) {
            // No mark is also the state before the reads have finished. Without this wait the
            // check would pass at once and prove nothing.
            QTest::qWait(400);
            QVERIFY(!container.read(p)->has_value());
            return;
        }
        // The name and the log status come from separate reads, so a first mark may lack one of
        // them. The wait ends when both match, and the person and the cancelled flag are checked
        // after that.
        QTRY_VERIFY(container.read(p)->has_value() && container.read(p)->value().name == name
                    && container.read(p)->value().logStatus.value_or(QString()) == logStatus);
        const DutyDayMark mark = container.read(p)->value();
        QCOMPARE(mark.assigneeId, person);
        QCOMPARE(mark.cancelled, cancelled);
    }
};

} // namespace tst_duty_actions

QTEST_GUILESS_MAIN(tst_duty_actions::TestDutyActions)
#include "tst_duty_actions.moc"
