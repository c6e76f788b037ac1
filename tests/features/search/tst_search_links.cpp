// The chat deep link (written here, decoded by the router), highlighting, and how found people, chats
// and messages are shown.
#include "features/search/search_hits.h"
#include "features/search/search_links.h"
#include "router/route_table.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through fromJson, so the tests use profiles parsed the way JSON rows are. The defaults make
// an active member, and a test names a role or status only where it matters.
Profile profile(const QString &id, const QString &name, const QString &role = u"member"_s, const QString &status = u"active"_s)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"role"_s, role}, {u"status"_s, status}}).value();
}

// A non-empty peer adds the two direct-message fields, and the name then serves as both the chat's
// and the peer's name. matchPeople() can tell from the peer id that a chat with that person
// exists.
GroupWithPreview group(const QString &id, const QString &name, const QString &type, const QString &peer = {})
{
    QJsonObject json{{u"group"_s, QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"type"_s, type}}}};
    if (!peer.isEmpty()) {
        json.insert(u"dm_peer_id"_s, peer);
        json.insert(u"dm_peer_name"_s, name);
    }
    return GroupWithPreview::fromJson(json).value();
}

// The sender's name comes from the embedded "profiles" object; the sender's id and the time are
// fixed, as no test here looks at them.
Message message(const QString &id, const QString &groupId, const QString &content, const QString &sender)
{
    return Message::fromJson(QJsonObject{{u"id"_s, id},
                                         {u"group_id"_s, groupId},
                                         {u"sender_id"_s, u"u9"_s},
                                         {u"content"_s, content},
                                         {u"content_type"_s, u"text"_s},
                                         {u"created_at"_s, u"2025-03-05T08:00:00Z"_s},
                                         {u"profiles"_s, QJsonObject{{u"display_name"_s, sender}}}})
        .value();
}

} // namespace

// Plain functions are checked here with hand-made input, without a backend, a clock or a
// container. The link test runs both ways: chatDeepLink() must produce the text, and
// matchLocation() must read the same values back out of it. The other tests feed small lists to
// the match functions and check which hits come back, in which order and with which labels.
class TestSearchLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deepLink_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("messageId");
        // A QVariant, so that "no search" (invalid) differs from a search text: deepLink() turns
        // an invalid value into nullopt, and the link then has no "search" part.
        QTest::addColumn<QVariant>("search");
        QTest::addColumn<QString>("link");
        QTest::newRow("global") << u"g1"_s << u"m1"_s << QVariant() << u"/chat/g1?jumpTo=m1"_s;
        // The blank becomes %20 and the ampersand %26; left bare, the ampersand would end the
        // value after "a b".
        QTest::newRow("scoped, space and ampersand") << u"g1"_s << u"m1"_s << QVariant(u"a b&c"_s)
                                                     << u"/chat/g1?jumpTo=m1&search=a%20b%26c"_s;
        // Hyphens, digits and letters need no encoding, so ids of this form stay readable, while
        // "ế" turns into its three UTF-8 bytes, %E1%BA%BF.
        QTest::newRow("backend ids unchanged") << u"b0000000-0000-4000-8000-000000000001"_s
                                               << u"c0000000-0000-4000-8000-000000000002"_s << QVariant(u"tiếng"_s)
                                               << u"/chat/b0000000-0000-4000-8000-000000000001?jumpTo=c0000000-0000-4000-8000-000000000002&search=ti%E1%BA%BFng"_s;
        // Unencoded, this would be read as jumpTo=m followed by a second parameter x=1.
        QTest::newRow("an id that would break the query") << u"g1"_s << u"m&x=1"_s << QVariant() << u"/chat/g1?jumpTo=m%26x%3D1"_s;
    }
    void deepLink()
    {
        QFETCH(QString, group);
        QFETCH(QString, messageId);
        QFETCH(QVariant, search);
        QFETCH(QString, link);
        const std::optional<QString> s = search.isValid() ? std::optional<QString>(search.toString()) : std::nullopt;
        QCOMPARE(chatDeepLink(group, messageId, s), link);

        // The router hands both values back as they were.
        const std::optional<RouteMatch> m = matchLocation(link);
        QVERIFY(m);
        QCOMPARE(m->route->page, u"ChatRoomPage"_s);
        QCOMPARE(m->args.value(u"groupId"_s).toString(), group);
        QCOMPARE(m->args.value(u"jumpTo"_s).toString(), messageId);
        // Without a "search" part the argument reads as an empty string, so one comparison serves
        // both cases.
        QCOMPARE(m->args.value(u"search"_s).toString(), search.isValid() ? search.toString() : QString());
    }

    void highlight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("styled");
        QTest::newRow("case-insensitive") << u"Báo Cáo"_s << u"báo"_s << u"<b><font color=\"g\">Báo</font></b> Cáo"_s;
        // Unlike the search for people, which finds "Nguyễn" from "nguyen", highlighting compares
        // accents: "bao" marks nothing in "Báo cáo".
        QTest::newRow("accent-sensitive") << u"Báo cáo"_s << u"bao"_s << u"Báo cáo"_s;
        // The scan goes on behind a hit: "aa" is found at 0, the next look starts at 2, and the
        // single "a" left over is no match.
        QTest::newRow("non-overlapping") << u"aaa"_s << u"aa"_s << u"<b><font color=\"g\">aa</font></b>a"_s;
        QTest::newRow("every occurrence") << u"ab ab"_s << u"ab"_s
                                          << u"<b><font color=\"g\">ab</font></b> <b><font color=\"g\">ab</font></b>"_s;
        // The text's own angle brackets come out as entities, so the only tags in the result are
        // the ones added around a hit.
        QTest::newRow("markup stays text") << u"<i>x</i>"_s << u"x"_s << u"&lt;i&gt;<b><font color=\"g\">x</font></b>&lt;/i&gt;"_s;
    }
    void highlight()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QTEST(highlightedStyledText(text, query, u"g"_s), "styled");
    }

    void peopleLeaveOutMeBotsAndDisabled()
    {
        // All five names contain "Nguyễn", so the query matches each of them and only the
        // exclusions decide: the user, the bot and the disabled account drop out, leaving "h" and
        // "k".
        const QList<Profile> profiles{profile(u"me"_s, u"Nguyễn An"_s), profile(u"b"_s, u"Nguyễn Bot"_s, u"bot"_s),
                                      profile(u"x"_s, u"Nguyễn Xuân"_s, u"member"_s, u"disabled"_s),
                                      profile(u"h"_s, u"Nguyễn Hoa"_s), profile(u"k"_s, u"Nguyễn Khánh"_s)};
        const QList<GroupWithPreview> groups{group(u"d1"_s, u"Nguyễn Hoa"_s, u"dm"_s, u"h"_s)};
        const QList<SearchHit> people = matchPeople(profiles, u"me"_s, groups, u"nguyen"_s);
        QCOMPARE(people.size(), 2);
        QCOMPARE(people.at(0).key, u"h"_s);
        // "h" is the peer of the direct chat d1, so the row offers to write to her; "k" has no
        // such chat yet and gets the text for starting one.
        QCOMPARE(people.at(0).text, u"Nhắn tin"_s);
        QCOMPARE(people.at(1).text, u"Bắt đầu trò chuyện"_s);
    }

    void chatsOfEveryType()
    {
        // "ads" matches whatever the case and wherever it stands in the name. The fourth chat
        // lacks it, and the three hits keep the order of the list, which the indexes below rely
        // on.
        const QList<GroupWithPreview> groups{group(u"1"_s, u"Kênh Ads"_s, u"bot"_s), group(u"2"_s, u"Ads nội bộ"_s, u"announcement"_s),
                                             group(u"3"_s, u"Ads chủ đề"_s, u"topic"_s), group(u"4"_s, u"Khác"_s, u"normal"_s)};
        const QList<SearchHit> chats = matchChats(groups, u"ads"_s);
        QCOMPARE(chats.size(), 3);
        QCOMPARE(chats.at(0).badge, u"Bot"_s);
        QCOMPARE(chats.at(0).typeIcon, u"chip"_s);
        QCOMPARE(chats.at(1).badge, u"Nhóm trò chuyện"_s);
        QCOMPARE(chats.at(2).typeIcon, u"hash"_s);
    }

    void messageRows()
    {
        const QList<GroupWithPreview> groups{group(u"g1"_s, u"Phòng Kỹ thuật"_s, u"normal"_s)};
        // The first text has a run of blanks and a line break, which must each shrink to one blank
        // to fit a single-line row. The second message belongs to a chat that is missing from the
        // groups, so its sender has to serve as the title.
        const QList<Message> found{message(u"m1"_s, u"g1"_s, u"xin   chào\ncả nhà"_s, u"Bình"_s),
                                   message(u"m2"_s, u"gone"_s, u"chào"_s, u"Cường"_s)};
        const QList<SearchHit> global = messageHits(found, groups, false);
        QCOMPARE(global.at(0).title, u"Phòng Kỹ thuật"_s);
        QCOMPARE(global.at(0).typeIcon, u"group"_s);
        QCOMPARE(global.at(0).text, u"Bình: xin chào cả nhà"_s);
        QCOMPARE(global.at(1).title, u"Cường"_s); // its chat is not in the list
        QCOMPARE(global.at(1).typeIcon, QString());
        // Within one chat its name would be the same on each row, so the sender moves up into the
        // title and the "Bình: " prefix falls away.
        const QList<SearchHit> scoped = messageHits(found, groups, true);
        QCOMPARE(scoped.at(0).title, u"Bình"_s);
        QCOMPARE(scoped.at(0).text, u"xin chào cả nhà"_s);
    }
};

QTEST_GUILESS_MAIN(TestSearchLinks)
#include "tst_search_links.moc"
