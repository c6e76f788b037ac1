// The local backend's row rules, as two members of different departments meet them: Cường (Phòng Kỹ thuật,
// the board group, a direct chat with Bình) and Dung (Phòng Kinh doanh). Memberships come only from the group
// procedures, writes are judged on the row they would leave, rows hanging off a message stay in its chat,
// storage and realtime follow the same lines.
#include "devbackend_process.h"
#include "phoenix_client.h"
#include "seed_ids.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using kv::test::DevBackendProcess;
using kv::test::PhoenixClient;
using namespace kv::test::seed;

namespace {

// Bucket name first, then the object name inside it. Upload and public read paths append this
// string whole, while a delete needs the two halves apart, as "autoupdate" and
// "linux/latest.json".
const QString kManifest = QStringLiteral("autoupdate/linux/latest.json");

// Gives an empty string when the answer is not an object or has no code, so a comparison with
// "42501", PostgreSQL's insufficient-privilege state, fails cleanly instead of crashing.
QString code(const QJsonValue &answer)
{
    return answer.toObject().value(QStringLiteral("code")).toString();
}

} // namespace

// Qt Test runs a _data slot before init() prepares the rows it feeds, so the tables cannot hold
// tokens: in the first test there would be none yet, later ones would be left over from an earlier
// row. They carry ids and short account names instead, and tokenOf() turns a name into a token
// inside the test body.
class TestDevBackendRowRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, so one backend process serves the whole class. If it fails, Qt Test does not go
    // on to the test slots.
    void initTestCase() { QVERIFY2(m_backend.start(), "the local backend did not start"); }
    // Runs before each data row as well as before each plain test, so a row may assume the seeded
    // memberships and messages whatever the previous one wrote. The tokens are fetched after the
    // reset, so they are issued against the fresh data. A failed check here keeps the test body
    // from running.
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_cuong = m_backend.signIn(QStringLiteral("cuong.le"), kPassword);
        m_dung = m_backend.signIn(QStringLiteral("dung.pham"), kPassword);
        QVERIFY(!m_cuong.isEmpty() && !m_dung.isEmpty());
    }

    void membershipIsNotWrittenDirectly_data();
    void membershipIsNotWrittenDirectly();
    void addingPeopleChecksWhoAdds_data();
    void addingPeopleChecksWhoAdds();
    void groupsAreMadeWithTheirPeople();
    void ownRowsKeepTheirOwnerGroupAndTime_data();
    void ownRowsKeepTheirOwnerGroupAndTime();
    void pollsVotesAndEditHistoryStayInTheChat();
    void pollOptionsComeOnlyFromTheChat();
    void storageWritesFollowTheBucketRules_data();
    void storageWritesFollowTheBucketRules();
    void bucketDeletesFollowTheSameRules();
    void presenceIsTrackedOnlyUnderOwnId_data();
    void presenceIsTrackedOnlyUnderOwnId();
    void readSyncTopicBelongsToItsUser();

private:
    // Resolves the account names used in the data tables. "cuong" and "dung" reuse the tokens from
    // init(), "service" is the service role, and another non-empty name such as "binh.tran" is
    // taken as a login and signed in anew on each call.
    QString tokenOf(const QString &who) const
    {
        if (who == QLatin1String("cuong"))
            return m_cuong;
        if (who == QLatin1String("dung"))
            return m_dung;
        if (who == QLatin1String("service"))
            return m_backend.serviceRoleToken();
        // An empty name gives an empty token, which is how the presence table expresses a caller
        // who has not signed in.
        return who.isEmpty() ? QString() : m_backend.signIn(who, kPassword);
    }
    // The membership row of a user in a group, as the service role reads it (empty when there is none).
    QJsonObject membership(const QString &group, const QString &user) const
    {
        // Read with the service role so that an empty result speaks of the table and not of what
        // the caller may see. QJsonArray::at() gives an undefined value past the end, so no rows
        // becomes an empty object without a separate check.
        QJsonValue rows;
        m_backend.call("GET", QStringLiteral("/rest/v1/group_members?group_id=eq.%1&user_id=eq.%2").arg(group, user),
                       m_backend.serviceRoleToken(), {}, &rows);
        return rows.toArray().at(0).toObject();
    }
    // Counts what the token's own user gets back, which makes it the counterpart of membership():
    // that one shows what is stored, this one what it opens up. An answer that is not an array
    // counts as 0.
    int visibleMessages(const QString &token, const QString &group) const
    {
        QJsonValue rows;
        m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=id&group_id=eq.") + group, token, {}, &rows);
        return int(rows.toArray().size());
    }
    // A row written as `token`'s user, answered as stored.
    QJsonObject write(const QByteArray &method, const QString &path, const QString &token, const QJsonObject &body) const
    {
        // The Prefer header makes the backend answer with the stored row, including values it
        // filled in such as the id. Without it the helpers below would have no id to return. An
        // answer without rows gives an empty object.
        QJsonValue rows;
        m_backend.call(method, path, token, body, &rows, {{"Prefer", "return=representation"}});
        return rows.toArray().at(0).toObject();
    }
    // The id comes from the backend's answer, so a refused insert shows up as an empty string. The
    // tests check the id, or that of the poll built on it, before relying on it.
    QString cuongsMessageInTech() const
    {
        return write("POST", QStringLiteral("/rest/v1/messages"), m_cuong,
                     QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kCuongId},
                                 {QStringLiteral("content"), QStringLiteral("bản đầu")}})
            .value(QStringLiteral("id"))
            .toString();
    }
    // A poll on a new message of Cường in Phòng Kỹ thuật: its id.
    QString cuongsPollInTech(QString *messageId = nullptr) const
    {
        // The message has to exist first because the poll row points at its id. Callers that also
        // edit the message pass messageId to get it back. The poll starts with two options, the
        // count that pollOptionsComeOnlyFromTheChat() builds on.
        const QString message = cuongsMessageInTech();
        if (messageId)
            *messageId = message;
        return write("POST", QStringLiteral("/rest/v1/polls"), m_cuong,
                     QJsonObject{{QStringLiteral("message_id"), message},
                                 {QStringLiteral("question"), QStringLiteral("Họp lúc nào?")},
                                 {QStringLiteral("options"), QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("Sáng")}},
                                                                       QJsonObject{{QStringLiteral("text"), QStringLiteral("Chiều")}}}},
                                 {QStringLiteral("created_by"), kCuongId}})
            .value(QStringLiteral("id"))
            .toString();
    }
    // Reads an object by its public path with an empty apikey and no bearer token, so the result
    // does not depend on who is signed in. A status other than 200 becomes an empty array, which
    // lets the tests treat "not there" as a value they can compare.
    QByteArray publicObject(const QString &path) const
    {
        QByteArray body;
        return m_backend.request("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {{"apikey", QByteArray()}}, &body) == 200
                   ? body
                   : QByteArray();
    }

    DevBackendProcess m_backend;
    // Tokens of the two main accounts, replaced by init() before each run of a test.
    QString m_cuong;
    QString m_dung;
};

// The caller is the same in these rows, the account behind m_dung; what varies is whose row is
// inserted and where. The last row uses a group the caller does belong to, so membership there
// gives no right to insert into the table either.
void TestDevBackendRowRules::membershipIsNotWrittenDirectly_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");
    QTest::newRow("oneself into the board group") << kBoardGroup << kDungId << QStringLiteral("member");
    QTest::newRow("oneself into another department, as admin") << kTechGroup << kDungId << QStringLiteral("admin");
    QTest::newRow("oneself into other people's direct chat") << kDmAnBinh << kDungId << QStringLiteral("member");
    QTest::newRow("a colleague into one's own group") << kSalesGroup << kCuongId << QStringLiteral("admin");
}

void TestDevBackendRowRules::membershipIsNotWrittenDirectly()
{
    QFETCH(QString, group);
    QFETCH(QString, user);
    QFETCH(QString, role);
    QJsonValue answer;
    // Posts straight to the table, bypassing add_member_to_group, which is the route that may
    // succeed for the same people.
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/group_members"), m_dung,
                            QJsonObject{{QStringLiteral("group_id"), group}, {QStringLiteral("user_id"), user}, {QStringLiteral("role"), role}},
                            &answer),
             403);
    QCOMPARE(code(answer), QStringLiteral("42501"));
    // The status alone would not show that nothing was written, so the table is read back with the
    // service role.
    QVERIFY(membership(group, user).isEmpty());
    // Counts with the token of the person the row would have let in. In the last row that is
    // kCuongId, so m_cuong must still see 0 messages in kSalesGroup. The choice knows two users: a
    // new table row with a third id would need its own token here.
    QCOMPARE(visibleMessages(user == kDungId ? m_dung : m_cuong, group), 0);
}

// The pairs are chosen so that one thing changes at a time. For kDungId into kTechGroup, "dung"
// gets 403 while "an.nguyen" gets 200, even asking for admin. The person added must not be in the
// group beforehand, since the refused cases expect no membership row afterwards.
void TestDevBackendRowRules::addingPeopleChecksWhoAdds_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");
    QTest::newRow("a member adds a colleague") << "dung" << kSalesGroup << kCuongId << "member" << 200;
    QTest::newRow("a member adds a colleague as admin") << "dung" << kSalesGroup << kCuongId << "admin" << 403;
    QTest::newRow("the group's admin adds an admin") << "binh.tran" << kSalesGroup << kCuongId << "admin" << 200;
    QTest::newRow("someone adds themselves to a group they are not in") << "dung" << kTechGroup << kDungId << "member" << 403;
    QTest::newRow("a member adds someone to a direct chat") << "cuong" << kDmBinhCuong << kDungId << "member" << 403;
    QTest::newRow("the administrator adds anyone anywhere") << "an.nguyen" << kTechGroup << kDungId << "admin" << 200;
    // The caller here may add admins to this group, as the third row shows, so the 400 comes from
    // the role's value and not from a lack of rights, which would be 403.
    QTest::newRow("an unknown role") << "binh.tran" << kSalesGroup << kCuongId << "owner" << 400;
}

void TestDevBackendRowRules::addingPeopleChecksWhoAdds()
{
    QFETCH(QString, caller);
    QFETCH(QString, group);
    QFETCH(QString, user);
    QFETCH(QString, role);
    QFETCH(int, status);
    QJsonValue answer;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/add_member_to_group"), tokenOf(caller),
                            QJsonObject{{QStringLiteral("p_group_id"), group}, {QStringLiteral("p_user_id"), user}, {QStringLiteral("p_role"), role}},
                            &answer),
             status);
    const QJsonObject row = membership(group, user);
    // A refused call must leave no row behind, and the test ends there because the repeat below
    // expects 200.
    if (status != 200) {
        QVERIFY(row.isEmpty());
        return;
    }
    QCOMPARE(row.value(QStringLiteral("role")).toString(), role);
    // Asked again, the person stays as they are.
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/add_member_to_group"), tokenOf(caller),
                            QJsonObject{{QStringLiteral("p_group_id"), group}, {QStringLiteral("p_user_id"), user}, {QStringLiteral("p_role"), QStringLiteral("member")}}),
             200);
    // The repeat asks for "member", so in the rows that added an admin this shows that a second
    // call does not lower the role. Where the first call already asked for "member" the two roles
    // are the same.
    QCOMPARE(membership(group, user).value(QStringLiteral("role")).toString(), role);
    // Needs a group with seeded messages: a membership row that did not open the chat would give 0
    // here.
    QVERIFY(visibleMessages(user == kDungId ? m_dung : m_cuong, group) > 0);
}

void TestDevBackendRowRules::groupsAreMadeWithTheirPeople()
{
    // A direct chat: made once, found again from either side, the two people and nobody else.
    QJsonValue dm;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/create_dm_group"), m_dung,
                            QJsonObject{{QStringLiteral("target_user_id"), kCuongId}}, &dm),
             200);
    // The procedure answers with the group id as a bare JSON string, not an object or a list of
    // rows.
    QVERIFY(dm.isString() && !dm.toString().isEmpty());
    // The first pair repeats the original call and the second asks from the other side. Both must
    // return the same id, so the order of the two people plays no part in finding the chat.
    for (const auto &[token, target] : {std::pair{m_dung, kCuongId}, std::pair{m_cuong, kDungId}}) {
        QJsonValue again;
        QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/create_dm_group"), token,
                                QJsonObject{{QStringLiteral("target_user_id"), target}}, &again),
                 200);
        QCOMPARE(again, dm);
    }
    QJsonValue members;
    m_backend.call("GET", QStringLiteral("/rest/v1/group_members?select=user_id&order=user_id&group_id=eq.") + dm.toString(),
                   m_backend.serviceRoleToken(), {}, &members);
    // The whole array is compared, which rules out a third member and a doubled row at once. It
    // relies on order=user_id and on kCuongId sorting before kDungId.
    QCOMPARE(members.toArray(), (QJsonArray{QJsonObject{{QStringLiteral("user_id"), kCuongId}},
                                            QJsonObject{{QStringLiteral("user_id"), kDungId}}}));
    // A direct chat with oneself is turned down as a bad request, not as a missing right.
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/create_dm_group"), m_dung,
                            QJsonObject{{QStringLiteral("target_user_id"), kDungId}}),
             400);

    // An ordinary group: the creator as its admin, the chosen people as members.
    QJsonValue group;
    // The creator's own id is put among the chosen members on purpose: the checks below then show
    // that being listed does not turn the creator's admin role into member.
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/create_group"), m_dung,
                            QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Dự án Bắc")}, {QStringLiteral("p_type"), QStringLiteral("normal")},
                                        {QStringLiteral("p_description"), QJsonValue()},
                                        {QStringLiteral("p_member_ids"), QJsonArray{kCuongId, kDungId}}},
                            &group),
             200);
    QCOMPARE(membership(group.toString(), kDungId).value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
    QCOMPARE(membership(group.toString(), kCuongId).value(QStringLiteral("role")).toString(), QStringLiteral("member"));
    QCOMPARE(visibleMessages(m_cuong, group.toString()), 0); // readable (no messages yet), not refused
    // Someone who was not listed must not end up in the group.
    QVERIFY(membership(group.toString(), kBinhId).isEmpty());

    // Topic and notification channels are the administrator's.
    QJsonValue refused;
    // The same caller could create a "normal" group just above, so the type is what makes the
    // difference.
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/create_group"), m_dung,
                            QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Kênh")}, {QStringLiteral("p_type"), QStringLiteral("topic")}}, &refused),
             403);
    QCOMPARE(code(refused), QStringLiteral("42501"));
    QJsonValue channel;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/create_group"), tokenOf(QStringLiteral("an.nguyen")),
                            QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Kênh")}, {QStringLiteral("p_type"), QStringLiteral("bot")}}, &channel),
             200);
    // The rule for the creator holds for channels too: whoever makes one becomes its admin.
    QCOMPARE(membership(channel.toString(), kAdminId).value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
}

// The values column is the complete request body: a PATCH carries just the column under test, the
// POST a whole row that would be fine without its created_at.
void TestDevBackendRowRules::ownRowsKeepTheirOwnerGroupAndTime_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QJsonObject>("values");
    QTest::newRow("edit: the author as someone else") << QByteArray("PATCH") << QJsonObject{{QStringLiteral("sender_id"), kDungId}};
    QTest::newRow("edit: into a group the author is not in") << QByteArray("PATCH") << QJsonObject{{QStringLiteral("group_id"), kSalesGroup}};
    // The author belongs to the target group as well, so this row fails for moving the message and
    // not for lacking membership. The row above covers a group the author is not in.
    QTest::newRow("edit: into another group of the author") << QByteArray("PATCH") << QJsonObject{{QStringLiteral("group_id"), kBoardGroup}};
    QTest::newRow("edit: another time") << QByteArray("PATCH") << QJsonObject{{QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00+00:00")}};
    QTest::newRow("new message: a time of one's choosing") << QByteArray("POST")
                                                           << QJsonObject{{QStringLiteral("group_id"), kTechGroup}, {QStringLiteral("sender_id"), kCuongId},
                                                                          {QStringLiteral("content"), QStringLiteral("cũ")},
                                                                          {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00+00:00")}};
}

void TestDevBackendRowRules::ownRowsKeepTheirOwnerGroupAndTime()
{
    QFETCH(QByteArray, method);
    QFETCH(QJsonObject, values);
    const QString id = cuongsMessageInTech();
    QVERIFY(!id.isEmpty());
    // Takes a raw query filter and reads with the service role, so rows hidden from the author
    // would still turn up. The columns selected are the ones that must not change.
    const auto stored = [&](const QString &filter) {
        QJsonValue rows;
        m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=id,group_id,sender_id,created_at&") + filter,
                       m_backend.serviceRoleToken(), {}, &rows);
        return rows.toArray();
    };
    const QString mine = QStringLiteral("id=eq.") + id;
    const QJsonArray before = stored(mine);
    // Guards the later comparison: two empty arrays would be equal too and prove nothing.
    QCOMPARE(before.size(), 1);
    // A PATCH is aimed at the existing message through its id filter, while a POST goes to the
    // bare table path.
    const QString path = method == "PATCH" ? QStringLiteral("/rest/v1/messages?id=eq.") + id : QStringLiteral("/rest/v1/messages");
    QJsonValue answer;
    QCOMPARE(m_backend.call(method, path, m_cuong, values, &answer), 403);
    QCOMPARE(code(answer), QStringLiteral("42501"));
    QCOMPARE(stored(mine), before);
    // A message inserted by the POST row would have a new id and escape the check by id, so it is
    // looked up by its text. The text is not ASCII and has to be percent-encoded to go into the
    // query.
    QVERIFY(stored(QStringLiteral("content=eq.") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("cũ")))).isEmpty());
    // The author's own edit of the text still goes through.
    QCOMPARE(m_backend.call("PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + id, m_cuong,
                            QJsonObject{{QStringLiteral("content"), QStringLiteral("bản sửa")}}),
             204);
}

void TestDevBackendRowRules::pollsVotesAndEditHistoryStayInTheChat()
{
    // Both listen to votes; only the chat's member hears of one.
    PhoenixClient cuong(m_backend), dung(m_backend);
    QVERIFY(cuong.waitConnected() && dung.waitConnected());
    // Both joins succeed with the same topic and the same table. The difference between the two
    // users shows later, in which changes are delivered.
    for (auto &[client, token] : {std::pair{&cuong, m_cuong}, std::pair{&dung, m_dung}}) {
        client->push(QStringLiteral("realtime:votes"), QStringLiteral("phx_join"),
                     kv::test::phoenixJoin(token, QJsonArray{kv::test::phoenixChanges(QStringLiteral("poll_votes"))}));
        QCOMPARE(client->waitStatus(), QStringLiteral("ok"));
    }
    QString message;
    const QString poll = cuongsPollInTech(&message);
    QVERIFY(!poll.isEmpty());
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/poll_votes"), m_cuong,
                            QJsonObject{{QStringLiteral("poll_id"), poll}, {QStringLiteral("user_id"), kCuongId}, {QStringLiteral("option_index"), 1}}),
             201);
    // Editing the message is what creates the history row that the third query below looks for.
    QCOMPARE(m_backend.call("PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + message, m_cuong,
                            QJsonObject{{QStringLiteral("content"), QStringLiteral("bản sửa")}}),
             204);
    // The change arrives some time after the insert was answered, hence the polling comparison.
    // Its absence cannot be waited for in that way, so the other client is counted after this one
    // has received the vote and after its own sync() has succeeded.
    QTRY_COMPARE(cuong.changes().size(), 1);
    QVERIFY(dung.sync());
    QCOMPARE(dung.changes().size(), 0);

    // The explicit QString matters when string concatenation is set to yield a QStringBuilder
    // expression, which would not fit the list directly.
    const QStringList queries{QString(QStringLiteral("polls?id=eq.") + poll), QString(QStringLiteral("poll_votes?poll_id=eq.") + poll),
                              QString(QStringLiteral("message_edit_history?message_id=eq.") + message)};
    for (const QString &query : queries) {
        QJsonValue mine, theirs;
        // Both users get 200: rows of a foreign chat are left out of the answer, not refused. The
        // test made one poll, one vote and one edit, so the member sees exactly one row per query.
        QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/") + query, m_cuong, {}, &mine), 200);
        QCOMPARE(m_backend.call("GET", QStringLiteral("/rest/v1/") + query, m_dung, {}, &theirs), 200);
        QVERIFY2(mine.toArray().size() == 1, qPrintable(query));
        QVERIFY2(theirs.toArray().isEmpty(), qPrintable(query));
    }
}

void TestDevBackendRowRules::pollOptionsComeOnlyFromTheChat()
{
    const QString poll = cuongsPollInTech();
    // Fetches the poll again on each call, so the counts below reflect what is stored and not an
    // earlier answer.
    const auto options = [&] {
        QJsonValue rows;
        m_backend.call("GET", QStringLiteral("/rest/v1/polls?select=options&id=eq.") + poll, m_cuong, {}, &rows);
        return rows.toArray().at(0).toObject().value(QStringLiteral("options")).toArray();
    };
    const QJsonObject add{{QStringLiteral("p_poll_id"), poll}, {QStringLiteral("p_text"), QStringLiteral("Tối")}};
    QJsonValue answer;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/poll_add_option"), m_dung, add, &answer), 403);
    QCOMPARE(code(answer), QStringLiteral("42501"));
    // Still the two options the poll was made with. The same request with a member's token then
    // brings the count to 3, so the refusal above was not caused by the request itself.
    QCOMPARE(options().size(), 2);
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/poll_add_option"), m_cuong, add), 200);
    QCOMPARE(options().size(), 3);
}

// Paths begin with the bucket name. The two rows for a.txt in kTechGroup share one path and differ
// in the caller, so membership of the group named in the path decides between 200 and 403.
void TestDevBackendRowRules::storageWritesFollowTheBucketRules_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("a member replaces the update manifest") << "dung" << kManifest << 403;
    QTest::newRow("the service role publishes it") << "service" << kManifest << 200;
    QTest::newRow("a chat file in one's own group") << "cuong" << QString(QStringLiteral("chat-files/chat/") + kTechGroup + QStringLiteral("/a.txt")) << 200;
    QTest::newRow("a chat file in another department's group") << "dung" << QString(QStringLiteral("chat-files/chat/") + kTechGroup + QStringLiteral("/a.txt")) << 403;
    QTest::newRow("a chat file outside any group's folder") << "cuong" << QStringLiteral("chat-files/avatars/a.txt") << 403;
}

void TestDevBackendRowRules::storageWritesFollowTheBucketRules()
{
    QFETCH(QString, who);
    QFETCH(QString, path);
    QFETCH(int, status);
    // Taken before the upload because a refused write has to leave this content in place. For a
    // file that does not exist yet it is empty, and must stay so.
    const QByteArray before = publicObject(path);
    const QByteArray content = R"({"version":"9.9.9","url":"https://elsewhere.example/evil.tar.gz"})";
    // With x-upsert a POST may replace an existing object. That makes the manifest rows about the
    // right to write and not about the name being taken.
    QCOMPARE(m_backend.request("POST", QStringLiteral("/storage/v1/object/") + path, content,
                               {{"Authorization", "Bearer " + tokenOf(who).toUtf8()}, {"x-upsert", "true"}}),
             status);
    // Reads the content back in both outcomes: the new bytes after a 200, the earlier ones after a
    // refusal.
    QCOMPARE(publicObject(path), status == 200 ? content : before);
}

void TestDevBackendRowRules::bucketDeletesFollowTheSameRules()
{
    // Without the bucket name, since the delete request carries the bucket in its path and the
    // object names in its body.
    const QString chatFile = QStringLiteral("chat/") + kTechGroup + QStringLiteral("/b.txt");
    QCOMPARE(m_backend.request("POST", QStringLiteral("/storage/v1/object/chat-files/") + chatFile, "tệp",
                               {{"Authorization", "Bearer " + m_cuong.toUtf8()}}),
             200);
    const QByteArray manifest = publicObject(kManifest);
    // An empty manifest would make the comparison after the refused deletes pass without meaning
    // anything.
    QVERIFY(!manifest.isEmpty());
    // Returns how many objects the backend reports as removed. A delete that is not permitted is
    // recognised by a count of 0, so the status is not looked at.
    const auto remove = [&](const QString &token, const QString &bucket, const QString &name) {
        QJsonValue removed;
        m_backend.call("DELETE", QStringLiteral("/storage/v1/object/") + bucket, token,
                       QJsonObject{{QStringLiteral("prefixes"), QJsonArray{name}}}, &removed);
        return removed.toArray().size();
    };
    QCOMPARE(remove(m_dung, QStringLiteral("autoupdate"), QStringLiteral("linux/latest.json")), 0);
    QCOMPARE(remove(m_dung, QStringLiteral("chat-files"), chatFile), 0);
    // Đức shares the chat but not the file: he neither deletes nor replaces it.
    const QString duc = m_backend.signIn(QStringLiteral("duc.hoang"), kPassword);
    QCOMPARE(remove(duc, QStringLiteral("chat-files"), chatFile), 0);
    QCOMPARE(m_backend.request("POST", QStringLiteral("/storage/v1/object/chat-files/") + chatFile, "của Đức",
                               {{"Authorization", "Bearer " + duc.toUtf8()}, {"x-upsert", "true"}}),
             403);
    // The counts are what the backend says; these two reads confirm that the stored bytes are
    // still the original ones after the refused deletes and the refused replacement.
    QCOMPARE(publicObject(kManifest), manifest);
    QCOMPARE(publicObject(QStringLiteral("chat-files/") + chatFile), QByteArray("tệp"));
    // The uploader's own delete, sent in the same form, removes 1 object. This shows that the
    // zeros above came from who was asking.
    QCOMPARE(remove(m_cuong, QStringLiteral("chat-files"), chatFile), 1);
    QVERIFY(publicObject(QStringLiteral("chat-files/") + chatFile).isEmpty());
}

// The key is the user id a client claims to be, while the token says who it is. An empty account
// name means joining with no token.
void TestDevBackendRowRules::presenceIsTrackedOnlyUnderOwnId_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the anon key as the administrator") << QString() << kAdminId << false;
    QTest::newRow("a member as a colleague") << "dung" << kCuongId << false;
    QTest::newRow("a member as themselves") << "dung" << kDungId << true;
}

void TestDevBackendRowRules::presenceIsTrackedOnlyUnderOwnId()
{
    QFETCH(QString, who);
    QFETCH(QString, key);
    QFETCH(bool, shown);
    PhoenixClient watcher(m_backend), client(m_backend);
    QVERIFY(watcher.waitConnected() && client.waitConnected());
    // The watcher joins before the other client tracks anything, so that it is present when the
    // presence change is sent out.
    watcher.push(QStringLiteral("realtime:online-users"), QStringLiteral("phx_join"), kv::test::phoenixJoin(m_cuong, {}, false, kCuongId));
    QCOMPARE(watcher.waitStatus(), QStringLiteral("ok"));
    client.push(QStringLiteral("realtime:online-users"), QStringLiteral("phx_join"), kv::test::phoenixJoin(tokenOf(who), {}, false, key));
    // Joining under someone else's key is still answered with ok. The claim is judged at the track
    // message that follows.
    QCOMPARE(client.waitStatus(), QStringLiteral("ok"));
    client.push(QStringLiteral("realtime:online-users"), QStringLiteral("presence"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("track")},
                            {QStringLiteral("payload"), QJsonObject{{QStringLiteral("user_id"), key}}}});
    QCOMPARE(client.waitStatus(), shown ? QStringLiteral("ok") : QStringLiteral("error"));
    // Both clients are synced before the frames are read, because in the refused rows the test
    // looks for something that must not have arrived.
    QVERIFY(client.sync() && watcher.sync());
    bool seen = false;
    // Looks through the joins of each presence_diff received. The watcher sends no track message
    // itself, so when the claimed key is its own id, kCuongId, finding it here would point to the
    // other client.
    for (const auto &f : watcher.framesOf(QStringLiteral("presence_diff")))
        seen = seen || f.value(QStringLiteral("payload")).toObject().value(QStringLiteral("joins")).toObject().contains(key);
    QCOMPARE(seen, shown);
}

void TestDevBackendRowRules::readSyncTopicBelongsToItsUser()
{
    const QString cuongsTopic = QStringLiteral("realtime:read-sync:") + kCuongId;
    // Tried with no token and with another member's token. Each attempt uses a new client, so
    // replies from one cannot be mistaken for those of the other.
    for (const QString &token : {QString(), m_dung}) {
        PhoenixClient intruder(m_backend);
        QVERIFY(intruder.waitConnected());
        intruder.push(cuongsTopic, QStringLiteral("phx_join"), kv::test::phoenixJoin(token));
        QCOMPARE(intruder.waitStatus(), QStringLiteral("error"));
        // Not joined: a broadcast there reaches nobody.
        intruder.push(cuongsTopic, QStringLiteral("broadcast"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), QStringLiteral("read_synced")},
                                  {QStringLiteral("payload"), QJsonObject{{QStringLiteral("group_id"), kTechGroup}}}});
        QCOMPARE(intruder.waitStatus(), QStringLiteral("error"));
    }
    PhoenixClient own(m_backend);
    QVERIFY(own.waitConnected());
    own.push(cuongsTopic, QStringLiteral("phx_join"), kv::test::phoenixJoin(m_cuong));
    QCOMPARE(own.waitStatus(), QStringLiteral("ok"));
    // Switching the joined channel to another user's token ends it.
    own.push(cuongsTopic, QStringLiteral("access_token"), QJsonObject{{QStringLiteral("access_token"), m_dung}});
    // The close frame is sent by the server in its own time, so the test polls for it. Exactly one
    // is expected for the single joined topic.
    QTRY_COMPARE(own.framesOf(QStringLiteral("phx_close")).size(), 1);
}

// Supplies main() with a QCoreApplication, which gives the sockets and processes an event loop
// without needing a display. The .moc include below is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestDevBackendRowRules)
#include "tst_devbackend_row_rules.moc"
