// The chat list's rules without a backend: the preview line, the filters and the search over one list,
// the readers under the user's own message, the kind labels and toasts, and the notification channels'
// sections.
#include "features/chat/chat_list/channels/channel_sections.h"
#include "features/chat/chat_list/chat_list_build.h"
#include "features/chat/chat_list/chat_list_models.h"
#include "features/chat/chat_list/chat_row_actions.h"
#include "features/chat/chat_list/chat_row_state.h"
#include "features/chat/chat_list/chat_row_text.h"
#include "utils/clock.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The id that stands for the current user. An entry is "mine" when its lastMessageSenderId equals
// this value, so the cases switch between own and foreign messages by changing that one field.
const QString kMe = u"me"_s;
// A fixed moment in UTC, so the ages worked out from it do not depend on the day or time zone of
// the run. Entries made by chat() with a message carry it, and timeFollowsTheClock() sets its
// clock relative to it.
const QDateTime kAt(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC);

// Goes through the JSON parser instead of filling fields. The result is dereferenced unchecked, so
// id and type must be enough for Group::fromJson to succeed.
Group group(const QString &id, const QString &type, const QString &name = {})
{
    QJsonObject o{{u"id"_s, id}, {u"type"_s, type}};
    // A missing name is left out of the object, not sent as an empty string.
    if (!name.isEmpty())
        o.insert(u"name"_s, name);
    return *Group::fromJson(o);
}

// A chat with a last message (none when `contentType` is empty).
GroupWithPreview chat(const QString &id, const QString &type, const QString &name, qint64 unread = 0,
                      const QString &contentType = u"text"_s, const QString &content = u"xin chào"_s,
                      const QString &senderId = u"u1"_s, const QString &senderName = u"Lan"_s)
{
    GroupWithPreview::Data d;
    d.group = group(id, type, name);
    d.unreadCount = unread;
    // With an empty type the whole block is skipped, so time, content and sender stay unset
    // together. The "nothing" preview and the hidden "d-empty" row depend on this.
    if (!contentType.isEmpty()) {
        d.lastMessageAt = kAt;
        d.lastMessageContentType = contentType;
        d.lastMessageContent = content;
        // An empty argument leaves the field unset instead of storing an empty string. That is how
        // "picture without sender" gets a message with neither sender id nor name.
        if (!senderId.isEmpty())
            d.lastMessageSenderId = senderId;
        if (!senderName.isEmpty())
            d.lastMessageSender = senderName;
    }
    // A direct chat needs its peer as well as its name. The peer id is derived from the chat id:
    // chat "d" gets "peer-d", the id that readers_data() puts in seenBy.
    if (type == u"dm") {
        d.dmPeerId = u"peer-"_s + id;
        d.dmPeerName = name;
    }
    return GroupWithPreview(d);
}

// Copies the data, lets the callback edit the copy and builds a new entry from it. The argument
// stays as it was, so one base entry can be varied several times, as recalled is below.
GroupWithPreview with(GroupWithPreview g, const std::function<void(GroupWithPreview::Data &)> &change)
{
    GroupWithPreview::Data d = g.data();
    change(d);
    return GroupWithPreview(d);
}

// The defaults describe an ordinary active member. seeded() overrides role or status only for the
// people the member search must leave out.
Profile person(const QString &id, const QString &name, const QString &role = u"member"_s,
               const QString &status = u"active"_s)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"role"_s, role}, {u"status"_s, status}})
        .value();
}

// One list with every kind of row: unread and read groups, direct chats (one without messages), a topic
// channel; and the people of the company.
ChatListSource seeded()
{
    ChatListSource s;
    // The order matters: filters() compares lists, and the expected rows keep this order. Index 0
    // ("g-tech") and index 4 ("t-ideas") are also used directly by renamedGroupIsFound() and
    // rowsFollowKeystrokes().
    s.setGroups({
        chat(u"g-tech"_s, u"normal"_s, u"Phòng Kỹ thuật"_s, 3),
        chat(u"g-sales"_s, u"normal"_s, u"Phòng Kinh doanh"_s),
        chat(u"d-lan"_s, u"dm"_s, u"Võ Thị Lan"_s, 1),
        chat(u"d-empty"_s, u"dm"_s, u"Đỗ Văn Nam"_s, 0, QString()),
        chat(u"t-ideas"_s, u"topic"_s, u"Góp ý sản phẩm"_s, 2),
        chat(u"d-hai"_s, u"dm"_s, u"Vũ Văn Hải"_s),
    });
    // With accents ignored, all six names contain "an" ("Văn" counts too). A search for "an" that
    // returns only three people therefore shows that me, the bot and the disabled person were left
    // out by rule, not for want of a match.
    s.setProfiles({person(kMe, u"Nguyễn Văn An"_s), person(u"p-lan"_s, u"Võ Thị Lan"_s),
                   person(u"p-bot"_s, u"Trợ lý Lan"_s, u"bot"_s), person(u"p-off"_s, u"Lan Cũ"_s, u"member"_s, u"disabled"_s),
                   person(u"p-an"_s, u"Lê An"_s), person(u"p-hai"_s, u"Vũ Văn Hải"_s)},
                  kMe);
    return s;
}

// Reduces rows to their ids, so one comparison checks content and order together, and a failure
// names the row that differs.
QStringList ids(const QList<GroupWithPreview> &rows)
{
    QStringList out;
    for (const GroupWithPreview &g : rows)
        out << g.id();
    return out;
}

QStringList ids(const QList<Profile> &people)
{
    QStringList out;
    for (const Profile &p : people)
        out << p.id();
    return out;
}

// Keys tell the kinds of row apart: "tag-" plus the tag id for a header, "hint-" plus the tag id
// for the line under an open empty tag, "tag-none" for the untagged header, and the bare group id
// for a channel.
QStringList keys(const QList<ChannelListRow> &rows)
{
    QStringList out;
    for (const ChannelListRow &r : rows)
        out << r.key;
    return out;
}

ChatTag tag(const QString &id, const QString &name, int order, bool collapsed = false)
{
    return ChatTag::fromJson(QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"sort_order"_s, order}, {u"collapsed"_s, collapsed}});
}

// A channel here is a chat of type "bot" whose name is its id. An empty tagId leaves the field
// unset, which means untagged; a tag id that is in no tag list is a separate case, see "t-gone" in
// sections_data().
GroupWithPreview channel(const QString &id, const QString &tagId, qint64 unread = 0)
{
    return with(chat(id, u"bot"_s, id, unread), [&](GroupWithPreview::Data &d) {
        if (!tagId.isEmpty())
            d.tagId = tagId;
    });
}

} // namespace

// Most cases come in pairs: Qt Test runs a slot once per row made by the slot of the same name
// with "_data" added. The link is by name only, so rename both together, and keep the column names
// equal to the names in QFETCH.
class TestChatListLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void previewLine_data()
    {
        QTest::addColumn<GroupWithPreview>("entry");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("draftFiles");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isDraft");

        const GroupWithPreview recalled = with(chat(u"g"_s, u"normal"_s, u"Nhóm"_s), [](auto &d) { d.lastMessageRecalled = true; });
        const GroupWithPreview mineRecalled = with(recalled, [](auto &d) { d.lastMessageSenderId = kMe; });
        // Both the sender's name and the peer's name are "Lan" here. The variants below take one
        // away or change the sender, to see which of them the line is built from.
        const GroupWithPreview missedFromPeer = chat(u"d"_s, u"dm"_s, u"Lan"_s, 0, u"system"_s, u"📞 Cuộc gọi thoại nhỡ"_s);
        const GroupWithPreview missedMineDm = with(missedFromPeer, [](auto &d) { d.lastMessageSenderId = kMe; });
        // In a group there is no single peer to name, so the expected line is the neutral "Cuộc
        // gọi nhỡ" even though the call was mine.
        const GroupWithPreview missedMineGroup = with(chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"system"_s, u"📹 Cuộc gọi video nhỡ"_s),
                                                      [](auto &d) { d.lastMessageSenderId = kMe; });
        // Without the sender's name, "Lan" can only come from the direct chat's own fields, and
        // the line must still read the same as with it.
        const GroupWithPreview missedNoName = with(missedFromPeer, [](auto &d) { d.lastMessageSender.reset(); });
        // Has the call icon but not the word "nhỡ". The icon alone must not turn it into a missed
        // call, so it keeps the ordinary "Lan: " prefix.
        const GroupWithPreview callEnded = chat(u"d"_s, u"dm"_s, u"Lan"_s, 0, u"system"_s, u"📞 Cuộc gọi thoại 2 phút"_s);
        // The number of pictures comes from the length of the "files" array in the metadata: four
        // entries give "đã gửi 4 ảnh". Entries without that array, such as myVideo and anonImage,
        // count as 1.
        QJsonArray four;
        for (int i = 0; i < 4; ++i)
            four.append(QJsonObject{{u"url"_s, u"https://x/%1.jpg"_s.arg(i)}});
        const GroupWithPreview album = with(chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"image"_s, u"a.jpg"_s),
                                            [&](auto &d) { d.lastMessageMetadata = QJsonObject{{u"files"_s, four}}; });
        const GroupWithPreview myVideo = with(chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"video"_s, u"v.mp4"_s),
                                              [](auto &d) { d.lastMessageSenderId = kMe; });
        const GroupWithPreview anonImage = chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"image"_s, u"a.jpg"_s, QString(), QString());
        const GroupWithPreview text = chat(u"g"_s, u"normal"_s, u"Nhóm"_s);
        // The tags must go and the text stay: "<b>Họp</b> lúc 9h" becomes "Họp lúc 9h", with "Bạn:
        // " in front because the sender is kMe.
        const GroupWithPreview html = chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"html"_s, u"<b>Họp</b> lúc 9h"_s, kMe);
        const GroupWithPreview nothing = chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, QString());
        // A poll notice is a system message with "poll_message_id" in its metadata. Its text is
        // already a full sentence, so no sender prefix may be added.
        const auto pollNotice = [](const QString &content, const QString &senderId) {
            return with(chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"system"_s, content, senderId, u"Trần Thị Bình"_s),
                        [](auto &d) { d.lastMessageMetadata = QJsonObject{{u"poll_message_id"_s, u"p1"_s}}; });
        };
        const GroupWithPreview vote = pollNotice(u"Trần Thị Bình đã bình chọn \"Thứ Năm\""_s, u"u1"_s);
        // The text does not begin with the sender's name, so a check for a repeated name would not
        // hold back the prefix. A "Trần Thị Bình: " in front would reveal who voted.
        const GroupWithPreview anonymousVote = pollNotice(u"1 người dùng đã bình chọn \"Thứ Năm\""_s, u"u1"_s);
        // The sender is kMe, yet "Bạn: " must not appear, since the sentence already names the
        // voter.
        const GroupWithPreview myVote = pollNotice(u"An Nguyễn đã đổi lựa chọn sang \"Thứ Sáu\""_s, kMe);
        // No poll metadata here: the prefix is dropped because the text itself starts with the
        // sender's name, "Lan". Compare callEnded, also a system message, which does get "Lan: ".
        const GroupWithPreview namedNotice = chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"system"_s,
                                                  u"Lan đã đổi tên nhóm"_s);

        // A draft wins over the last message, even a recalled one. Outer spaces are cut and inner
        // runs become one space: "  a   b " gives "a b".
        QTest::newRow("draft over a recalled message") << recalled << u"  a   b "_s << u""_s << u"Bản nháp: a b"_s << true;
        // A draft of only spaces and line breaks counts as no text, so the summary of its
        // attachments takes its place after "Bản nháp: ".
        QTest::newRow("blank draft, attachments only") << missedFromPeer << u"  \n "_s << u"📷 2 hình ảnh · 📎 3 tệp"_s
                                                       << u"Bản nháp: 📷 2 hình ảnh · 📎 3 tệp"_s << true;
        QTest::newRow("recalled, mine") << mineRecalled << u""_s << u""_s << u"Bạn: Tin nhắn đã được thu hồi"_s << false;
        QTest::newRow("recalled, someone's") << recalled << u""_s << u""_s << u"Lan: Tin nhắn đã được thu hồi"_s << false;
        // With no name to show, the prefix goes completely; no stray ": " may be left in front.
        QTest::newRow("recalled, name missing") << with(recalled, [](auto &d) { d.lastMessageSender.reset(); }) << u""_s << u""_s
                                                << u"Tin nhắn đã được thu hồi"_s << false;
        QTest::newRow("missed call from the peer") << missedFromPeer << u""_s << u""_s << u"Bạn đã bỏ lỡ cuộc gọi của Lan"_s << false;
        QTest::newRow("missed call, no sender name") << missedNoName << u""_s << u""_s << u"Bạn đã bỏ lỡ cuộc gọi của Lan"_s << false;
        QTest::newRow("missed call, mine in a dm") << missedMineDm << u""_s << u""_s << u"Lan đã bỏ lỡ cuộc gọi của bạn"_s << false;
        QTest::newRow("missed call, mine in a group") << missedMineGroup << u""_s << u""_s << u"Cuộc gọi nhỡ"_s << false;
        QTest::newRow("call icon without nhỡ") << callEnded << u""_s << u""_s << u"Lan: 📞 Cuộc gọi thoại 2 phút"_s << false;
        QTest::newRow("four pictures from someone") << album << u""_s << u""_s << u"Lan đã gửi 4 ảnh"_s << false;
        QTest::newRow("one video of mine") << myVideo << u""_s << u""_s << u"Bạn đã gửi 1 video"_s << false;
        QTest::newRow("picture without sender") << anonImage << u""_s << u""_s << u"Đã gửi 1 ảnh"_s << false;
        QTest::newRow("text") << text << u""_s << u""_s << u"Lan: xin chào"_s << false;
        QTest::newRow("html of mine") << html << u""_s << u""_s << u"Bạn: Họp lúc 9h"_s << false;
        QTest::newRow("nothing") << nothing << u""_s << u""_s << u"Chưa có tin nhắn"_s << false;
        QTest::newRow("a vote names the voter once") << vote << u""_s << u""_s << u"Trần Thị Bình đã bình chọn \"Thứ Năm\""_s << false;
        QTest::newRow("an anonymous vote names nobody") << anonymousVote << u""_s << u""_s
                                                       << u"1 người dùng đã bình chọn \"Thứ Năm\""_s << false;
        QTest::newRow("my vote") << myVote << u""_s << u""_s << u"An Nguyễn đã đổi lựa chọn sang \"Thứ Sáu\""_s << false;
        QTest::newRow("a notice that starts with the sender") << namedNotice << u""_s << u""_s << u"Lan đã đổi tên nhóm"_s << false;
    }

    void previewLine()
    {
        QFETCH(GroupWithPreview, entry);
        QFETCH(QString, draft);
        QFETCH(QString, draftFiles);
        QFETCH(QString, line);
        QFETCH(bool, isDraft);
        const ChatPreviewLine got = chatPreviewLine(entry, kMe, draft, draftFiles);
        QCOMPARE(got.text, line);
        QCOMPARE(got.draft, isDraft);
    }

    void filters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<int>("shown");

        // The source order without "d-empty", the direct chat that has no message yet.
        const QStringList all{u"g-tech"_s, u"g-sales"_s, u"d-lan"_s, u"t-ideas"_s, u"d-hai"_s};
        QTest::newRow("all keeps every row but the empty dm") << int(ChatFilterKind::All) << u""_s << u""_s << all
                                                              << QStringList() << int(ChatListShown::List);
        // The open chat must not vanish from the list while it is still empty. It shows at its
        // place in the source, between "d-lan" and "t-ideas", not at the end.
        QTest::newRow("the selected empty dm stays") << int(ChatFilterKind::All) << u""_s << u"d-empty"_s
            << QStringList{u"g-tech"_s, u"g-sales"_s, u"d-lan"_s, u"d-empty"_s, u"t-ideas"_s, u"d-hai"_s} << QStringList()
            << int(ChatListShown::List);
        QTest::newRow("unread") << int(ChatFilterKind::Unread) << u""_s << u""_s
                                << QStringList{u"g-tech"_s, u"d-lan"_s, u"t-ideas"_s} << QStringList() << int(ChatListShown::List);
        // The topic channel belongs to neither Groups nor Direct, so it shows only under All and,
        // with its 2 unread messages, under Unread.
        QTest::newRow("groups: normal only") << int(ChatFilterKind::Groups) << u""_s << u""_s
                                             << QStringList{u"g-tech"_s, u"g-sales"_s} << QStringList() << int(ChatListShown::List);
        QTest::newRow("direct: dm only") << int(ChatFilterKind::Direct) << u""_s << u""_s
                                         << QStringList{u"d-lan"_s, u"d-hai"_s} << QStringList() << int(ChatListShown::List);
        // Of the shown chats only "Võ Thị Lan" has an "l". People would match too, but the member
        // search needs at least two characters.
        QTest::newRow("one character filters rows, no members") << int(ChatFilterKind::All) << u"l"_s << u""_s
                                                                << QStringList{u"d-lan"_s} << QStringList() << int(ChatListShown::List);
        // The rows match inside words and without accents: "doanh", "Lan", "sản" and "Văn". "Đỗ
        // Văn Nam" matches as well, but stays hidden as an empty direct chat.
        QTest::newRow("two characters: members, never me, a bot or the disabled") << int(ChatFilterKind::All) << u"an"_s << u""_s
            << QStringList{u"g-sales"_s, u"d-lan"_s, u"t-ideas"_s, u"d-hai"_s} << QStringList{u"p-lan"_s, u"p-an"_s, u"p-hai"_s}
            << int(ChatListShown::List);
        // The query is trimmed and its case ignored. The chat with Hải matches but has nothing
        // unread, so no row is left; the filter does not apply to members, and the one found keeps
        // the state at List instead of NoMatch.
        QTest::newRow("members under the unread filter") << int(ChatFilterKind::Unread) << u"  HẢI "_s << u""_s << QStringList()
                                                         << QStringList{u"p-hai"_s} << int(ChatListShown::List);
        // An accent in the query makes the comparison strict, while a plain query, as in the next
        // case, also finds accented names.
        QTest::newRow("accents typed must match") << int(ChatFilterKind::All) << u"kỹ"_s << u""_s
                                                  << QStringList{u"g-tech"_s} << QStringList() << int(ChatListShown::List);
        QTest::newRow("no accents finds accented") << int(ChatFilterKind::All) << u"ky thuat"_s << u""_s
                                                   << QStringList{u"g-tech"_s} << QStringList() << int(ChatListShown::List);
        QTest::newRow("no match keeps the filter bar") << int(ChatFilterKind::Groups) << u"zz"_s << u""_s << QStringList()
                                                       << QStringList() << int(ChatListShown::NoMatch);
    }

    void filters()
    {
        QFETCH(int, filter);
        QFETCH(QString, query);
        QFETCH(QString, selected);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, members);
        QFETCH(int, shown);
        const ChatListSource source = seeded();
        // An empty selected id means no chat is open, so no empty direct chat is kept for its
        // sake.
        const ChatListBuild b = buildChatList(source, ChatFilter(filter), query, selected);
        QCOMPARE(ids(b.rows), rows);
        QCOMPARE(ids(b.members), members);
        QCOMPARE(int(b.shown), shown);
    }

    void emptyStates_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("text");
        QTest::newRow("unread") << int(ChatFilterKind::Unread) << u"Bạn đã đọc hết tin nhắn"_s;
        QTest::newRow("groups") << int(ChatFilterKind::Groups) << u"Chưa có nhóm chat nào"_s;
        QTest::newRow("direct") << int(ChatFilterKind::Direct) << u"Chưa có tin nhắn riêng nào"_s;
    }

    void emptyStates()
    {
        QFETCH(int, filter);
        QFETCH(QString, text);
        // With no chats at all the state is NoChats whichever filter is on; the filter's own text
        // is for a list that has chats but none that pass.
        ChatListSource none;
        QCOMPARE(int(buildChatList(none, ChatFilter(filter), {}, {}).shown), int(ChatListShown::NoChats));
        ChatListSource onlyTopic;
        // One read topic chat is neither unread, nor a normal group, nor a direct chat, so it
        // fails all three filters while the list itself is not empty.
        onlyTopic.setGroups({chat(u"t"_s, u"topic"_s, u"Chủ đề"_s)});
        const ChatListBuild b = buildChatList(onlyTopic, ChatFilter(filter), {}, {});
        QCOMPARE(int(b.shown), int(ChatListShown::FilterEmpty));
        QCOMPARE(chatFilterEmptyText(ChatFilter(filter)), text);
        QCOMPARE(chatFilterName(ChatFilterKind::Unread), u"ChatFilter.unread"_s);
    }

    // A renamed group is found under its new name: names are prepared again when the list changes.
    void renamedGroupIsFound()
    {
        ChatListSource s = seeded();
        GroupWithPreview renamed = with(chat(u"g-tech"_s, u"normal"_s, u"Phòng Kỹ thuật"_s), [](auto &d) {
            d.group = group(u"g-tech"_s, u"normal"_s, u"Đội Máy chủ"_s);
        });
        QList<GroupWithPreview> groups = s.groups();
        // Only the local list changes here. The source sees the new name when setGroups() is
        // called with it, and that call must also renew the prepared search text.
        groups[0] = renamed;
        s.setGroups(groups);
        QCOMPARE(ids(buildChatList(s, ChatFilterKind::All, u"may chu"_s, {}).rows), QStringList{u"g-tech"_s});
        // The old name must stop matching as well; finding the new one alone would not show that
        // the old search text was dropped.
        QVERIFY(buildChatList(s, ChatFilterKind::All, u"ky thuat"_s, {}).rows.isEmpty());
    }

    void readers_data()
    {
        QTest::addColumn<GroupWithPreview>("entry");
        QTest::addColumn<QStringList>("names");
        // "ghost" has no profile in the list that readers() passes, so it is skipped without
        // leaving a blank name.
        const GroupWithPreview mineInGroup = with(chat(u"g"_s, u"normal"_s, u"Nhóm"_s, 0, u"text"_s, u"a"_s, kMe),
                                                  [](auto &d) { d.seenBy = {u"p-lan"_s, u"ghost"_s, u"p-an"_s}; });
        // The peer "peer-d" has no profile either, but a direct chat does not skip its reader: it
        // takes dmPeerName, and "Người dùng" when that is missing.
        const GroupWithPreview mineInDm = with(chat(u"d"_s, u"dm"_s, QString(), 0, u"text"_s, u"a"_s, kMe),
                                               [](auto &d) { d.seenBy = {u"peer-d"_s}; d.dmPeerName.reset(); });
        const GroupWithPreview namedDm = with(mineInDm, [](auto &d) { d.dmPeerName = u"Võ Thị Lan"_s; });
        // seenBy is still filled here. The list must be empty because readers are shown only under
        // the user's own message.
        const GroupWithPreview someoneElses = with(mineInGroup, [](auto &d) { d.lastMessageSenderId = u"p-lan"_s; });
        QTest::newRow("group: profiles, unknown ids skipped") << mineInGroup << QStringList{u"Võ Thị Lan"_s, u"Lê An"_s};
        QTest::newRow("dm without the peer's name") << mineInDm << QStringList{u"Người dùng"_s};
        QTest::newRow("dm: the peer's name") << namedDm << QStringList{u"Võ Thị Lan"_s};
        QTest::newRow("someone else's last message") << someoneElses << QStringList();
    }

    void readers()
    {
        QFETCH(GroupWithPreview, entry);
        QFETCH(QStringList, names);
        const QList<Profile> people{person(u"p-lan"_s, u"Võ Thị Lan"_s), person(u"p-an"_s, u"Lê An"_s)};
        QStringList got;
        for (const ChatRowReader &r : chatRowReaders(entry, kMe, people))
            got << r.displayName;
        QCOMPARE(got, names);
    }

    void rowFlags()
    {
        ChatRowState row;
        GroupWithPreview expired = with(chat(u"g"_s, u"normal"_s, u"Nhóm"_s), [](auto &d) {
            d.muted = true;
            // Taken from the real time, as this test installs no fake clock. The muted flag stays
            // true, so the past end time alone must make the row count as not muted.
            d.mutedUntil = QDateTime::currentDateTimeUtc().addSecs(-60);
        });
        row.setGroup(expired);
        QVERIFY(!row.isMuted()); // an expired mute: no bell-slash, the menu offers "Tắt thông báo"
        // A mute without an end time never expires, so the same flag now does count.
        row.setGroup(with(expired, [](auto &d) { d.mutedUntil.reset(); }));
        QVERIFY(row.isMuted());
        // The same row object is reused, so these checks also show that setGroup() replaces what
        // was worked out for the entry before.
        row.setGroup(chat(u"t"_s, u"topic"_s, u"Chủ đề"_s));
        QVERIFY(row.muteDisabled());
        QVERIFY(!row.canTag());
        row.setGroup(chat(u"b"_s, u"bot"_s, u"Kênh"_s));
        QVERIFY(row.canTag());
        QVERIFY(!row.muteDisabled());
    }

    // The row's time follows the program's clock, not only changes of its entry: "12 phút" becomes "14
    // phút" two minutes on, "Vừa xong" becomes "1 phút".
    void timeFollowsTheClock()
    {
        // Twelve minutes after kAt, so the message of row is 12 minutes old and the one of fresh,
        // stamped with this same moment, is brand new.
        FakeClock clock(kAt.addSecs(12 * 60));
        setClock(&clock);
        {
            // The inner block ends the life of both rows while the fake clock is still installed
            // and alive.
            ChatRowState row;
            row.setGroup(chat(u"g"_s, u"normal"_s, u"Nhóm"_s));
            ChatRowState fresh;
            fresh.setGroup(with(chat(u"f"_s, u"normal"_s, u"Mới"_s), [](auto &d) { d.lastMessageAt = kAt.addSecs(12 * 60); }));
            QCOMPARE(row.timeText(), u"12 phút"_s);
            QCOMPARE(fresh.timeText(), u"Vừa xong"_s);
            // Watches row only; fresh is checked through its text.
            QSignalSpy changed(&row, &ChatRowState::timeTextChanged);
            clock.advance(2 * 60 * 1000);
            QCOMPARE(row.timeText(), u"14 phút"_s);
            QCOMPARE(fresh.timeText(), u"2 phút"_s);
            // Two minutes give two signals, 12 to 13 and 13 to 14, although the clock was moved in
            // a single call.
            QCOMPARE(changed.size(), 2);
        }
        // The program's clock points at a local object, so the pointer is taken back before that
        // object goes out of scope.
        setClock(nullptr);
    }

    void kindLabels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("bot") << u"bot"_s << u"Kênh thông báo"_s;
        QTest::newRow("topic") << u"topic"_s << u"Kênh chủ đề"_s;
        QTest::newRow("announcement") << u"announcement"_s << u"Kênh thông báo chung"_s;
        QTest::newRow("dm") << u"dm"_s << u"Trò chuyện riêng"_s;
        QTest::newRow("normal") << u"normal"_s << u"Nhóm trò chuyện"_s;
        // A type the function does not know falls back to the label of a normal group.
        QTest::newRow("unknown") << u"other"_s << u"Nhóm trò chuyện"_s;
    }

    void kindLabels()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QCOMPARE(groupKindLabel(type), label);
    }

    void toastTexts()
    {
        // The label's first letter is lowered to fit inside the sentence: "Trong 8 giờ" becomes
        // "trong 8 giờ".
        QCOMPARE(ChatRowActions::mutedText(false, u"Trong 8 giờ"_s), u"Đã tắt thông báo trong 8 giờ"_s);
        // With the flag set the label is left out of the text altogether.
        QCOMPARE(ChatRowActions::mutedText(true, u"đến khi tôi bật lại"_s), u"Đã tắt thông báo"_s);
        QCOMPARE(ChatRowActions::pinnedText(true), u"Đã ghim lên đầu danh sách"_s);
        QCOMPARE(ChatRowActions::pinnedText(false), u"Đã bỏ ghim cuộc trò chuyện"_s);
    }

    void sections_data()
    {
        QTest::addColumn<QList<GroupWithPreview>>("channels");
        QTest::addColumn<QList<ChatTag>>("tags");
        QTest::addColumn<bool>("untaggedFolded");
        QTest::addColumn<QStringList>("rows");

        // Covers the ways a channel can relate to the tags: c1 and c4 share "t-work", c2 has no
        // tag, and c3 carries an id that is in none of the tag lists below.
        const QList<GroupWithPreview> mixed{channel(u"c1"_s, u"t-work"_s), channel(u"c2"_s, QString()),
                                            channel(u"c3"_s, u"t-gone"_s), channel(u"c4"_s, u"t-work"_s)};
        // Without tags there are no headers at all, not even "tag-none", and the channels keep
        // their order.
        QTest::newRow("no tags: flat, even with stale tag ids") << mixed << QList<ChatTag>() << false
                                                                << QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s};
        QTest::newRow("unknown tag id lands untagged") << mixed << QList<ChatTag>{tag(u"t-work"_s, u"Công việc"_s, 0)} << false
            << QStringList{u"tag-t-work"_s, u"c1"_s, u"c4"_s, u"tag-none"_s, u"c2"_s, u"c3"_s};
        QTest::newRow("every channel tagged: no untagged section")
            << QList<GroupWithPreview>{channel(u"c1"_s, u"t-work"_s)} << QList<ChatTag>{tag(u"t-work"_s, u"Công việc"_s, 0)} << false
            << QStringList{u"tag-t-work"_s, u"c1"_s};
        // "t-folded" has no channels either, but a folded section shows no hint. Only the open
        // "t-empty" does.
        QTest::newRow("open empty tag: hint; folded: header only")
            << mixed << QList<ChatTag>{tag(u"t-empty"_s, u"Trống"_s, 0), tag(u"t-folded"_s, u"Gấp"_s, 1, true), tag(u"t-work"_s, u"Công việc"_s, 2)}
            << false
            << QStringList{u"tag-t-empty"_s, u"hint-t-empty"_s, u"tag-t-folded"_s, u"tag-t-work"_s, u"c1"_s, u"c4"_s,
                           u"tag-none"_s, u"c2"_s, u"c3"_s};
        // The untagged section has no tag to store its folded state, so that comes in as a
        // separate argument. With both sections folded, only the two headers remain.
        QTest::newRow("untagged folded") << mixed << QList<ChatTag>{tag(u"t-work"_s, u"Công việc"_s, 0, true)} << true
                                         << QStringList{u"tag-t-work"_s, u"tag-none"_s};
    }

    void sections()
    {
        QFETCH(QList<GroupWithPreview>, channels);
        QFETCH(QList<ChatTag>, tags);
        QFETCH(bool, untaggedFolded);
        QFETCH(QStringList, rows);
        QCOMPARE(keys(buildChannelSections(channels, tags, untaggedFolded)), rows);
    }

    // A folded section keeps its count and unread sum; first and last mark the ends of the tag list only.
    void sectionHeaders()
    {
        const QList<GroupWithPreview> channels{channel(u"c1"_s, u"a"_s, 4), channel(u"c2"_s, u"a"_s, 3), channel(u"c3"_s, {}, 2)};
        // Tag "a" is folded and holds c1 and c2. Its header must still report 2 channels and 4 + 3
        // = 7 unread, though neither channel has a row.
        const QList<ChannelListRow> rows =
            buildChannelSections(channels, {tag(u"a"_s, u"A"_s, 0, true), tag(u"b"_s, u"B"_s, 1)}, false);
        // The extra parentheses are needed: the commas inside the braces would otherwise split the
        // macro's arguments.
        QCOMPARE(keys(rows), (QStringList{u"tag-a"_s, u"tag-b"_s, u"hint-b"_s, u"tag-none"_s, u"c3"_s}));
        QCOMPARE(rows[0].count, 2);
        QCOMPARE(rows[0].unread, 7);
        QVERIFY(rows[0].first && !rows[0].last);
        QVERIFY(!rows[1].first && rows[1].last);
        QCOMPARE(rows[3].name, u"Chưa gắn tag"_s);
        QCOMPARE(rows[3].unread, 2);
        // The untagged header stands last on screen but is not one of the tags, so it has an empty
        // tagId and neither end mark. The last mark belongs to "b".
        QVERIFY(rows[3].tagId.isEmpty() && !rows[3].first && !rows[3].last);
    }

    // Typing and a new message: the rows model always holds the wanted rows, in runs of inserts and
    // removals and single moves, never a reset.
    void rowsFollowKeystrokes()
    {
        ChatListSource source = seeded();
        ChatRowsModel model;
        // Must be attached before the first setRows(), as it checks the model's signals and
        // indexes while the rows change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        const auto check = [&](const QString &query) {
            const ChatListBuild b = buildChatList(source, ChatFilterKind::All, query, {});
            model.setRows(b.rows);
            QCOMPARE(ids(model.items()), ids(b.rows));
        };
        // The steps cover different kinds of change: "p" to "ph" keeps the same three rows, "ph"
        // to "v" replaces every row, and "zz" empties the model before the last query fills it
        // again.
        for (const QString &q : {u""_s, u"p"_s, u"ph"_s, u"v"_s, u"an"_s, u""_s, u"zz"_s, u""_s})
            check(q);
        QList<GroupWithPreview> moved = source.groups();
        // Index 4 of the source, but the fourth row in the model, because "d-empty" is not shown.
        // It moves to the top with its unread count going from 2 to 9.
        moved.move(4, 0); // the topic channel gets a message
        moved[0] = with(moved[0], [](auto &d) { d.unreadCount = 9; });
        source.setGroups(moved);
        // Made only now, so that moves during the typing above are not counted.
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        check(QString());
        QCOMPARE(moves.count(), 1);
        // The moved row must also carry the new data; a move alone would leave the old count of 2.
        QCOMPARE(model.items().constFirst().unreadCount(), 9);
        QCOMPARE(resets.count(), 0);
    }

    // Deleting a tag moves its channels into "Chưa gắn tag" with moves and inserts under the model tester.
    void sectionModelFollowsChanges()
    {
        ChannelRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        const QList<GroupWithPreview> channels{channel(u"c1"_s, u"a"_s), channel(u"c2"_s, {})};
        // Gives four rows: the header of "a", c1, the untagged header and c2.
        model.setRows(buildChannelSections(channels, {tag(u"a"_s, u"A"_s, 0)}, false));
        // With the only tag gone the list turns flat, so both headers disappear and c1 and c2
        // remain, although c1 still holds the old tag id.
        model.setRows(buildChannelSections(channels, {}, false));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), ChannelRowsModel::KeyRole).toString(), u"c1"_s);
        QCOMPARE(resets.count(), 0);
    }
};

// Runs without a GUI application, so no display is needed; the models and row states used here
// must not come to depend on one.
QTEST_GUILESS_MAIN(TestChatListLogic)
#include "tst_chat_list_logic.moc"
