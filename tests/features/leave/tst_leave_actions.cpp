// The leave writes and the approvals badge against a loopback server that answers what each case needs:
// how every answer becomes a code and an id, which queries read again afterwards, and what goes on the
// wire.
#include "await_task.h"
#include "canned_http_server.h"
#include "features/leave/actions/leave_feature_actions.h"
#include "features/leave/providers/leave_providers.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Counts how often three providers notify their listeners, so a case can tell which of them a
// write made load again. The order is listen, settle, reset, act, settle, then look at the counts.
// The callbacks keep this object's address and references to its counters, so it must not be
// copied or moved after listen.
struct Rebuilds
{
    int list = 0;
    int badge = 0;
    // Notified for the single request id given to listen; the other two counters belong to
    // providers that take no argument.
    int detail = 0;
    // The values still loading, by provider: a count taken before they all answered would see their
    // first answers as rebuilds.
    QSet<int> loading;
    // Declared last, so the subscriptions are destroyed before the set their callbacks write to.
    std::vector<ProviderSubscription> subs;

    void listen(ProviderContainer &c, const QString &requestId)
    {
        // Builds one callback per provider. The generic parameter lets the same code take three
        // different value types, and count refers to a member, so the reference stays valid after
        // track returns.
        const auto track = [this](int which, int &count) {
            return [this, which, &count](const auto &v) {
                // Loading notifications are counted as well, so one reload may add more than 1.
                // The cases therefore compare with 0 and not with an exact number.
                ++count;
                if (v && v->isLoading())
                    loading.insert(which);
                else
                    loading.remove(which);
            };
        };
        // The numbers 0, 1 and 2 are the keys in loading and must match those used in the reads
        // below.
        subs.push_back(c.listen<AsyncValue<QList<LeaveRequest>>>(myLeavesProvider, track(0, list)));
        subs.push_back(c.listen<AsyncValue<int>>(pendingApprovalCountProvider, track(1, badge)));
        subs.push_back(c.listen<AsyncValue<std::optional<LeaveRequest>>>(leaveDetailProvider(requestId), track(2, detail)));
        // The callbacks learn of a provider only when it notifies, so the present state is read
        // here too. Otherwise a provider already loading would be missing from the set, and settle
        // could end too early.
        if (c.read(myLeavesProvider)->isLoading())
            loading.insert(0);
        if (c.read(pendingApprovalCountProvider)->isLoading())
            loading.insert(1);
        if (c.read(leaveDetailProvider(requestId))->isLoading())
            loading.insert(2);
    }
    // Clears the counts but leaves loading alone, so a value still on its way is waited for by the
    // next settle.
    void reset() { list = badge = detail = 0; }
};

} // namespace

class TestLeaveActions : public QObject
{
    Q_OBJECT

private:
    CannedHttpServer m_server;
    // The body sent for every procedure call, with m_status as its HTTP status. The handler reads
    // both when a request arrives, so a case sets them before it acts.
    QByteArray m_answer;
    int m_status = 200;
    std::unique_ptr<supabase::SupabaseClient> m_client;

    // Copies the recorded requests whose target starts with the prefix, in the order recorded. The
    // server is shared by all the cases, so callers take the last one or compare with an earlier
    // size.
    QList<CannedHttpServer::Request> requests(const QByteArray &prefix) const
    {
        QList<CannedHttpServer::Request> out;
        for (const auto &r : m_server.requests())
            if (r.target.startsWith(prefix))
                out << r;
        return out;
    }

    // Until the listened values have answered (a loaded machine may take longer than any fixed wait),
    // then a moment for rebuilds that follow.
    void settle(const Rebuilds &seen)
    {
        QTRY_VERIFY_WITH_TIMEOUT(seen.loading.isEmpty(), 10000);
        // The checks that expect a count of 0 rest on this pause: without it a late rebuild would
        // go unseen.
        QTest::qWait(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes local time at UTC+7 before any case builds a date, since createParamsInOrder
        // compares exact UTC texts.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        QVERIFY(m_server.listen());
        m_server.setKeepAlive(true);
        // Only procedure calls get the case's answer. Reads succeed with no rows, as null for a
        // single request and as an empty list otherwise, so a 400 meant for a write cannot disturb
        // the providers.
        m_server.setHandler([this](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/rest/v1/rpc/"))
                return CannedHttpServer::json(m_status, m_answer);
            return CannedHttpServer::json(200, r.target.contains("id=eq.") ? "null" : "[]");
        });
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_server.baseUrl(), u"anon"_s, nullptr, std::make_shared<supabase::PlainHttpClient>(), false});
        supabase::setSupabaseClient(m_client.get());
    }
    void cleanupTestCase()
    {
        // The shared pointer is cleared before the client it points to is destroyed.
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
    }

    void createParamsInOrder()
    {
        // 08:30 at UTC+7 is 01:30 UTC, and 5400 seconds later is 03:00 UTC, the two texts expected
        // below.
        const QDateTime start(QDate(2026, 3, 5), QTime(8, 30), Qt::LocalTime);
        const auto params = createLeaveParams(u"u2"_s, start, start.addSecs(5400), std::nullopt, u"Khám bệnh"_s, 0, u"late"_s);
        QStringList names;
        for (const auto &p : params)
            names << p.first;
        // The order matters here because the checks below go by position: 1 and 2 are the times, 5
        // the days, 6 and 7 the two nullable fields.
        QCOMPARE(names, (QStringList{u"p_type"_s, u"p_start"_s, u"p_end"_s, u"p_reason"_s, u"p_approver_id"_s,
                                     u"p_total_days"_s, u"p_handover_to"_s, u"p_attachment_url"_s}));
        QCOMPARE(params.at(1).second.toString(), u"2026-03-05T01:30:00.000Z"_s);
        QCOMPARE(params.at(2).second.toString(), u"2026-03-05T03:00:00.000Z"_s);
        QVERIFY(params.at(6).second.isNull());
        QVERIFY(params.at(7).second.isNull());
        QCOMPARE(params.at(5).second.toDouble(), 0.0);
    }

    // An empty id column means that no id is expected, since the case compares
    // value_or(QString()).
    void createAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        QTest::newRow("ok with id") << 200 << R"({"code":"ok","request_id":"r9"})"_ba << u"ok"_s << u"r9"_s;
        QTest::newRow("ok, null id") << 200 << R"({"code":"ok","request_id":null})"_ba << u"ok"_s << QString();
        // A null id is accepted with ok, but an id of the wrong type turns the whole answer into
        // an error.
        QTest::newRow("ok, numeric id") << 200 << R"({"code":"ok","request_id":9})"_ba << u"error"_s << QString();
        QTest::newRow("refused") << 200 << R"({"code":"overlap"})"_ba << u"overlap"_s << QString();
        // The reverse does not hold: a code of the wrong type gives error, yet the readable id is
        // kept.
        QTest::newRow("numeric code") << 200 << R"({"code":1,"request_id":"r9"})"_ba << u"error"_s << u"r9"_s;
        QTest::newRow("list") << 200 << R"([{"code":"ok","request_id":"r9"}])"_ba << u"error"_s << QString();
        QTest::newRow("text") << 200 << R"("ok")"_ba << u"error"_s << QString();
        // The code in the body of a failed response is not passed on; the caller sees error and
        // not P0001.
        QTest::newRow("raised") << 400 << R"({"code":"P0001","message":"boom"})"_ba << u"error"_s << QString();
    }
    void createAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, code);
        QFETCH(QString, id);
        m_status = status;
        m_answer = answer;
        ProviderContainer container;
        Rebuilds seen;
        seen.listen(container, u"r9"_s);
        settle(seen);
        // Drops the notifications of the first load, so the counts that follow belong to the
        // write.
        seen.reset();
        LeaveFeatureActions *actions = container.read(leaveActionsProvider).get();
        const auto result = awaitTask(actions->createLeave(u"u2"_s, QDateTime::currentDateTime(),
                                                           QDateTime::currentDateTime().addDays(1), u"u3"_s, u"Lý do"_s, 1,
                                                           u"annual"_s));
        QVERIFY(result);
        QCOMPARE(result->code, code);
        QCOMPARE(result->id.value_or(QString()), id);
        settle(seen);
        const bool ok = code == u"ok"_s;
        QCOMPARE(seen.list > 0, ok);
        QCOMPARE(seen.badge > 0, ok);
        // The detail listened to is r9, the same id the first row's answer names, and still a
        // create does not reload it.
        QCOMPARE(seen.detail, 0);
        const QJsonObject body = QJsonDocument::fromJson(requests("/rest/v1/rpc/create_leave_request").last().body).object();
        QCOMPARE(body.value(u"p_handover_to"_s).toString(), u"u3"_s);
        // A missing key would read as undefined and not as null, so this also proves that the key
        // was sent.
        QVERIFY(body.value(u"p_attachment_url"_s).isNull());
    }

    // The refreshed column covers the list, the badge and the detail together: an ok reloads all
    // three and a refusal none.
    void decideAndCancel_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("decide ok") << u"decide"_s << R"({"code":"ok"})"_ba << true;
        QTest::newRow("decide decided") << u"decide"_s << R"({"code":"decided"})"_ba << false;
        QTest::newRow("cancel ok") << u"cancel"_s << R"({"code":"ok"})"_ba << true;
        QTest::newRow("cancel too late") << u"cancel"_s << R"({"code":"too_late"})"_ba << false;
    }
    void decideAndCancel()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        QFETCH(bool, refreshed);
        m_status = 200;
        m_answer = answer;
        ProviderContainer container;
        Rebuilds seen;
        seen.listen(container, u"r1"_s);
        settle(seen);
        seen.reset();
        LeaveFeatureActions *actions = container.read(leaveActionsProvider).get();
        const auto code = operation == u"decide"_s
                              ? awaitTask(actions->decideLeave(u"r1"_s, false, std::nullopt, std::optional<QString>()))
                              : awaitTask(actions->cancelLeave(u"r1"_s));
        // The expected code is taken from the canned answer itself, so refusals must come through
        // unchanged.
        QCOMPARE(code.value_or(QString()), QJsonDocument::fromJson(answer).object().value(u"code"_s).toString());
        settle(seen);
        QCOMPARE(seen.list > 0, refreshed);
        QCOMPARE(seen.badge > 0, refreshed);
        QCOMPARE(seen.detail > 0, refreshed);
        if (operation == u"decide"_s) {
            const QJsonObject body = QJsonDocument::fromJson(requests("/rest/v1/rpc/decide_leave_request").last().body).object();
            // QJsonObject returns its keys sorted, so this checks which four keys were sent and
            // not their order.
            QCOMPARE(body.keys(), (QStringList{u"p_approve"_s, u"p_message_id"_s, u"p_note"_s, u"p_request_id"_s}));
            QVERIFY(body.value(u"p_message_id"_s).isNull());
            QVERIFY(body.value(u"p_note"_s).isNull());
            // Comparing JSON values tells false from a missing key, which toBool() would not.
            QCOMPARE(body.value(u"p_approve"_s), QJsonValue(false));
        }
    }

    // A card's decision through the core's seam reaches the feature's actions (its message id sent) and
    // refreshes the routed container's lists.
    void cardDecisionThroughTheSeam()
    {
        m_status = 200;
        m_answer = R"({"code":"ok"})"_ba;
        RoutedLeaveActions routed;
        const auto code = awaitTask(routed.decideLeave(u"r1"_s, true, u"Đồng ý"_s, u"m7"_s));
        QCOMPARE(code.value_or(QString()), u"ok"_s);
        const QJsonObject body = QJsonDocument::fromJson(requests("/rest/v1/rpc/decide_leave_request").last().body).object();
        // The note is the third argument and the message id the fourth; two different texts would
        // show them swapped.
        QCOMPARE(body.value(u"p_message_id"_s).toString(), u"m7"_s);
        QCOMPARE(body.value(u"p_note"_s).toString(), u"Đồng ý"_s);
    }

    // Without a session the badge is 0 and asks nothing.
    void badgeSignedOutAsksNothing()
    {
        // Earlier cases have already read this table, so the check is that the number does not
        // grow.
        const qsizetype before = requests("/rest/v1/leave_requests").size();
        ProviderContainer container;
        auto sub = container.listen<AsyncValue<int>>(pendingApprovalCountProvider, {});
        QTRY_VERIFY(!container.read(pendingApprovalCountProvider)->isLoading());
        QCOMPARE(container.read(pendingApprovalCountProvider)->value(), 0);
        QTest::qWait(50);
        QCOMPARE(requests("/rest/v1/leave_requests").size(), before);
    }

    void poolRows()
    {
        // The second row has no profile. It is not dropped: two rows give two people, the second
        // without an id and with the fallback name.
        const Result<QList<MiniProfile>> pool = readApproverPool(
            QJsonArray{QJsonObject{{u"sort_order"_s, 3}, {u"profiles"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"display_name"_s, u"An"_s}}}},
                       QJsonObject{{u"sort_order"_s, 1}, {u"profiles"_s, QJsonValue()}}});
        QVERIFY(pool.ok());
        QCOMPARE(pool.value().size(), 2);
        QCOMPARE(pool.value().at(0).displayName(), u"An"_s);
        QVERIFY(!pool.value().at(1).id().has_value());
        QCOMPARE(pool.value().at(1).displayName(), u"Người dùng"_s);
    }
};

// Runs the cases with an event loop but no GUI, which the server, the client and the timed waits
// need.
QTEST_GUILESS_MAIN(TestLeaveActions)
#include "tst_leave_actions.moc"
