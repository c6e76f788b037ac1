// The local backend's call tables and functions, tried by the members of a call's group and by outsiders:
// placing a ringing call, reading the rows, writing one's own participant row only, and the media token.
#include "devbackend_process.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QJsonArray>
#include <QtTest>

using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

// The cases act through a user's token and then read the rows back with the service's rights. What
// was stored is therefore judged apart from what the acting user may see, and a refused write
// shows as unchanged rows.
class TestCallBackend : public QObject
{
    Q_OBJECT

private:
    // One process serves all the cases: initTestCase() starts it once and init() only resets its
    // data.
    DevBackendProcess m_backend;

    // An empty name gives an empty token, which is how the cases make a request without signing
    // in.
    QString token(const QString &user) { return user.isEmpty() ? QString() : m_backend.tokenOf(user); }

    // Places a call in the group as `user`: the new call's id, or "" when refused.
    QString place(const QString &user, const QString &groupId, int *status = nullptr)
    {
        QJsonValue answer;
        const int s = m_backend.call("POST", u"/functions/v1/dev-place-call"_s, token(user),
                                     QJsonObject{{u"group_id"_s, groupId}, {u"call_type"_s, u"voice"_s}}, &answer);
        // The status is handed out for refusals too, so a caller can tell 401 from 403 where the
        // id is empty in both.
        if (status)
            *status = s;
        return s == 200 ? answer.toObject().value(u"call_id"_s).toString() : QString();
    }
    // An answer that is not an array comes back as an empty one, so a failed read looks like no
    // rows.
    QJsonArray serviceRows(const QString &path) { return m_backend.getAsService(path).toArray(); }

private Q_SLOTS:
    void initTestCase()
    {
        initTestEnvironment();
        QVERIFY(m_backend.start());
    }
    // Cases count rows, so a call left in the board group by an earlier one would upset the
    // totals.
    void init() { QVERIFY(m_backend.resetData()); }

    void placingARingingCall()
    {
        const QString id = place(u"binh.tran"_s, seed::kBoardGroup);
        QVERIFY(!id.isEmpty());
        const QJsonArray calls = serviceRows(u"/rest/v1/calls?id=eq."_s + id);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0)[u"status"_s].toString(), u"ringing"_s);
        QCOMPARE(calls.at(0)[u"caller_id"_s].toString(), seed::kBinhId);
        QVERIFY(!calls.at(0)[u"channel_name"_s].toString().isEmpty());
        const QJsonArray parts = serviceRows(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&order=user_id"_s);
        QCOMPARE(parts.size(), 3); // An, Bình, Cường
        // The caller has a participant row as well, and it begins as ringing like the others.
        for (const QJsonValue &p : parts)
            QCOMPARE(p[u"status"_s].toString(), u"ringing"_s);

        int status = 0;
        QVERIFY(place(u"dung.pham"_s, seed::kBoardGroup, &status).isEmpty()); // not a member
        QCOMPARE(status, 403);
        QVERIFY(place(QString(), seed::kBoardGroup, &status).isEmpty());
        QCOMPARE(status, 401);
        // Both refused attempts left nothing behind: the group still has just the first call.
        QCOMPARE(serviceRows(u"/rest/v1/calls?group_id=eq."_s + seed::kBoardGroup).size(), 1);
    }

    // The numbers are rows seen, not HTTP statuses. The call has one row in calls and three
    // participants, so a reader without access is expected to get zero of both.
    void onlyMembersReadTheRows_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("participants");
        QTest::newRow("member") << u"cuong.le"_s << 1 << 3;
        QTest::newRow("outsider") << u"dung.pham"_s << 0 << 0;
        QTest::newRow("administrator outside the group") << u"an.nguyen"_s << 1 << 3; // An is in the board group
        QTest::newRow("anonymous") << QString() << 0 << 0;
    }
    // Bình places the call in every row, so only the reader changes between them.
    void onlyMembersReadTheRows()
    {
        QFETCH(QString, user);
        QFETCH(int, calls);
        QFETCH(int, participants);
        const QString id = place(u"binh.tran"_s, seed::kBoardGroup);
        QJsonValue answer;
        m_backend.call("GET", u"/rest/v1/calls?id=eq."_s + id, token(user), QJsonValue::Undefined, &answer);
        QCOMPARE(answer.toArray().size(), calls);
        m_backend.call("GET", u"/rest/v1/call_participants?call_id=eq."_s + id, token(user), QJsonValue::Undefined, &answer);
        QCOMPARE(answer.toArray().size(), participants);
    }

    // The user sends the patch to the participant row of rowOf, and the last column says whether
    // that row may differ afterwards.
    void onlyTheOwnParticipantRowIsWritten_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("rowOf");
        QTest::addColumn<QJsonObject>("patch");
        QTest::addColumn<bool>("changes");
        QTest::newRow("own row joined") << u"cuong.le"_s << seed::kCuongId << QJsonObject{{u"status"_s, u"joined"_s}} << true;
        QTest::newRow("someone else's row") << u"cuong.le"_s << seed::kAdminId << QJsonObject{{u"status"_s, u"declined"_s}} << false;
        QTest::newRow("outsider") << u"dung.pham"_s << seed::kCuongId << QJsonObject{{u"status"_s, u"left"_s}} << false;
        // Owning the row is not enough for this column; the token function fills it in, as
        // mediaTokenForInvitedMembers() shows.
        QTest::newRow("own media uid") << u"cuong.le"_s << seed::kCuongId << QJsonObject{{u"agora_uid"_s, 5}} << false;
    }
    void onlyTheOwnParticipantRowIsWritten()
    {
        QFETCH(QString, user);
        QFETCH(QString, rowOf);
        QFETCH(QJsonObject, patch);
        QFETCH(bool, changes);
        const QString id = place(u"binh.tran"_s, seed::kBoardGroup);
        const QString path = u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + rowOf;
        // The whole row is compared before and after, so a change to any column counts. The status
        // of the PATCH is left aside: a refusal and a filter that matches no row come to the same
        // result.
        const QJsonArray before = serviceRows(path);
        m_backend.call("PATCH", path, token(user), patch);
        QCOMPARE(serviceRows(path) != before, changes);
    }

    void participantsAreNotInsertedByClients()
    {
        const QString id = place(u"binh.tran"_s, seed::kBoardGroup);
        // Even the caller of the call cannot add someone to it by writing the table directly.
        const int status = m_backend.call("POST", u"/rest/v1/call_participants"_s, token(u"binh.tran"_s),
                                          QJsonObject{{u"call_id"_s, id}, {u"user_id"_s, seed::kDungId}});
        // Either refusal will do; the count below is what proves that no row was added.
        QVERIFY(status == 401 || status == 403);
        QCOMPARE(serviceRows(u"/rest/v1/call_participants?call_id=eq."_s + id).size(), 3);
    }

    // The order matters: the outsider writes while the call still rings, so an unchanged status is
    // visible, and the caller's failed delete leaves the row that the last step needs.
    void callRowsAreWrittenByMembersOnly()
    {
        const QString id = place(u"binh.tran"_s, seed::kBoardGroup);
        const QString path = u"/rest/v1/calls?id=eq."_s + id;
        m_backend.call("PATCH", path, token(u"dung.pham"_s), QJsonObject{{u"status"_s, u"ended"_s}});
        QCOMPARE(serviceRows(path).at(0)[u"status"_s].toString(), u"ringing"_s);
        m_backend.call("DELETE", path, token(u"binh.tran"_s));
        QCOMPARE(serviceRows(path).size(), 1);
        // Cường did not place the call, yet as a member he may change its status.
        m_backend.call("PATCH", path, token(u"cuong.le"_s), QJsonObject{{u"status"_s, u"active"_s}});
        QCOMPARE(serviceRows(path).at(0)[u"status"_s].toString(), u"active"_s);
    }

    // A call that is over leaves one call log in its group, from its caller, as the chat's call card reads
    // it: answered calls with their start and length, unanswered ones missed (or declined when everyone
    // declined). A ringing call whose last invited member misses or declines it is over.
    void aFinishedCallIsLoggedInItsChat_data()
    {
        QTest::addColumn<QString>("cuong");    // what Cường writes of his participant row ("" nothing)
        QTest::addColumn<QString>("an");       // what An writes of hers
        QTest::addColumn<QJsonObject>("call"); // what Cường then writes of the call ({} nothing)
        QTest::addColumn<QString>("status");   // the call's final status, also the log's
        QTest::addColumn<int>("duration");     // -1: the log has no start and no length
        // From 04:18:00 to 04:20:05 is 125 seconds, the duration expected in the log.
        const QJsonObject answered{{u"status"_s, u"ended"_s},
                                   {u"started_at"_s, u"2025-03-05T04:18:00Z"_s},
                                   {u"ended_at"_s, u"2025-03-05T04:20:05Z"_s}};
        QTest::newRow("answered and hung up") << u"joined"_s << QString() << answered << u"ended"_s << 125;
        QTest::newRow("nobody answers") << u"missed"_s << u"missed"_s << QJsonObject() << u"missed"_s << -1;
        // One miss among the declines is enough to make the whole call missed.
        QTest::newRow("one misses, one declines") << u"declined"_s << u"missed"_s << QJsonObject() << u"missed"_s << -1;
        QTest::newRow("everyone declines") << u"declined"_s << u"declined"_s << QJsonObject() << u"declined"_s << -1;
        QTest::newRow("the caller gives up") << QString() << QString() << QJsonObject{{u"status"_s, u"cancelled"_s}}
                                             << u"cancelled"_s << -1;
    }
    void aFinishedCallIsLoggedInItsChat()
    {
        QFETCH(QString, cuong);
        QFETCH(QString, an);
        QFETCH(QJsonObject, call);
        QFETCH(QString, status);
        QFETCH(int, duration);
        const QString id = place(u"binh.tran"_s, seed::kBoardGroup);
        // Reads the group's messages afresh at each use and keeps those whose metadata names this
        // call, so other messages in the group do not count.
        const auto logs = [&] {
            QJsonArray out;
            for (const QJsonValue &m : serviceRows(u"/rest/v1/messages?group_id=eq."_s + seed::kBoardGroup + u"&order=created_at"_s))
                if (m[u"metadata"_s][u"call_id"_s].toString() == id)
                    out.append(m);
            return out;
        };
        // Writes a participant's own status with that person's token, as only the own row can be
        // changed; an empty value sends nothing.
        const auto own = [&](const QString &user, const QString &userId, const QString &value) {
            if (!value.isEmpty())
                m_backend.call("PATCH", u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + userId, token(user),
                               QJsonObject{{u"status"_s, value}});
        };
        own(u"cuong.le"_s, seed::kCuongId, cuong);
        QVERIFY(logs().isEmpty()); // An has not answered yet: the call still rings
        // In the rows without a call patch, this write is the last answer. The backend then
        // finishes the call itself, since the test does not touch its status before the check
        // below.
        own(u"an.nguyen"_s, seed::kAdminId, an);
        if (!call.isEmpty())
            m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + id, token(u"cuong.le"_s), call);
        QCOMPARE(serviceRows(u"/rest/v1/calls?id=eq."_s + id).at(0)[u"status"_s].toString(), status);
        // A later write of a final status logs nothing more.
        m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + id, token(u"binh.tran"_s), QJsonObject{{u"status"_s, u"ended"_s}});
        const QJsonArray found = logs();
        // The extra write of "ended" must neither add a second log nor alter the first, whose
        // status is compared below with the one the call finished with.
        QCOMPARE(found.size(), 1);
        const QJsonObject log = found.at(0).toObject();
        // The log comes from Bình, who placed the call, although the write that finished it came
        // from someone else.
        QCOMPARE(log[u"sender_id"_s].toString(), seed::kBinhId);
        QCOMPARE(log[u"content_type"_s].toString(), u"system"_s);
        QCOMPARE(log[u"content"_s].toString(), u"Cuộc gọi thoại"_s);
        const QJsonObject meta = log[u"metadata"_s].toObject();
        QCOMPARE(meta[u"kind"_s].toString(), u"call"_s);
        QCOMPARE(meta[u"call_type"_s].toString(), u"voice"_s);
        QCOMPARE(meta[u"status"_s].toString(), status);
        QCOMPARE(meta.contains(u"started_at"_s), duration >= 0);
        // A missing duration would read as 0, so its presence is checked first and -1 stands for
        // absence.
        QCOMPARE(meta.contains(u"duration"_s) ? meta[u"duration"_s].toInt() : -1, duration);
        QJsonValue seen;
        m_backend.call("GET", u"/rest/v1/messages?id=eq."_s + log[u"id"_s].toString(), token(u"dung.pham"_s), QJsonValue::Undefined, &seen);
        QCOMPARE(seen.toArray().size(), 0); // outside the group
    }

    void mediaTokenForInvitedMembers()
    {
        const QString id = place(u"binh.tran"_s, seed::kBoardGroup);
        // The channel name is read with the service's rights and then used by all the requests, so
        // the first three differ only in who asks.
        const QString channel = serviceRows(u"/rest/v1/calls?id=eq."_s + id).at(0)[u"channel_name"_s].toString();
        const QJsonObject body{{u"channel"_s, channel}, {u"device_id"_s, u"0123"_s}};
        QJsonValue answer;
        QCOMPARE(m_backend.call("POST", u"/functions/v1/agora-token"_s, token(u"cuong.le"_s), body, &answer), 200);
        QVERIFY(!answer[u"token"_s].toString().isEmpty());
        // Read as a double because toInt() answers 0 for a number outside the range of int.
        const qint64 uid = qint64(answer[u"uid"_s].toDouble());
        QVERIFY(uid > 0);
        const QJsonArray row = serviceRows(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + seed::kCuongId);
        // The uid handed out is also stored in Cường's participant row, a column he cannot write
        // himself.
        QCOMPARE(qint64(row.at(0)[u"agora_uid"_s].toDouble()), uid);

        QCOMPARE(m_backend.call("POST", u"/functions/v1/agora-token"_s, token(u"dung.pham"_s), body, &answer), 403);
        QCOMPARE(m_backend.call("POST", u"/functions/v1/agora-token"_s, QString(), body, &answer), 401);
        // Cường is entitled to a token, so the missing channel alone causes this refusal, which is
        // 400 and not 403.
        QCOMPARE(m_backend.call("POST", u"/functions/v1/agora-token"_s, token(u"cuong.le"_s),
                                QJsonObject{{u"device_id"_s, u"0123"_s}}, &answer),
                 400);
    }
};

QTEST_GUILESS_MAIN(TestCallBackend)
#include "tst_call_backend.moc"
