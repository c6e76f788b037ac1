// Leave requests against the local backend over loopback: the three procedures and their codes, the row
// rules of leave_requests and leave_approver_pool tried by outsiders, requesters, approvers and handover
// people, and the client's providers, writes and rail badge end to end.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/leave/actions/leave_feature_actions.h"
#include "features/leave/leave_feature.h"
#include "features/leave/providers/leave_providers.h"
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

// Gives the id of a seeded request, with n padded to two digits: 1 ends in 01. Numbers from 0 to
// 99 keep the id at its proper length.
QString requestId(int n)
{
    return u"d4000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// The same scheme for seeded people, so user(6) ends in 06.
QString user(int n)
{
    return u"a0000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Counts from today, so the requests stay ahead of the clock whenever the tests run: dayAt(20, 8)
// is 08:00 local time twenty days from now.
QDateTime dayAt(int dayOffset, int h, int m = 0)
{
    return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(h, m), Qt::LocalTime);
}

// Local times go out as UTC text with milliseconds; 08:00 at UTC+7 becomes 01:00:00.000Z.
QString utc(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Starts from arguments the backend accepts from dung.pham and replaces only the keys in patch, so
// each refused row differs from a good call in what it tests. The two optional fields are sent as
// explicit nulls.
QJsonObject createArgs(const QJsonObject &patch = {})
{
    QJsonObject o{{u"p_type"_s, u"annual"_s},
                  {u"p_start"_s, utc(dayAt(20, 8))},
                  {u"p_end"_s, utc(dayAt(20, 17))},
                  {u"p_reason"_s, u"Việc gia đình"_s},
                  {u"p_approver_id"_s, seed::kAdminId},
                  {u"p_total_days"_s, 1},
                  {u"p_handover_to"_s, QJsonValue()},
                  {u"p_attachment_url"_s, QJsonValue()}};
    // insert overwrites a key that is already there, so a patch wins over the default.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

// Runs every case against one backend process whose data is reset before each. Cases act as a
// named person through rpc, the raw call or the real client, and mostly check the outcome through
// asService, which does not depend on what that person may read.
class TestLeaveBackend : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;

    // No token for an anonymous caller ("").
    QString token(const QString &user) { return user.isEmpty() ? QString() : m_backend.tokenOf(user); }
    QJsonValue asService(const QString &path) { return m_backend.getAsService(path); }

    // Calls a procedure as the given person and returns only the body. An answer that is never
    // filled in stays null, so its code reads as an empty string and matches no expected code.
    QJsonValue rpc(const QString &user, const QString &name, const QJsonObject &args)
    {
        QJsonValue answer;
        m_backend.call("POST", u"/rest/v1/rpc/"_s + name, token(user), args, &answer);
        return answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the backend starts and before the data functions run, because those already
        // build times with dayAt.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // Qt Test runs this before every data row too, so a request decided in one row is pending
    // again in the next.
    void init() { QVERIFY(m_backend.resetData()); }

    void procedureCodes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<QString>("code");
        const QString create = u"create_leave_request"_s;
        const QString decide = u"decide_leave_request"_s;
        const QString cancel = u"cancel_leave_request"_s;
        const auto req = [](int n) { return QJsonObject{{u"p_request_id"_s, requestId(n)}}; };
        // Decides without naming a card: the message id is null, so the codes below come from the
        // request's own state. requestCardLoop covers answers given on a card.
        const auto decision = [](int n, bool approve) {
            return QJsonObject{{u"p_request_id"_s, requestId(n)}, {u"p_approve"_s, approve}, {u"p_message_id"_s, QJsonValue()}, {u"p_note"_s, QJsonValue()}};
        };
        QTest::newRow("create") << u"dung.pham"_s << create << createArgs() << u"ok"_s;
        // Two spaces count as no reason.
        QTest::newRow("blank reason") << u"dung.pham"_s << create << createArgs({{u"p_reason"_s, u"  "_s}}) << u"reason_required"_s;
        QTest::newRow("unknown type") << u"dung.pham"_s << create << createArgs({{u"p_type"_s, u"vacation"_s}}) << u"bad_type"_s;
        // The start stays at day 20, 08:00, and the end moves to day 19, 08:00.
        QTest::newRow("end before start") << u"dung.pham"_s << create << createArgs({{u"p_end"_s, utc(dayAt(19, 8))}}) << u"bad_range"_s;
        // The same arguments succeed for dung.pham. The default approver is an.nguyen herself,
        // which is why her later rows name Bình instead.
        QTest::newRow("self approver") << u"an.nguyen"_s << create << createArgs() << u"self_approver"_s;
        QTest::newRow("approver outside the pool") << u"dung.pham"_s << create << createArgs({{u"p_approver_id"_s, user(6)}}) << u"bad_approver"_s;
        // An inactive approver gets the same code as a person outside the pool.
        QTest::newRow("inactive approver") << u"dung.pham"_s << create << createArgs({{u"p_approver_id"_s, user(5)}}) << u"bad_approver"_s;
        // Relies on a seeded open request of hers on day 11; the approver is changed so that the
        // self_approver check does not answer first.
        QTest::newRow("overlap") << u"an.nguyen"_s << create
                                 << createArgs({{u"p_approver_id"_s, seed::kBinhId}, {u"p_start"_s, utc(dayAt(11, 8))}, {u"p_end"_s, utc(dayAt(11, 12))}})
                                 << u"overlap"_s;
        // Relies on a withdrawn request on day 7. Only the day differs from the row above, so the
        // pair shows that withdrawn requests leave their time free.
        QTest::newRow("cancelled one does not overlap") << u"an.nguyen"_s << create
                                 << createArgs({{u"p_approver_id"_s, seed::kBinhId}, {u"p_start"_s, utc(dayAt(7, 8))}, {u"p_end"_s, utc(dayAt(7, 12))}})
                                 << u"ok"_s;
        QTest::newRow("handover not a person") << u"dung.pham"_s << create << createArgs({{u"p_handover_to"_s, u"x"_s}}) << u"bad_arg"_s;
        QTest::newRow("approve") << u"an.nguyen"_s << decide << decision(1, true) << u"ok"_s;
        // Someone who may read the request is told he is not its approver, while the outsider in
        // the next row gets not_found and does not learn that it exists.
        QTest::newRow("decide as requester") << u"cuong.le"_s << decide << decision(1, true) << u"not_approver"_s;
        QTest::newRow("decide as outsider") << u"khanh.dang"_s << decide << decision(1, false) << u"not_found"_s;
        QTest::newRow("decide decided") << u"an.nguyen"_s << decide << decision(4, true) << u"decided"_s;
        // A withdrawn request has its own code, apart from decided in the row above.
        QTest::newRow("decide withdrawn") << u"binh.tran"_s << decide << decision(5, true) << u"cancelled"_s;
        QTest::newRow("withdraw pending") << u"an.nguyen"_s << cancel << req(6) << u"ok"_s;
        QTest::newRow("withdraw as approver") << u"an.nguyen"_s << cancel << req(1) << u"not_requester"_s;
        QTest::newRow("withdraw as outsider") << u"khanh.dang"_s << cancel << req(1) << u"not_found"_s;
        QTest::newRow("withdraw withdrawn") << u"an.nguyen"_s << cancel << req(5) << u"already_final"_s;
        // An approved request can be withdrawn only before it starts. requestCardLoop shows the
        // other side, an approved one still twenty days ahead.
        QTest::newRow("withdraw started approved") << u"hai.vu"_s << cancel << req(3) << u"too_late"_s;
    }
    void procedureCodes()
    {
        QFETCH(QString, user);
        QFETCH(QString, procedure);
        QFETCH(QJsonObject, args);
        QFETCH(QString, code);
        const QJsonValue answer = rpc(user, procedure, args);
        QCOMPARE(answer.toObject().value(u"code"_s).toString(), code);
        // A successful create must also return the new id as a string, because callers need it to
        // open or withdraw the request.
        if (procedure == u"create_leave_request"_s && code == u"ok"_s)
            QVERIFY(answer.toObject().value(u"request_id"_s).isString());
    }

    // The whole loop through the chat: Dung files a request to Bình with Cường taking over. Bình finds the
    // request card in his direct chat with Dung and Cường the handover notice in his; nobody else reads
    // either, and neither the requester nor an outsider can answer. Bình's answer on the card moves the
    // request and the card both see, and tells Dung; the card then is stale, and a withdrawal of an
    // approved request moves it again and tells Bình.
    void requestCardLoop_data()
    {
        QTest::addColumn<bool>("approve");
        // Held as a JSON value so that null and an empty string stay different inputs; both must
        // end as no note at all.
        QTest::addColumn<QJsonValue>("note");
        QTest::addColumn<QString>("status");
        QTest::newRow("approved") << true << QJsonValue() << u"approved"_s;
        QTest::newRow("rejected with a reason") << false << QJsonValue(u"  Thiếu người  "_s) << u"rejected"_s;
        QTest::newRow("rejected without a reason") << false << QJsonValue(u""_s) << u"rejected"_s;
    }
    void requestCardLoop()
    {
        QFETCH(bool, approve);
        QFETCH(QJsonValue, note);
        QFETCH(QString, status);
        // The reason is padded with spaces and the days are fractional, to show below that the
        // card gets the trimmed text and the exact 1.5.
        const QJsonObject created = rpc(u"dung.pham"_s, u"create_leave_request"_s,
                                        createArgs({{u"p_approver_id"_s, seed::kBinhId}, {u"p_handover_to"_s, seed::kCuongId},
                                                    {u"p_total_days"_s, 1.5}, {u"p_reason"_s, u"  Việc gia đình  "_s}}))
                                        .toObject();
        QCOMPARE(created.value(u"code"_s).toString(), u"ok"_s);
        const QString id = created.value(u"request_id"_s).toString();
        // Searches all messages for those whose metadata names this request and kind. Messages
        // without such metadata read as empty strings and do not match.
        const auto cardsOf = [&](const QString &kind) {
            QJsonArray found;
            for (const QJsonValue &m : asService(u"/rest/v1/messages?select=id,group_id,sender_id,metadata&order=created_at"_s).toArray())
                if (m[u"metadata"_s][u"request_id"_s].toString() == id && m[u"metadata"_s][u"kind"_s].toString() == kind)
                    found.append(m);
            return found;
        };
        // True for a single group of type dm with exactly these members. The members are sorted
        // before the comparison, so callers must pass the ids in ascending order.
        const auto isDirectChatOf = [&](const QString &groupId, const QStringList &people) {
            const QJsonArray group = asService(u"/rest/v1/groups?id=eq."_s + groupId).toArray();
            QStringList members;
            for (const QJsonValue &m : asService(u"/rest/v1/group_members?group_id=eq."_s + groupId).toArray())
                members << m[u"user_id"_s].toString();
            members.sort();
            return group.size() == 1 && group.at(0)[u"type"_s].toString() == u"dm"_s && members == people;
        };
        // Narrows the four people to those who can read the path. The expected lists below keep
        // the order given here.
        const auto readers = [&](const QString &path) {
            return m_backend.readersOf(path, {u"dung.pham"_s, u"binh.tran"_s, u"cuong.le"_s, u"khanh.dang"_s});
        };

        const QJsonArray requestCards = cardsOf(u"leave_request"_s);
        QCOMPARE(requestCards.size(), 1);
        const QJsonObject card = requestCards.at(0).toObject();
        const QString cardId = card[u"id"_s].toString();
        QVERIFY(isDirectChatOf(card[u"group_id"_s].toString(), QStringList{seed::kBinhId, seed::kDungId}));
        // Dung called only the procedure, yet the card counts as sent by her.
        QCOMPARE(card[u"sender_id"_s].toString(), seed::kDungId);
        const QJsonObject meta = card[u"metadata"_s].toObject();
        QCOMPARE(meta[u"approver_id"_s].toString(), seed::kBinhId);
        QCOMPARE(meta[u"type"_s].toString(), u"annual"_s);
        QCOMPARE(meta[u"total_days"_s].toDouble(), 1.5);
        QCOMPARE(meta[u"reason_preview"_s].toString(), u"Việc gia đình"_s);
        QCOMPARE(meta[u"requester_name"_s].toString(), u"Phạm Thị Dung"_s);
        QCOMPARE(meta[u"status"_s].toString(), u"pending"_s);
        const QJsonObject row = asService(u"/rest/v1/leave_requests?id=eq."_s + id).toArray().at(0).toObject();
        // The card carries its own copy of the times, which must equal the row's values exactly.
        QCOMPARE(meta[u"start_at"_s], row[u"start_at"_s]);
        QCOMPARE(meta[u"end_at"_s], row[u"end_at"_s]);
        // The link runs both ways: the card's metadata names the request, and the row names the
        // card and its chat.
        QCOMPARE(row[u"card_message_id"_s].toString(), cardId);
        QCOMPARE(row[u"dm_group_id"_s], card[u"group_id"_s]);
        const QJsonArray handover = cardsOf(u"leave_handover"_s);
        QCOMPARE(handover.size(), 1);
        QVERIFY(isDirectChatOf(handover.at(0)[u"group_id"_s].toString(), QStringList{seed::kCuongId, seed::kDungId}));
        QCOMPARE(handover.at(0)[u"metadata"_s][u"requester_name"_s].toString(), u"Phạm Thị Dung"_s);
        // Cường reads the request, as the person taking over, but not this card, which lies in a
        // chat he is not in.
        QCOMPARE(readers(u"/rest/v1/messages?id=eq."_s + cardId), (QStringList{u"dung.pham"_s, u"binh.tran"_s}));
        QCOMPARE(readers(u"/rest/v1/leave_requests?id=eq."_s + id),
                 (QStringList{u"dung.pham"_s, u"binh.tran"_s, u"cuong.le"_s}));

        // One answer serves every caller, so the different codes can come only from who asks and
        // when.
        const QJsonObject answer{{u"p_request_id"_s, id}, {u"p_approve"_s, approve}, {u"p_message_id"_s, cardId}, {u"p_note"_s, note}};
        const auto decide = [&](const QString &who) { return rpc(who, u"decide_leave_request"_s, answer)[u"code"_s].toString(); };
        QCOMPARE(decide(u"khanh.dang"_s), u"not_found"_s);
        QCOMPARE(decide(u"cuong.le"_s), u"not_approver"_s);
        QCOMPARE(decide(u"dung.pham"_s), u"not_approver"_s);
        // The refused attempts must leave the request pending, or Bình's answer below would prove
        // nothing.
        QCOMPARE(asService(u"/rest/v1/leave_requests?id=eq."_s + id)[0][u"status"_s].toString(), u"pending"_s);
        QCOMPARE(decide(u"binh.tran"_s), u"ok"_s);
        QCOMPARE(asService(u"/rest/v1/leave_requests?id=eq."_s + id)[0][u"status"_s].toString(), status);
        const QJsonObject after = asService(u"/rest/v1/messages?id=eq."_s + cardId)[0][u"metadata"_s].toObject();
        QCOMPARE(after[u"status"_s].toString(), status);
        QVERIFY(after[u"decided_at"_s].isString());
        QCOMPARE(after.value(u"note"_s).toString(), note.toString().trimmed());
        // A missing note and an empty one both read as an empty string in the line above, so the
        // key itself is checked: it exists only when text remains after trimming.
        QCOMPARE(after.contains(u"note"_s), !note.toString().trimmed().isEmpty());
        QJsonValue told;
        // Read with Dung's own token and not as the service, so this also shows that she may see
        // the notification.
        m_backend.call("GET", u"/rest/v1/notifications?leave_request_id=eq."_s + id, token(u"dung.pham"_s), QJsonValue::Undefined, &told);
        QCOMPARE(told.toArray().size(), 1);
        QCOMPARE(told[0][u"title"_s].toString(), approve ? u"Đơn xin phép đã được duyệt"_s : u"Đơn xin phép bị từ chối"_s);
        // The same answer a second time is refused because of the card. Without a message id, a
        // decided request answers decided, as in procedureCodes.
        QCOMPARE(decide(u"binh.tran"_s), u"stale_card"_s);

        QCOMPARE(rpc(u"khanh.dang"_s, u"cancel_leave_request"_s, {{u"p_request_id"_s, id}})[u"code"_s].toString(), u"not_found"_s);
        // The request starts twenty days ahead, so an approval can still be withdrawn, while a
        // rejection is final.
        QCOMPARE(rpc(u"dung.pham"_s, u"cancel_leave_request"_s, {{u"p_request_id"_s, id}})[u"code"_s].toString(),
                 approve ? u"ok"_s : u"already_final"_s);
        // The withdrawal moves the card from approved to cancelled; the refused one leaves it at
        // rejected.
        QCOMPARE(asService(u"/rest/v1/messages?id=eq."_s + cardId)[0][u"metadata"_s][u"status"_s].toString(),
                 approve ? u"cancelled"_s : status);
        // Bình hears only of the withdrawn approval. The 0 in the rejected rows also shows that
        // neither filing the request nor his own decision leaves him a notification.
        m_backend.call("GET", u"/rest/v1/notifications?leave_request_id=eq."_s + id, token(u"binh.tran"_s), QJsonValue::Undefined, &told);
        QCOMPARE(told.toArray().size(), approve ? 1 : 0);
    }

    // The demo chat of cards: its leave card opens a request that exists, which Hoa decides there.
    void seededCardOpensItsRequest()
    {
        const QString card = u"c0000000-0000-4000-8000-00000000c013"_s;
        const QJsonObject meta = asService(u"/rest/v1/messages?id=eq."_s + card)[0][u"metadata"_s].toObject();
        QJsonValue rows;
        // Read as Hoa, so the card must point to a request that its approver can really open.
        m_backend.call("GET", u"/rest/v1/leave_requests?id=eq."_s + meta[u"request_id"_s].toString(), token(u"hoa.huynh"_s),
                       QJsonValue::Undefined, &rows);
        QCOMPARE(rows.toArray().size(), 1);
        QCOMPARE(rows[0][u"approver_id"_s], meta[u"approver_id"_s]);
        QCOMPARE(rows[0][u"status"_s].toString(), u"pending"_s);
        // The card's id goes along, so this takes the same path as an answer given in the chat,
        // and the card's status must follow.
        QCOMPARE(rpc(u"hoa.huynh"_s, u"decide_leave_request"_s,
                     {{u"p_request_id"_s, meta[u"request_id"_s]}, {u"p_approve"_s, true}, {u"p_message_id"_s, card}, {u"p_note"_s, QJsonValue()}})
                     [u"code"_s].toString(),
                 u"ok"_s);
        QCOMPARE(asService(u"/rest/v1/messages?id=eq."_s + card)[0][u"metadata"_s][u"status"_s].toString(), u"approved"_s);
    }

    // What each person reads: their own requests, those they decide or take over; an administrator all.
    void readsFollowTheRules_data()
    {
        // The counts depend on the seeded requests, seven in all, and must change together with
        // them.
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("rows");
        QTest::newRow("outsider") << u"khanh.dang"_s << 0;
        QTest::newRow("anonymous") << QString() << 0;
        QTest::newRow("requester") << u"hai.vu"_s << 1;
        QTest::newRow("requester and handover") << u"dung.pham"_s << 2;
        QTest::newRow("approver and requester") << u"binh.tran"_s << 3;
        QTest::newRow("administrator") << u"an.nguyen"_s << 7;
    }
    void readsFollowTheRules()
    {
        QFETCH(QString, user);
        QJsonValue answer;
        // The anonymous row has an empty token. An answer that is not a list converts to an empty
        // one, so an empty read and a refused read both count as 0.
        m_backend.call("GET", u"/rest/v1/leave_requests?select=id"_s, token(user), QJsonValue::Undefined, &answer);
        QTEST(int(answer.toArray().size()), "rows");
    }

    // Each row is tried by someone with a real tie to the data, such as the approver or the
    // requester, to show that rights given by the procedures do not extend to the tables.
    void directWritesAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("approver approves directly") << u"an.nguyen"_s << QByteArray("PATCH")
                                                    << u"/rest/v1/leave_requests?id=eq."_s + requestId(1)
                                                    << QJsonObject{{u"status"_s, u"approved"_s}};
        QTest::newRow("requester inserts") << u"cuong.le"_s << QByteArray("POST") << u"/rest/v1/leave_requests"_s
                                           << QJsonObject{{u"approver_id"_s, seed::kAdminId}, {u"start_at"_s, utc(dayAt(30, 8))},
                                                          {u"end_at"_s, utc(dayAt(30, 9))}};
        QTest::newRow("requester deletes") << u"cuong.le"_s << QByteArray("DELETE")
                                           << u"/rest/v1/leave_requests?id=eq."_s + requestId(1) << QJsonObject();
        QTest::newRow("member joins the pool") << u"dung.pham"_s << QByteArray("POST") << u"/rest/v1/leave_approver_pool"_s
                                               << QJsonObject{{u"user_id"_s, seed::kDungId}, {u"sort_order"_s, 99}};
        // Bình is in the pool and changes his own row, the closest a member comes to a right to
        // write there.
        QTest::newRow("member reorders the pool") << u"binh.tran"_s << QByteArray("PATCH")
                                                  << u"/rest/v1/leave_approver_pool?user_id=eq."_s + seed::kBinhId
                                                  << QJsonObject{{u"sort_order"_s, 99}};
    }
    void directWritesAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // Both tables are copied first, ordered by id so that the comparisons below do not depend
        // on row order. The check is that nothing changed, whatever the refusal looks like.
        const QJsonValue requests = asService(u"/rest/v1/leave_requests?order=id"_s);
        const QJsonValue pool = asService(u"/rest/v1/leave_approver_pool?order=id"_s);
        // An empty object stands for no body, which is how the delete row is sent.
        m_backend.call(method, path, token(user), body.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(body));
        QCOMPARE(asService(u"/rest/v1/leave_requests?order=id"_s), requests);
        QCOMPARE(asService(u"/rest/v1/leave_approver_pool?order=id"_s), pool);
    }

    // The app's own reads and writes as an.nguyen: the rail badge counts the two pending requests waiting
    // for her (one already started), one fewer after a decision and one more for a request sent to her; the pool lists active approvers,
    // highest sort order first, the one without an order last; the list reads every embedded person.
    void clientRoundTrip()
    {
        // Declared before the client, which holds a pointer to it, so the store is destroyed after
        // the client.
        MemorySessionStore store;
        supabase::SupabaseClient client(supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &store,
                                                                  std::make_shared<supabase::PlainHttpClient>(), false});
        // A wait that ends without a result is turned into an error, so it fails here as a refused
        // start would.
        QVERIFY(awaitTask(client.initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(client.auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(&client);
        // Sits between the client and the container on purpose. On any exit the container goes
        // first, then the shared pointer is cleared, then the client is destroyed.
        auto cleanup = qScopeGuard([] { supabase::setSupabaseClient(nullptr); });
        ProviderContainer container;
        // Listens to the provider while it loads, for at most ten seconds, and returns its last
        // state. After a timeout that state is still loading, so callers must check what they get.
        const auto waitFor = [&](auto provider) {
            auto sub = container.listen(provider, {});
            QDeadlineTimer deadline(10000);
            while (container.read(provider)->isLoading() && !deadline.hasExpired())
                QTest::qWait(5);
            return container.read(provider);
        };

        // The badge is taken from the feature's descriptor and not from its provider, so the
        // registration under kBadgePendingApprovals is tested as well.
        const FeatureDescriptor feature = leaveFeature();
        QVERIFY(feature.badges.contains(kBadgePendingApprovals));
        const ShellSources::CountSource source = feature.badges.value(kBadgePendingApprovals);
        // Starts at -1, which no count can be, so a source that never reports is not taken for a
        // real number.
        auto shown = std::make_shared<int>(-1);
        // The source needs a Ref, so a small provider is built around it. The 0 it returns is
        // unused; the counts arrive through shown.
        const Provider<int> badge{u"testLeaveBadge"_s, [source, shown](Ref &ref) {
                                      source(ref, [shown](int n) { *shown = n; });
                                      return std::make_shared<int>(0);
                                  }};
        auto keep = container.listen<int>(badge, {});
        QTRY_COMPARE_WITH_TIMEOUT(*shown, 2, 10000);

        const auto pool = waitFor(leaveApproverPoolProvider);
        QVERIFY(pool->hasValue());
        QStringList ids;
        for (const MiniProfile &p : pool->value())
            ids << p.id().value_or(QString());
        // The order is part of the check, so the ids are compared as a list and not as a set.
        QCOMPARE(ids, (QStringList{seed::kCuongId, seed::kAdminId, seed::kBinhId}));

        const auto list = waitFor(myLeavesProvider);
        QVERIFY2(list->hasValue(), list->error() ? qPrintable(list->error()->toString()) : "");
        // As an administrator she reads every seeded request, the same seven as in
        // readsFollowTheRules.
        QCOMPARE(list->value().size(), 7);
        QCOMPARE(list->value().first().id(), requestId(6)); // newest first
        const auto first = std::find_if(list->value().begin(), list->value().end(),
                                        [](const LeaveRequest &r) { return r.id() == requestId(1); });
        QCOMPARE(first->requester()->displayName(), u"Lê Văn Cường"_s);
        QCOMPARE(first->handover()->displayName(), u"Phạm Thị Dung"_s);

        // Kept to the end of the case, so the detail is still being listened to when the decision
        // below should refresh it.
        auto detailSub = container.listen(leaveDetailProvider(requestId(1)), {});
        QCOMPARE(waitFor(leaveDetailProvider(requestId(1)))->value()->status(), u"pending"_s);
        LeaveFeatureActions *actions = container.read(leaveActionsProvider).get();
        // Decides without a card's message id. Request 1 was one of the two that were waiting, so
        // the badge falls from 2 to 1.
        QCOMPARE(awaitTask(actions->decideLeave(requestId(1), true, std::optional<QString>(u"Đồng ý"_s), std::optional<QString>()))
                     .value_or(QString()),
                 u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(*shown, 1, 10000);
        // A request someone else sends her is counted as it arrives (the table's change feed).
        QVERIFY(channelJoined(client, u"leave-pending"_s));
        // Sent outside this client, so no action here refreshes the badge; only the change feed
        // can move it from 1 to 2. The channel must be joined first, since a change made earlier
        // would not be delivered.
        QCOMPARE(rpc(u"dung.pham"_s, u"create_leave_request"_s, createArgs()).toObject().value(u"code"_s).toString(), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(*shown, 2, 10000);
        // hasValue comes first because the detail may be loading again, with no value to look at.
        QTRY_VERIFY_WITH_TIMEOUT(container.read(leaveDetailProvider(requestId(1)))->hasValue()
                                     && container.read(leaveDetailProvider(requestId(1)))->value()->status() == u"approved"_s,
                                 10000);
        // An id that is not a UUID must read as no such request and not as an error.
        QVERIFY(!waitFor(leaveDetailProvider(u"not-an-id"_s))->hasError());
        QVERIFY(!waitFor(leaveDetailProvider(u"not-an-id"_s))->value().has_value());

        // Bình is the approver because she cannot choose herself. A two-hour absence goes in with
        // 0 days.
        const auto created = awaitTask(actions->createLeave(seed::kBinhId, dayAt(30, 8), dayAt(30, 10), std::nullopt,
                                                            u"Khám sức khoẻ"_s, 0, u"out"_s));
        QVERIFY(created);
        QCOMPARE(created->code, u"ok"_s);
        QVERIFY(created->id);
        // Still pending, so she can withdraw it at once.
        QCOMPARE(awaitTask(actions->cancelLeave(*created->id)).value_or(QString()), u"ok"_s);

        // Her open request follows its row: Bình's decision shows without any action here.
        const auto asked = awaitTask(actions->createLeave(seed::kBinhId, dayAt(32, 8), dayAt(32, 10), std::nullopt,
                                                          u"Đi khám"_s, 0, u"out"_s));
        QVERIFY(asked && asked->id);
        const auto open = leaveDetailProvider(*asked->id);
        // The open detail is listened to for the rest of the case, which keeps it following its
        // row.
        auto openSub = container.listen(open, {});
        QTRY_VERIFY_WITH_TIMEOUT(container.read(open)->hasValue() && container.read(open)->value(), 10000);
        QCOMPARE(container.read(open)->value()->status(), u"pending"_s);
        // As with the badge, the feed must be joined before the row changes, here on a channel
        // that carries the request's id.
        QVERIFY(channelJoined(client, u"leave-detail-"_s + *asked->id));
        // Decided as Bình past this client, so nothing local reloads the detail and the approved
        // status can come only from the feed.
        QCOMPARE(rpc(u"binh.tran"_s, u"decide_leave_request"_s,
                     {{u"p_request_id"_s, *asked->id}, {u"p_approve"_s, true}, {u"p_message_id"_s, QJsonValue()}, {u"p_note"_s, QJsonValue()}})
                     .toObject().value(u"code"_s).toString(),
                 u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(container.read(open)->value()->status(), u"approved"_s, 10000);
    }
};

QTEST_GUILESS_MAIN(TestLeaveBackend)
#include "tst_leave_backend.moc"
