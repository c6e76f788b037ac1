// The local backend's rules on chats, met by Cường (Phòng Kỹ thuật, a plain member of "Nhóm Marketing", which
// he made), Dung (Phòng Kinh doanh, an admin of "Nhóm Marketing") and Bình (in neither Phòng Kỹ thuật nor
// "Nhóm Marketing"): polls and votes stay in their chat, a group is changed only by its admins and the
// administrators, hiding a message needs its chat, members write no system notices but the poll notices,
// the texts and addresses a group, poll, profile, chat tag or reaction keeps are bounded, and only
// administrators make groups other than normal ones directly.
#include "devbackend_process.h"
#include "seed_ids.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace tst_devbackend_chat_rules {

using kv::test::DevBackendProcess;
using namespace kv::test::seed;

namespace {

const QString kMarketing = QStringLiteral("b0000000-0000-4000-8000-0000000000e1");
const QString kMarketingName = QStringLiteral("Nhóm Marketing");

QString code(const QJsonValue &answer)
{
    return answer.toObject().value(QStringLiteral("code")).toString();
}

QJsonObject obj(std::initializer_list<std::pair<const char *, QJsonValue>> values)
{
    QJsonObject o;
    for (const auto &[k, v] : values)
        o.insert(QString::fromLatin1(k), v);
    return o;
}

} // namespace

class TestDevBackendChatRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_backend.start(), "the local backend did not start"); }
    void init()
    {
        QVERIFY(m_backend.resetData());
        for (const char *user : {"cuong.le", "dung.pham", "binh.tran", "an.nguyen"})
            m_tokens.insert(QString::fromLatin1(user).section(u'.', 0, 0), m_backend.signIn(QString::fromLatin1(user), kPassword));
    }

    void pollsAndVotesNeedTheChat();
    void groupsChangeOnlyByTheirAdmins_data();
    void groupsChangeOnlyByTheirAdmins();
    void groupTextsAndPicturesAreBounded_data();
    void groupTextsAndPicturesAreBounded();
    void hidingNeedsTheChat();
    void membersWriteNoSystemNotices_data();
    void membersWriteNoSystemNotices();
    void aMessageDoesNotTurnIntoANotice();
    void storedTextsAreBounded_data();
    void storedTextsAreBounded();

private:
    QString token(const QString &who) const { return m_tokens.value(who); }
    QJsonArray read(const QString &pathAndQuery) const
    {
        QJsonValue rows;
        m_backend.call("GET", QStringLiteral("/rest/v1/") + pathAndQuery, m_backend.serviceRoleToken(), {}, &rows);
        return rows.toArray();
    }
    // A row written as `who`, answered as stored (empty when refused); the status in `status`.
    QJsonObject write(const QByteArray &method, const QString &path, const QString &who, const QJsonObject &body,
                      int *status = nullptr, QJsonValue *answer = nullptr) const
    {
        QJsonValue rows;
        const int s = m_backend.call(method, QStringLiteral("/rest/v1/") + path, token(who), body, &rows,
                                     {{"Prefer", "return=representation"}});
        if (status)
            *status = s;
        if (answer)
            *answer = rows;
        return rows.toArray().at(0).toObject();
    }
    // A poll of `who` on a new message of theirs in `group`, with the options "Sáng" and "Chiều": its
    // message id (the poll's id in `pollId`).
    QString pollIn(const QString &who, const QString &group, const QString &userId, QString *pollId = nullptr,
                   bool anonymous = false) const
    {
        const QString message = write("POST", QStringLiteral("messages"), who,
                                      obj({{"group_id", group}, {"sender_id", userId}, {"content", QStringLiteral("Họp lúc nào?")},
                                           {"content_type", QStringLiteral("poll")}}))
                                    .value(QStringLiteral("id"))
                                    .toString();
        const QString poll = write("POST", QStringLiteral("polls"), who,
                                   obj({{"message_id", message}, {"question", QStringLiteral("Họp lúc nào?")},
                                        {"options", QJsonArray{obj({{"text", QStringLiteral("Sáng")}}), obj({{"text", QStringLiteral("Chiều")}})}},
                                        {"anonymous", anonymous}, {"created_by", userId}}))
                                 .value(QStringLiteral("id"))
                                 .toString();
        if (pollId)
            *pollId = poll;
        return poll.isEmpty() ? QString() : message;
    }

    DevBackendProcess m_backend;
    QHash<QString, QString> m_tokens; // by first name: cuong, dung, binh, an
};

void TestDevBackendChatRules::pollsAndVotesNeedTheChat()
{
    QString techPoll, salesPoll;
    const QString techMessage = pollIn(QStringLiteral("cuong"), kTechGroup, kCuongId, &techPoll);
    QVERIFY(!pollIn(QStringLiteral("dung"), kSalesGroup, kDungId, &salesPoll).isEmpty());
    QVERIFY(!techMessage.isEmpty());
    const auto votesOf = [&](const QString &poll) { return read(QStringLiteral("poll_votes?poll_id=eq.") + poll).size(); };

    // A member of another department votes in the chat's poll, and adds a poll to its message.
    int status = 0;
    QJsonValue answer;
    write("POST", QStringLiteral("poll_votes"), QStringLiteral("dung"),
          obj({{"poll_id", techPoll}, {"user_id", kDungId}, {"option_index", 0}}), &status, &answer);
    QCOMPARE(status, 403);
    QCOMPARE(code(answer), QStringLiteral("42501"));
    QCOMPARE(votesOf(techPoll), 0);
    write("POST", QStringLiteral("polls"), QStringLiteral("dung"),
          obj({{"message_id", techMessage}, {"question", QStringLiteral("Của tôi?")}, {"created_by", kDungId}}), &status);
    QCOMPARE(status, 403);
    // A member of the chat adds a poll to a colleague's message.
    const QString cuongsText = write("POST", QStringLiteral("messages"), QStringLiteral("cuong"),
                                     obj({{"group_id", kBoardGroup}, {"sender_id", kCuongId}, {"content", QStringLiteral("chào")}}))
                                   .value(QStringLiteral("id"))
                                   .toString();
    write("POST", QStringLiteral("polls"), QStringLiteral("an"),
          obj({{"message_id", cuongsText}, {"question", QStringLiteral("Của ai?")}, {"created_by", kAdminId}}), &status);
    QCOMPARE(status, 403);
    QCOMPARE(read(QStringLiteral("polls?message_id=in.(%1,%2)").arg(techMessage, cuongsText)).size(), 1);

    // Her own vote in her own chat does not move into the other chat's poll, nor her poll onto its message.
    const QJsonObject vote = write("POST", QStringLiteral("poll_votes"), QStringLiteral("dung"),
                                   obj({{"poll_id", salesPoll}, {"user_id", kDungId}, {"option_index", 1}}), &status);
    QCOMPARE(status, 201);
    write("PATCH", QStringLiteral("poll_votes?id=eq.") + vote.value(QStringLiteral("id")).toString(), QStringLiteral("dung"),
          obj({{"poll_id", techPoll}}));
    write("PATCH", QStringLiteral("polls?id=eq.") + salesPoll, QStringLiteral("dung"), obj({{"message_id", techMessage}}));
    QCOMPARE(votesOf(techPoll), 0);
    QCOMPARE(votesOf(salesPoll), 1);
    QCOMPARE(read(QStringLiteral("polls?select=id&message_id=eq.") + techMessage).at(0).toObject().value(QStringLiteral("id")).toString(),
             techPoll);
    // Inside the chat, voting still goes through.
    write("POST", QStringLiteral("poll_votes"), QStringLiteral("cuong"),
          obj({{"poll_id", techPoll}, {"user_id", kCuongId}, {"option_index", 0}}), &status);
    QCOMPARE(status, 201);
}

void TestDevBackendChatRules::groupsChangeOnlyByTheirAdmins_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<bool>("changed");
    const QJsonObject rename = obj({{"name", QStringLiteral("Nhóm Truyền thông")}});
    QTest::newRow("its creator, no longer its admin, renames it") << "cuong" << rename << false;
    QTest::newRow("someone outside it renames it") << "binh" << rename << false;
    QTest::newRow("its admin renames it") << "dung" << rename << true;
    QTest::newRow("its admin describes it") << "dung" << obj({{"description", QStringLiteral("Mới")}}) << true;
    QTest::newRow("its admin sets the picture directly")
        << "dung" << obj({{"avatar_url", QStringLiteral("https://cdn.example/a.png")}}) << false;
    QTest::newRow("its admin makes it a channel") << "dung" << obj({{"type", QStringLiteral("bot")}}) << false;
    QTest::newRow("its admin names another creator") << "dung" << obj({{"created_by", kDungId}}) << false;
    QTest::newRow("the administrator renames it") << "an" << rename << true;
    QTest::newRow("the administrator makes it a channel") << "an" << obj({{"type", QStringLiteral("bot")}}) << false;
}

void TestDevBackendChatRules::groupsChangeOnlyByTheirAdmins()
{
    QFETCH(QString, who);
    QFETCH(QJsonObject, patch);
    QFETCH(bool, changed);
    const QJsonObject before = read(QStringLiteral("groups?id=eq.") + kMarketing).at(0).toObject();
    QCOMPARE(before.value(QStringLiteral("name")).toString(), kMarketingName);
    write("PATCH", QStringLiteral("groups?id=eq.") + kMarketing, who, patch);
    const QJsonObject after = read(QStringLiteral("groups?id=eq.") + kMarketing).at(0).toObject();
    const QString column = patch.keys().first();
    QCOMPARE(after.value(column) == patch.value(column), changed);
    if (!changed)
        QCOMPARE(after, before);
}

void TestDevBackendChatRules::groupTextsAndPicturesAreBounded_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<int>("status");
    const QString longName(301, u'n');
    const QString longText(4001, u'm');
    QTest::newRow("a new group with a name of 300") << "create_group"
                                                    << obj({{"p_name", QString(300, u'n')}, {"p_type", QStringLiteral("normal")}}) << 200;
    QTest::newRow("a new group with a longer name") << "create_group"
                                                    << obj({{"p_name", longName}, {"p_type", QStringLiteral("normal")}}) << 400;
    QTest::newRow("a new group with a long description")
        << "create_group" << obj({{"p_name", QStringLiteral("Bắc")}, {"p_type", QStringLiteral("normal")}, {"p_description", longText}})
        << 400;
    QTest::newRow("a longer name") << "update_group_info" << obj({{"p_group_id", kMarketing}, {"p_name", longName}}) << 400;
    QTest::newRow("a long description")
        << "update_group_info" << obj({{"p_group_id", kMarketing}, {"p_name", QStringLiteral("Bắc")}, {"p_description", longText}}) << 400;
    QTest::newRow("a picture over https") << "update_group_avatar"
                                          << obj({{"p_group_id", kMarketing}, {"p_avatar_url", QStringLiteral("https://cdn.example/a.png")}})
                                          << 200;
    QTest::newRow("a picture of the local object store")
        << "update_group_avatar"
        << obj({{"p_group_id", kMarketing}, {"p_avatar_url", QStringLiteral("http://127.0.0.1:54321/s3/kestrovane-local/a.png")}}) << 200;
    QTest::newRow("a picture over plain http elsewhere")
        << "update_group_avatar" << obj({{"p_group_id", kMarketing}, {"p_avatar_url", QStringLiteral("http://cdn.example/a.png")}}) << 400;
    QTest::newRow("a picture that is a file") << "update_group_avatar"
                                              << obj({{"p_group_id", kMarketing}, {"p_avatar_url", QStringLiteral("file:///etc/passwd")}})
                                              << 400;
    QTest::newRow("a picture that is script") << "update_group_avatar"
                                              << obj({{"p_group_id", kMarketing}, {"p_avatar_url", QStringLiteral("javascript:alert(1)")}})
                                              << 400;
    QTest::newRow("a picture address of 3000 characters")
        << "update_group_avatar"
        << obj({{"p_group_id", kMarketing}, {"p_avatar_url", QString(QStringLiteral("https://cdn.example/") + QString(3000, u'a'))}})
        << 400;
    QTest::newRow("a poll option of 301") << "poll_add_option" << QJsonObject{{QStringLiteral("p_text"), longName}} << 400;
    QTest::newRow("a poll option of 300") << "poll_add_option" << QJsonObject{{QStringLiteral("p_text"), QString(300, u'o')}} << 200;
}

void TestDevBackendChatRules::groupTextsAndPicturesAreBounded()
{
    QFETCH(QString, procedure);
    QFETCH(QJsonObject, args);
    QFETCH(int, status);
    QString poll;
    if (procedure == u"poll_add_option") {
        QVERIFY(!pollIn(QStringLiteral("dung"), kMarketing, kDungId, &poll).isEmpty());
        args.insert(QStringLiteral("p_poll_id"), poll);
    }
    const QJsonArray groupsBefore = read(QStringLiteral("groups?order=id"));
    const QJsonArray pollsBefore = read(QStringLiteral("polls?order=id"));
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/") + procedure, token(QStringLiteral("dung")), args), status);
    if (status != 200) {
        QCOMPARE(read(QStringLiteral("groups?order=id")), groupsBefore);
        QCOMPARE(read(QStringLiteral("polls?order=id")), pollsBefore);
    }
    // Written directly, a poll's options are bounded the same way.
    if (!poll.isEmpty()) {
        const QJsonArray options{obj({{"text", args.value(QStringLiteral("p_text"))}}), obj({{"text", QStringLiteral("Chiều")}})};
        QCOMPARE(m_backend.call("PATCH", QStringLiteral("/rest/v1/polls?id=eq.") + poll, token(QStringLiteral("dung")),
                                obj({{"options", options}})),
                 status == 200 ? 204 : 400);
    }
}

void TestDevBackendChatRules::hidingNeedsTheChat()
{
    const QString message = read(QStringLiteral("messages?select=id&order=created_at&limit=1&group_id=eq.") + kTechGroup)
                                .at(0).toObject().value(QStringLiteral("id")).toString();
    const auto hiddenFor = [&] {
        return read(QStringLiteral("messages?select=hidden_for&id=eq.") + message).at(0).toObject().value(QStringLiteral("hidden_for")).toArray();
    };
    QJsonValue answer;
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/hide_message_for_user"), token(QStringLiteral("dung")),
                            obj({{"p_message_id", message}, {"p_user_id", kDungId}}), &answer),
             403);
    QCOMPARE(code(answer), QStringLiteral("42501"));
    QCOMPARE(hiddenFor(), QJsonArray());
    QCOMPARE(m_backend.call("POST", QStringLiteral("/rest/v1/rpc/hide_message_for_user"), token(QStringLiteral("cuong")),
                            obj({{"p_message_id", message}, {"p_user_id", kCuongId}})),
             200);
    QCOMPARE(hiddenFor(), QJsonArray{kCuongId});
}

void TestDevBackendChatRules::membersWriteNoSystemNotices_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("link"); // "own": Cường's poll in the chat, "other": Dung's in hers, "anonymous", "": none
    QTest::addColumn<int>("status");
    QTest::newRow("a notice of his own") << "cuong" << "Nguyễn Văn An đã xoá Phạm Thị Dung khỏi nhóm" << "" << 403;
    QTest::newRow("a notice of his own, linked to a poll") << "cuong" << "Nguyễn Văn An đã xoá Phạm Thị Dung khỏi nhóm" << "own" << 403;
    QTest::newRow("his vote") << "cuong" << "Lê Văn Cường đã bình chọn \"Chiều\"" << "own" << 201;
    QTest::newRow("his changed votes") << "cuong" << "Lê Văn Cường đã đổi lựa chọn sang \"Sáng\", \"Chiều\"" << "own" << 201;
    QTest::newRow("his added option") << "cuong" << "Lê Văn Cường đã thêm lựa chọn \"Sáng\"" << "own" << 201;
    QTest::newRow("a vote of nobody in particular") << "cuong" << "Ai đó đã bình chọn \"Sáng\"" << "own" << 201;
    QTest::newRow("an anonymous vote") << "cuong" << "1 người dùng đã bình chọn \"Sáng\"" << "anonymous" << 201;
    QTest::newRow("an anonymous vote in a poll that names voters") << "cuong" << "1 người dùng đã bình chọn \"Sáng\"" << "own" << 403;
    QTest::newRow("a colleague's vote") << "cuong" << "Nguyễn Văn An đã bình chọn \"Chiều\"" << "own" << 403;
    QTest::newRow("a vote for an option the poll lacks") << "cuong" << "Lê Văn Cường đã bình chọn \"Tối\"" << "own" << 403;
    QTest::newRow("a vote with more said after it") << "cuong" << "Lê Văn Cường đã bình chọn \"Chiều\". Họp bị huỷ" << "own" << 403;
    QTest::newRow("a vote without its poll") << "cuong" << "Lê Văn Cường đã bình chọn \"Chiều\"" << "" << 403;
    QTest::newRow("a vote linked to another chat's poll") << "cuong" << "Lê Văn Cường đã bình chọn \"Chiều\"" << "other" << 403;
    QTest::newRow("the administrator's notice") << "an" << "Bảo trì lúc 22:00" << "" << 201;
}

void TestDevBackendChatRules::membersWriteNoSystemNotices()
{
    QFETCH(QString, who);
    QFETCH(QString, content);
    QFETCH(QString, link);
    QFETCH(int, status);
    // Cường and the administrator are both in the board group.
    QString pollMessage;
    if (link == u"own" || link == u"anonymous")
        pollMessage = pollIn(QStringLiteral("cuong"), kBoardGroup, kCuongId, nullptr, link == u"anonymous");
    else if (link == u"other")
        pollMessage = pollIn(QStringLiteral("dung"), kSalesGroup, kDungId);
    QVERIFY(link.isEmpty() || !pollMessage.isEmpty());
    QJsonObject row = obj({{"group_id", kBoardGroup}, {"sender_id", who == u"an" ? kAdminId : kCuongId}, {"content", content},
                           {"content_type", QStringLiteral("system")}});
    if (!pollMessage.isEmpty())
        row.insert(QStringLiteral("metadata"), obj({{"poll_message_id", pollMessage}}));
    int got = 0;
    write("POST", QStringLiteral("messages"), who, row, &got);
    QCOMPARE(got, status);
    int kept = 0;
    for (const QJsonValue &notice : read(QStringLiteral("messages?select=content&content_type=eq.system&group_id=eq.") + kBoardGroup))
        kept += notice.toObject().value(QStringLiteral("content")).toString() == content;
    QCOMPARE(kept, status == 201 ? 1 : 0);
}

void TestDevBackendChatRules::aMessageDoesNotTurnIntoANotice()
{
    const QString id = write("POST", QStringLiteral("messages"), QStringLiteral("cuong"),
                             obj({{"group_id", kTechGroup}, {"sender_id", kCuongId}, {"content", QStringLiteral("Nhóm đã bị khoá")}}))
                           .value(QStringLiteral("id"))
                           .toString();
    QVERIFY(!id.isEmpty());
    int status = 0;
    write("PATCH", QStringLiteral("messages?id=eq.") + id, QStringLiteral("cuong"), obj({{"content_type", QStringLiteral("system")}}), &status);
    QCOMPARE(status, 403);
    QCOMPARE(read(QStringLiteral("messages?select=content_type&id=eq.") + id).at(0).toObject().value(QStringLiteral("content_type")).toString(),
             QStringLiteral("text"));
    // His own edit of the text still goes through.
    write("PATCH", QStringLiteral("messages?id=eq.") + id, QStringLiteral("cuong"), obj({{"content", QStringLiteral("Sửa")}}), &status);
    QCOMPARE(status, 200);
}

void TestDevBackendChatRules::storedTextsAreBounded_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path"); // "{cuong}" is Cường's id
    QTest::addColumn<QJsonObject>("body"); // a reaction goes on the tech group's first message
    QTest::addColumn<int>("status");
    const QString profile = QStringLiteral("profiles?id=eq.{cuong}");
    const auto reaction = [](const QString &emoji) {
        return obj({{"user_id", kCuongId}, {"group_id", kTechGroup}, {"emoji", emoji}});
    };
    QTest::newRow("a display name of 300") << "cuong" << QByteArray("PATCH") << profile << obj({{"display_name", QString(300, u'c')}}) << 204;
    QTest::newRow("a longer display name") << "cuong" << QByteArray("PATCH") << profile << obj({{"display_name", QString(301, u'c')}}) << 400;
    QTest::newRow("a picture over https") << "cuong" << QByteArray("PATCH") << profile
                                          << obj({{"avatar_url", QStringLiteral("https://cdn.example/c.png")}}) << 204;
    QTest::newRow("a picture of the local object store")
        << "cuong" << QByteArray("PATCH") << profile
        << obj({{"avatar_url", QStringLiteral("http://127.0.0.1:54321/s3/kestrovane-local/c.png")}}) << 204;
    QTest::newRow("no picture") << "cuong" << QByteArray("PATCH") << profile << obj({{"avatar_url", QJsonValue()}}) << 204;
    QTest::newRow("a picture over plain http elsewhere") << "cuong" << QByteArray("PATCH") << profile
                                                         << obj({{"avatar_url", QStringLiteral("http://cdn.example/c.png")}}) << 400;
    QTest::newRow("a picture that is script") << "cuong" << QByteArray("PATCH") << profile
                                              << obj({{"avatar_url", QStringLiteral("javascript:alert(1)")}}) << 400;
    QTest::newRow("a chat tag of 40") << "cuong" << QByteArray("POST") << "chat_tags" << obj({{"name", QString(40, u't')}}) << 201;
    QTest::newRow("a longer chat tag") << "cuong" << QByteArray("POST") << "chat_tags" << obj({{"name", QString(41, u't')}}) << 400;
    QTest::newRow("a reaction") << "cuong" << QByteArray("POST") << "message_reactions" << reaction(QStringLiteral("👍🏽")) << 201;
    QTest::newRow("a reaction of markup") << "cuong" << QByteArray("POST") << "message_reactions"
                                          << reaction(QStringLiteral("<b>") + QString(1000, u'x') + QStringLiteral("</b>")) << 400;
    QTest::newRow("a normal group made directly") << "cuong" << QByteArray("POST") << "groups"
                                                  << obj({{"name", QStringLiteral("Nhóm riêng")}, {"created_by", kCuongId}}) << 201;
    QTest::newRow("a channel made directly by a member")
        << "cuong" << QByteArray("POST") << "groups"
        << obj({{"name", QStringLiteral("Kênh riêng")}, {"type", QStringLiteral("bot")}, {"created_by", kCuongId}}) << 403;
    QTest::newRow("an announcement group made directly by a member")
        << "cuong" << QByteArray("POST") << "groups"
        << obj({{"name", QStringLiteral("Thông báo")}, {"type", QStringLiteral("announcement")}, {"created_by", kCuongId}}) << 403;
    QTest::newRow("a channel made directly by the administrator")
        << "an" << QByteArray("POST") << "groups"
        << obj({{"name", QStringLiteral("Kênh mới")}, {"type", QStringLiteral("bot")}, {"created_by", kAdminId}}) << 201;
}

void TestDevBackendChatRules::storedTextsAreBounded()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    path.replace(QStringLiteral("{cuong}"), kCuongId);
    if (path == u"message_reactions")
        body.insert(QStringLiteral("message_id"), read(QStringLiteral("messages?select=id&order=created_at&limit=1&group_id=eq.") + kTechGroup)
                                                      .at(0).toObject().value(QStringLiteral("id")));
    const QString table = path.section(u'?', 0, 0);
    const QJsonArray before = read(table + QStringLiteral("?order=id"));
    QCOMPARE(m_backend.call(method, QStringLiteral("/rest/v1/") + path, token(who), body), status);
    if (status >= 400)
        QCOMPARE(read(table + QStringLiteral("?order=id")), before);
}

} // namespace tst_devbackend_chat_rules

QTEST_GUILESS_MAIN(tst_devbackend_chat_rules::TestDevBackendChatRules)
#include "tst_devbackend_chat_rules.moc"
