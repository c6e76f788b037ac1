// The chat room's rules without a scene: what a room's kind allows, the header's status line, the
// list's rows (dividers, runs), where reader avatars go, the bubble dispatch, call logs, reaction chips,
// linkable text, the HTML filter, sender colours and the swipe to reply.
#include "features/chat/bubbles/bubble_dispatch.h"
#include "features/chat/bubbles/call_log_view.h"
#include "features/chat/bubbles/html_sanitizer.h"
#include "features/chat/bubbles/linkable_text.h"
#include "features/chat/bubbles/reaction_chips.h"
#include "features/chat/room/chat_row_model.h"
#include "features/chat/room/chat_rows.h"
#include "features/chat/room/room_flags.h"
#include "features/chat/room/swipe_reply.h"
#include "utils/text/formatters.h"

#include <QJsonDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QSignalSpy>
#include <QtTest>

namespace tst_chat_room_logic {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMe = u"me"_s;

// Builds messages through fromJson, the same way rows from the backend are read. The time is
// written in UTC with milliseconds, so no part of it is lost on the way. reply_to is left out
// altogether when there is none, and the parsed result is used unchecked, so the row must stay a
// valid one.
Message message(const QString &id, const QString &sender, const QDateTime &at, const QString &content = u"x"_s,
                const QString &type = u"text"_s, const QJsonObject &meta = {}, bool recalled = false,
                const QString &replyTo = {})
{
    QJsonObject row{{u"id"_s, id}, {u"group_id"_s, u"g"_s}, {u"sender_id"_s, sender}, {u"content"_s, content},
                    {u"content_type"_s, type}, {u"metadata"_s, meta}, {u"recalled"_s, recalled},
                    {u"created_at"_s, at.toUTC().toString(Qt::ISODateWithMs)}};
    if (!replyTo.isEmpty())
        row.insert(u"reply_to"_s, replyTo);
    return *Message::fromJson(row);
}

// Times are built in local time because day dividers go by the local day. 9:00 and 11:00 then fall
// on one day whatever zone the machine is in.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Rows described compactly: "D" day divider, "T" time divider, then "id:first,last" per message.
QStringList describe(const std::vector<ChatRow> &rows, const QList<Message> &oldestFirst)
{
    QStringList out;
    for (const ChatRow &r : rows) {
        // A message row points into the list by position, so the same list that built the rows
        // must be passed here.
        if (r.kind == ChatRow::Divider)
            out << (r.isTimeDivider ? u"T"_s : u"D"_s);
        else
            out << oldestFirst[r.pos].id() + u":"_s + (r.firstInRun ? u"f"_s : u"-"_s) + (r.lastInRun ? u"l"_s : u"-"_s);
    }
    return out;
}

// The returned function keeps a reference to the list, not a copy, so the list must live as long
// as the function does. It hands out references into that list too.
MessageAt over(const QList<Message> &list)
{
    return [&list](int pos) -> const Message & { return list[pos]; };
}

MemberRead reader(const QString &id, const QDateTime &lastRead)
{
    MemberRead r;
    r.userId = id;
    r.displayName = id.toUpper();
    r.lastReadAt = lastRead;
    return r;
}

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The rules are called directly with plain inputs, so no room, backend or scene is needed.
class TestChatRoomLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Formatters::install(); }

    // Each row gives what is known about a room, then the flags and the notice that must follow
    // from it.
    void roomFlags_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("membersLoaded");
        QTest::addColumn<QString>("myRole");
        QTest::addColumn<QString>("peerStatus");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("composer");
        QTest::addColumn<bool>("names");
        QTest::addColumn<QString>("notice");
        const QString admin = u"Chỉ quản trị viên được gửi tin nhắn"_s;
        const QString dmLocked = u"Tài khoản này đã bị khoá — không thể nhắn tin nữa"_s;
        // A room whose type is not known yet gets neither a lock nor a composer, even for an
        // admin, so nothing is shown that might have to be taken back.
        QTest::newRow("no type: every flag false") << QVariant() << true << u"admin"_s << u""_s << false << false << false << false << u""_s;
        // Until the members are loaded the admin role does not count, so the channel starts out
        // locked. The next row differs only in having the members, and there the lock goes.
        QTest::newRow("announcement, members loading, admin too") << QVariant(u"announcement"_s) << false << u"admin"_s << u""_s << false << true << false << true << admin;
        QTest::newRow("announcement, admin") << QVariant(u"announcement"_s) << true << u"admin"_s << u""_s << false << false << true << true << u""_s;
        QTest::newRow("announcement, member") << QVariant(u"announcement"_s) << true << u"member"_s << u""_s << false << true << false << true << admin;
        QTest::newRow("dm, peer disabled") << QVariant(u"dm"_s) << true << u"member"_s << u"disabled"_s << false << true << false << false << dmLocked;
        QTest::newRow("dm, peer active") << QVariant(u"dm"_s) << true << u"member"_s << u"active"_s << false << false << true << false << u""_s;
        // A bot's channel is locked but gives no notice. With a reply or edit under way, as in the
        // next row, the composer appears while the lock stays, so the composer cannot be worked
        // out from the lock alone.
        QTest::newRow("bot: no notice, no composer") << QVariant(u"bot"_s) << true << u"member"_s << u""_s << false << true << false << false << u""_s;
        QTest::newRow("bot with a reply target") << QVariant(u"bot"_s) << true << u"member"_s << u""_s << true << true << true << false << u""_s;
        QTest::newRow("topic") << QVariant(u"topic"_s) << false << u""_s << u""_s << false << false << true << true << u""_s;
    }
    void roomFlags()
    {
        QFETCH(QVariant, type);
        QFETCH(bool, membersLoaded);
        QFETCH(QString, myRole);
        QFETCH(QString, peerStatus);
        QFETCH(bool, answering);
        RoomFlagsInput in;
        // An unknown type is left unset and not passed as an empty string, so the rule sees the
        // difference.
        if (type.isValid())
            in.type = type.toString();
        in.membersLoaded = membersLoaded;
        in.myGroupRole = myRole;
        // Any status in the table means the peer is known; an empty one stands for a peer not
        // loaded or not there.
        in.peerKnown = !peerStatus.isEmpty();
        in.peerStatus = peerStatus;
        in.hasReplyOrEdit = answering;
        // Called with its namespace, because the slot of the same name hides the function inside
        // this class. headerStatus below needs the same.
        const RoomFlags f = kv::roomFlags(in);
        QTEST(f.locked, "locked");
        QTEST(f.composerShown, "composer");
        QTEST(f.senderNamesShown, "names");
        QTEST(roomLockNotice(f), "notice");
        if (!type.isValid())
            QVERIFY(!f.notificationChannel && !f.announcementAdmin && !f.peerLocked && !f.answeringInChannel && !f.dm && !f.topic);
        // Only a bot's channel runs from the top down. A row without a type gives an empty string
        // here, so a room of unknown type is expected reversed.
        QCOMPARE(f.reverseList, type.toString() != u"bot");
    }

    // A running call comes before everything else, even a peer who is online. Without one the
    // room's type decides, and only the direct chat and the ordinary group look at presence or the
    // member count.
    void headerStatus_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("dot");
        QTest::newRow("video call") << u"normal"_s << u"video"_s << false << 3 << u"Cuộc gọi video đang diễn ra"_s << int(HeaderStatus::Red);
        QTest::newRow("voice call") << u"dm"_s << u"voice"_s << true << 2 << u"Cuộc gọi thoại đang diễn ra"_s << int(HeaderStatus::Red);
        QTest::newRow("dm online") << u"dm"_s << u""_s << true << 2 << u"Đang hoạt động"_s << int(HeaderStatus::Green);
        // Only the start of the text is given, since the rest depends on how long ago the peer was
        // seen.
        QTest::newRow("dm offline") << u"dm"_s << u""_s << false << 2 << u"Hoạt động "_s << int(HeaderStatus::NoDot);
        QTest::newRow("group, members loaded") << u"normal"_s << u""_s << false << 7 << u"7 thành viên"_s << int(HeaderStatus::NoDot);
        // -1 stands for a count not known yet. The line then stays empty and does not claim zero
        // members.
        QTest::newRow("group, members loading") << u"normal"_s << u""_s << false << -1 << u""_s << int(HeaderStatus::NoDot);
        QTest::newRow("channel") << u"bot"_s << u""_s << false << 3 << u"Kênh thông báo"_s << int(HeaderStatus::NoDot);
        QTest::newRow("announcement") << u"announcement"_s << u""_s << false << 3 << u"Kênh thông báo nội bộ"_s << int(HeaderStatus::NoDot);
        QTest::newRow("topic") << u"topic"_s << u""_s << false << 3 << u"Kênh chủ đề"_s << int(HeaderStatus::NoDot);
    }
    void headerStatus()
    {
        QFETCH(QString, type);
        QFETCH(QString, call);
        QFETCH(bool, online);
        QFETCH(int, members);
        QFETCH(QString, text);
        HeaderStatusInput in;
        in.type = type;
        if (!call.isEmpty())
            in.activeCallType = call;
        in.peerOnline = online;
        // An hour ago in every row, yet only the offline direct chat may show it.
        in.peerLastSeen = QDateTime::currentDateTime().addSecs(-3600);
        if (members >= 0)
            in.memberCount = members;
        const HeaderStatus s = kv::headerStatus(in);
        // The text must go on after the prefix, so a status with the time missing fails as well.
        if (text == u"Hoạt động ")
            QVERIFY2(s.text.startsWith(text) && s.text.size() > text.size(), qPrintable(s.text));
        else
            QCOMPARE(s.text, text);
        QTEST(int(s.dot), "dot");
    }

    // Covers where dividers fall and how they cut runs. Any divider ends the run above it and
    // starts a new one below, even when the sender stays the same.
    void rows_data()
    {
        QTest::addColumn<QList<Message>>("oldestFirst");
        QTest::addColumn<bool>("threaded");
        QTest::addColumn<QStringList>("rows"); // oldest first
        const QDateTime t0 = local(2025, 3, 5, 9, 0);
        // 7,200,000 ms is exactly two hours, and the limit itself counts as a long gap. 9:00 to
        // 11:00 stays within one day, so the divider shows a time and not a day.
        QTest::newRow("exactly two hours: time divider, new run")
            << QList<Message>{message(u"a"_s, u"x"_s, t0), message(u"b"_s, u"x"_s, t0.addMSecs(7200000))} << false
            << QStringList{u"D"_s, u"a:fl"_s, u"T"_s, u"b:fl"_s};
        // At 7,199,000 ms there is no divider, so a opens the run and b closes it.
        QTest::newRow("a second less: one run")
            << QList<Message>{message(u"a"_s, u"x"_s, t0), message(u"b"_s, u"x"_s, t0.addMSecs(7199000))} << false
            << QStringList{u"D"_s, u"a:f-"_s, u"b:-l"_s};
        // Both messages are from 5 March at 9:00, so a comparison of day and month alone would
        // miss the year between them.
        QTest::newRow("same day and month, other year")
            << QList<Message>{message(u"a"_s, u"x"_s, local(2024, 3, 5, 9, 0)), message(u"b"_s, u"x"_s, t0)} << false
            << QStringList{u"D"_s, u"a:fl"_s, u"D"_s, u"b:fl"_s};
        QTest::newRow("other sender starts a run")
            << QList<Message>{message(u"a"_s, u"x"_s, t0), message(u"b"_s, u"y"_s, t0.addSecs(60)), message(u"c"_s, u"y"_s, t0.addSecs(120))} << false
            << QStringList{u"D"_s, u"a:fl"_s, u"b:f-"_s, u"c:-l"_s};
        // The reply r from y gets no row in a threaded room, yet it still stands between a and c.
        // Both are from x and two minutes apart, but each makes a run of its own. Dropping replies
        // before the runs are worked out would join them.
        QTest::newRow("threaded: a reply has no row but is a neighbour")
            << QList<Message>{message(u"a"_s, u"x"_s, t0), message(u"r"_s, u"y"_s, t0.addSecs(60), u"x"_s, u"text"_s, {}, false, u"a"_s),
                              message(u"c"_s, u"x"_s, t0.addSecs(120))} << true
            << QStringList{u"D"_s, u"a:fl"_s, u"c:fl"_s};
    }
    void rows()
    {
        QFETCH(QList<Message>, oldestFirst);
        QFETCH(bool, threaded);
        ChatRowsInput in;
        in.userId = kMe;
        in.threaded = threaded;
        in.reverse = false;
        // First built oldest first, which is the order the table is written in.
        QTEST(describe(buildChatRows(int(oldestFirst.size()), over(oldestFirst), in), oldestFirst), "rows");
        // Reversed, the newest row is index 0 and the oldest message's divider is last.
        in.reverse = true;
        const std::vector<ChatRow> reversed = buildChatRows(int(oldestFirst.size()), over(oldestFirst), in);
        // Reversing turns the whole list round, so a divider comes after its message by index and
        // is still drawn above it.
        QCOMPARE(reversed.back().kind, ChatRow::Divider);
        QCOMPARE(reversed.front().kind, ChatRow::MessageRow);
    }

    // Each reader belongs under the newest message they have read, and the sent check goes to the
    // user's newest message as long as nobody has read it. The table gives the readers' last read
    // times and where they must end up.
    void readers_data()
    {
        QTest::addColumn<QList<Message>>("oldestFirst");
        QTest::addColumn<bool>("names");
        QTest::addColumn<QList<MemberRead>>("readers");
        QTest::addColumn<QStringList>("placed"); // "message id=readers"
        QTest::addColumn<QString>("sent");
        const QDateTime t0 = local(2025, 3, 5, 9, 0);
        const QList<Message> group{message(u"a"_s, kMe, t0), message(u"b"_s, u"p"_s, t0.addSecs(60)),
                                   message(u"c"_s, kMe, t0.addSecs(120))};
        // The read time is 119.5 s after the start and message c is at 120 s, yet c counts as
        // read. A strict comparison would leave the reader one message behind.
        QTest::newRow("half a second before: read")
            << group << true << QList<MemberRead>{reader(u"p"_s, t0.addSecs(120).addMSecs(-500))} << QStringList{u"c=p"_s} << QString();
        // Having read up to 90 s, p gets as far as b at 60 s, which p wrote. A group shows the
        // avatar there all the same, and c, still unread, keeps the sent check.
        QTest::newRow("group: a member under their own message")
            << group << true << QList<MemberRead>{reader(u"p"_s, t0.addSecs(90))} << QStringList{u"b=p"_s} << u"c"_s;
        QTest::newRow("read states loading: no readers, sent shown") << group << true << QList<MemberRead>{} << QStringList{} << u"c"_s;
        const QList<Message> peerLast{message(u"a"_s, kMe, t0), message(u"b"_s, u"p"_s, t0.addSecs(60))};
        // The peer has read everything, and the newest message is their own. The avatar is not
        // moved back to the older message a, and no sent check is shown.
        QTest::newRow("dm where the peer wrote last: no avatar")
            << peerLast << false << QList<MemberRead>{reader(u"p"_s, t0.addSecs(600))} << QStringList{} << QString();
        // The same times as the group row above, but in a direct chat the peer's own message b is
        // passed over and the avatar goes up to a.
        QTest::newRow("dm: the peer only under the user's message")
            << group << false << QList<MemberRead>{reader(u"p"_s, t0.addSecs(90))} << QStringList{u"a=p"_s} << u"c"_s;
        QList<Message> skipped = group;
        skipped << message(u"rec"_s, kMe, t0.addSecs(210), u"x"_s, u"text"_s, {}, true)
                << message(u"sys"_s, kMe, t0.addSecs(220), u"x"_s, u"system"_s)
                << Message::pending(u"g"_s, kMe, MiniProfile(), u"x"_s, u"text"_s, {}, std::nullopt, std::nullopt);
        // The reader's time is an hour ahead of the clock, so time alone would let them reach
        // every message. Only the rule that skips these three kinds can hold them at c.
        QTest::newRow("pending, recalled and system messages skipped")
            << skipped << true << QList<MemberRead>{reader(u"p"_s, QDateTime::currentDateTime().addSecs(3600))}
            << QStringList{u"c=p"_s} << QString();
        // The first reader has a time but an empty id, the second an id but no time. Neither is
        // placed, and neither takes the sent check away from c.
        QTest::newRow("reader without a time or id ignored")
            << group << true << QList<MemberRead>{reader(u""_s, t0.addSecs(900)), MemberRead{u"q"_s}} << QStringList{} << u"c"_s;
        QList<MemberRead> five;
        for (const char *id : {"r1", "r2", "r3", "r4", "r5"})
            five << reader(QString::fromLatin1(id), t0.addSecs(900));
        // Placement lists all five in the order given. The limit of four avatars and a "+1" is
        // applied later, in the row model.
        QTest::newRow("five readers on one message") << group << true << five << QStringList{u"c=r1,r2,r3,r4,r5"_s} << QString();
    }
    void readers()
    {
        QFETCH(QList<Message>, oldestFirst);
        QFETCH(bool, names);
        QFETCH(QList<MemberRead>, readers);
        ReadPlacementInput in;
        in.userId = kMe;
        in.senderNamesShown = names;
        in.readers = readers;
        const ReadPlacement p = placeReaders(int(oldestFirst.size()), over(oldestFirst), in);
        QStringList placed;
        for (auto it = p.readersByMessage.cbegin(); it != p.readersByMessage.cend(); ++it) {
            QStringList ids;
            for (const MemberRead &r : it.value())
                ids << r.userId;
            placed << it.key() + u"="_s + ids.join(u',');
        }
        // Sorted so that the comparison does not depend on the order in which the map is walked.
        placed.sort();
        QTEST(placed, "placed");
        QTEST(p.sentId(), "sent");
    }

    // Live messages move readers and the sent check exactly as a fresh placement over the whole list.
    void readersAfterAppendMatchAFreshPlacement_data()
    {
        // p's read time decides which of the new messages p has reached: these are sent 180 s
        // after the first one and, if there are two, 181 s.
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("newSender");
        QTest::addColumn<int>("readAfterSecs"); // p's last read, in seconds after the first message
        QTest::newRow("a member's message nobody read") << 1 << u"p"_s << 90;
        // The new message is now the user's newest and unread, so the sent check must leave c for
        // it.
        QTest::newRow("an own message nobody read") << 1 << kMe << 90;
        QTest::newRow("two messages, the older one read") << 2 << u"q"_s << 180;
        // Before the append p sits under c, the newest message then. The update has to take p off
        // c and put them under the new one, not add them a second time.
        QTest::newRow("an own message read at once") << 1 << kMe << 600;
    }
    void readersAfterAppendMatchAFreshPlacement()
    {
        QFETCH(int, added);
        QFETCH(QString, newSender);
        QFETCH(int, readAfterSecs);
        const QDateTime t0 = local(2025, 3, 5, 9, 0);
        QList<Message> list{message(u"a"_s, kMe, t0), message(u"b"_s, u"p"_s, t0.addSecs(60)), message(u"c"_s, kMe, t0.addSecs(120))};
        ReadPlacementInput in;
        in.userId = kMe;
        in.readers = {reader(u"p"_s, t0.addSecs(readAfterSecs)), reader(u"q"_s, t0.addSecs(100))};
        const ReadPlacement before = placeReaders(int(list.size()), over(list), in);
        const int firstNew = int(list.size());
        for (int i = 0; i < added; ++i)
            list << message(u"n%1"_s.arg(i), newSender, t0.addSecs(180 + i));
        const ReadPlacement fresh = placeReaders(int(list.size()), over(list), in);
        // Works from the earlier placement, the new length and the index of the first added
        // message, here 3. It has to match the full pass over the list, so any change to the
        // placement rules must be made for both.
        const ReadPlacement after = placeReadersAfterAppend(before, int(list.size()), firstNew, over(list), in);
        QCOMPARE(after.readersByMessage, fresh.readersByMessage);
        QCOMPARE(after.sentId(), fresh.sentId());
    }

    // The pending message is the last in the list and the user's own, but it has not been sent.
    // The check stays on a, the newest one the backend has.
    void pendingIsNeverTheNewestOwn()
    {
        const QDateTime t0 = local(2025, 3, 5, 9, 0);
        Message pending = Message::pending(u"g"_s, kMe, MiniProfile(), u"x"_s, u"text"_s, {}, std::nullopt, std::nullopt);
        const QList<Message> list{message(u"a"_s, kMe, t0), pending};
        ReadPlacementInput in;
        in.userId = kMe;
        QCOMPARE(placeReaders(2, over(list), in).sentId(), u"a"_s);
    }

    void seenStripWidth()
    {
        // One avatar of radius 7 takes 14, each further one adds 9 because they overlap, and 2.4
        // is added once: 27 + 14 + 2.4 = 43.4 for four. With no readers the width is a plain 0,
        // without the extra 2.4.
        QCOMPARE(seenAvatarsWidth(4, 7), 3 * 9 + 14 + 2.4);
        QCOMPARE(seenAvatarsWidth(1, 7), 16.4);
        QCOMPARE(seenAvatarsWidth(0, 7), 0.0);
    }

    void senderColourIsStableAcrossRuns()
    {
        // FNV-1a of the UTF-16 units: the same entries whatever the process (qHash is seeded per process).
        QCOMPARE(senderColor(u""_s), 0xFF1FA463u);
        QCOMPARE(senderColor(u"a0000000-0000-4000-8000-000000000001"_s), 0xFF5B6EE1u);
        QCOMPARE(senderColor(u"a0000000-0000-4000-8000-000000000002"_s), 0xFF2F80EDu);
    }

    // The rows fix which sign wins when a message carries several: its type, the kind in its
    // metadata, its text and whether it was recalled.
    void dispatch_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<bool>("recalled");
        QTest::addColumn<int>("layout");
        const auto L = [](BubbleDispatch::Layout l) { return int(l); };
        // Recalling turns a poll or a card into the plain box, so their content is no longer
        // shown. A call log two rows down is the exception and keeps its card.
        QTest::newRow("recalled poll → box") << u"poll"_s << u"q"_s << QByteArray("{}") << true << L(BubbleDispatch::Box);
        QTest::newRow("poll") << u"poll"_s << u"q"_s << QByteArray("{}") << false << L(BubbleDispatch::Poll);
        QTest::newRow("recalled call log → call card") << u"system"_s << u""_s << QByteArray(R"({"kind":"call"})") << true << L(BubbleDispatch::CallLog);
        // A card kind wins over the type "system", which would otherwise give a pill.
        QTest::newRow("system task_done → card") << u"system"_s << u""_s << QByteArray(R"({"kind":"task_done"})") << false << L(BubbleDispatch::Card);
        QTest::newRow("recalled card kind → box") << u"text"_s << u""_s << QByteArray(R"({"kind":"leave_request"})") << true << L(BubbleDispatch::Box);
        // The same kind gives two results: a pill on a system message here, and the buzz bubble on
        // a text message in the next row.
        QTest::newRow("system buzz → pill") << u"system"_s << u"x"_s << QByteArray(R"({"kind":"buzz"})") << false << L(BubbleDispatch::SystemPill);
        QTest::newRow("buzz") << u"text"_s << u"x"_s << QByteArray(R"({"kind":"buzz"})") << false << L(BubbleDispatch::Buzz);
        // Space around the sign is ignored, but it must be the only one, and the message must be
        // plain text: the two rows below stay in the box.
        QTest::newRow("thumbs-up with spaces") << u"text"_s << u" 👍\n"_s << QByteArray("{}") << false << L(BubbleDispatch::ThumbsUp);
        QTest::newRow("two thumbs-up") << u"text"_s << u"👍👍"_s << QByteArray("{}") << false << L(BubbleDispatch::Box);
        QTest::newRow("html thumbs-up") << u"html"_s << u"👍"_s << QByteArray("{}") << false << L(BubbleDispatch::Box);
        QTest::newRow("known sticker") << u"text"_s << u"👌 Đã hiểu"_s << QByteArray(R"({"kind":"sticker","sticker":"got_it"})") << false << L(BubbleDispatch::Sticker);
        // A sticker whose name is not known falls back to its text, so the message is not lost.
        QTest::newRow("unknown sticker → text") << u"text"_s << u"x"_s << QByteArray(R"({"kind":"sticker","sticker":"nope"})") << false << L(BubbleDispatch::Box);
        // A kind that is not a string counts as no kind at all.
        QTest::newRow("kind of another type → text") << u"text"_s << u"x"_s << QByteArray(R"({"kind":7})") << false << L(BubbleDispatch::Box);
    }
    void dispatch()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QByteArray, meta);
        QFETCH(bool, recalled);
        const Message m = message(u"m"_s, u"x"_s, QDateTime::currentDateTime(), content, type,
                                  QJsonDocument::fromJson(meta).object(), recalled);
        QTEST(int(BubbleDispatch::layoutOf(m)), "layout");
    }

    // The kind of list row a message takes: the flat text row only for a plain or "html" body with neither
    // a quote nor a forwarded frame, and never for a post card.
    void rowShape_data()
    {
        // Two of the columns, quoted and card, are not part of the dispatch table above, so a
        // message with the same layout there can still take another row here.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<bool>("recalled");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("card");
        QTest::addColumn<int>("shape");
        const auto S = [](BubbleDispatch::RowShape s) { return int(s); };
        QTest::newRow("text") << u"text"_s << u"chào"_s << QByteArray("{}") << false << false << false << S(BubbleDispatch::TextRow);
        QTest::newRow("html") << u"html"_s << u"<b>a</b>"_s << QByteArray("{}") << false << false << false << S(BubbleDispatch::TextRow);
        QTest::newRow("quoted text") << u"text"_s << u"chào"_s << QByteArray("{}") << false << true << false << S(BubbleDispatch::FramedRow);
        QTest::newRow("forwarded text") << u"text"_s << u"chào"_s << QByteArray(R"({"forwarded":true})") << false << false << false << S(BubbleDispatch::FramedRow);
        // Recalling does not bring a message back to the flat row, whether it was forwarded or
        // not.
        QTest::newRow("recalled forwarded text") << u"text"_s << u"chào"_s << QByteArray(R"({"forwarded":true})") << true << false << false << S(BubbleDispatch::FramedRow);
        QTest::newRow("recalled text") << u"text"_s << u"chào"_s << QByteArray("{}") << true << false << false << S(BubbleDispatch::FramedRow);
        // Stickers and thumbs-up are of type "text" too, so the type alone is not enough to choose
        // the flat row.
        QTest::newRow("sticker") << u"text"_s << u"👌 Đã hiểu"_s << QByteArray(R"({"kind":"sticker","sticker":"got_it"})") << false << false << false << S(BubbleDispatch::FramedRow);
        QTest::newRow("thumbs-up") << u"text"_s << u"👍"_s << QByteArray("{}") << false << false << false << S(BubbleDispatch::FramedRow);
        QTest::newRow("system") << u"system"_s << u"x"_s << QByteArray("{}") << false << false << false << S(BubbleDispatch::OtherRow);
        QTest::newRow("poll") << u"poll"_s << u"q"_s << QByteArray("{}") << false << false << false << S(BubbleDispatch::OtherRow);
        // The same message as in the first row. Only the card flag, which comes from the caller
        // and not from the message, makes the difference.
        QTest::newRow("text as a post card") << u"text"_s << u"chào"_s << QByteArray("{}") << false << false << true << S(BubbleDispatch::OtherRow);
    }
    void rowShape()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QByteArray, meta);
        QFETCH(bool, recalled);
        QFETCH(bool, quoted);
        QFETCH(bool, card);
        Message m = message(u"m"_s, u"x"_s, QDateTime::currentDateTime(), content, type, QJsonDocument::fromJson(meta).object(),
                            recalled);
        // The quote is attached as loaded reply info, and withReplyInfo returns a changed message,
        // so the result has to be assigned.
        if (quoted)
            m = m.withReplyInfo(ReplyInfo::fromMessage(message(u"q"_s, u"y"_s, QDateTime::currentDateTime())));
        QTEST(int(BubbleDispatch::rowShapeOf(m, card)), "shape");
    }

    // One row is changed step by step, and insert() replaces the value under an existing key. The
    // edited mark is there all along, yet only the text version shows a label for it.
    void editedLabelAndBody()
    {
        QJsonObject row{{u"id"_s, u"m"_s}, {u"group_id"_s, u"g"_s}, {u"sender_id"_s, u"x"_s}, {u"content"_s, u"<b>a</b>"_s},
                        {u"content_type"_s, u"html"_s}, {u"edited"_s, true}, {u"created_at"_s, u"2025-03-05T01:00:00Z"_s}};
        const Message html = *Message::fromJson(row);
        QVERIFY(!BubbleDispatch::showsEditedLabel(html));
        QCOMPARE(BubbleDispatch::bodyOf(html), BubbleDispatch::Html);
        row.insert(u"content_type"_s, u"text"_s);
        QVERIFY(BubbleDispatch::showsEditedLabel(*Message::fromJson(row)));
        row.insert(u"recalled"_s, true);
        // The row still has its content and type, but recalled comes first when the body is
        // chosen.
        QCOMPARE(BubbleDispatch::bodyOf(*Message::fromJson(row)), BubbleDispatch::Recalled);
    }

    // Corners next to a neighbour of the same run shrink from 12 to 4. The first message has the
    // small one in the third value, the middle one in the first and third, the last in the first.
    // With the first argument true they move to the second and fourth values, the other side of
    // the bubble.
    void cornersInARunOfThree()
    {
        QCOMPARE(bubbleCorners(false, true, false), (BubbleCorners{12, 12, 4, 12}));
        QCOMPARE(bubbleCorners(false, false, false), (BubbleCorners{4, 12, 4, 12}));
        QCOMPARE(bubbleCorners(false, false, true), (BubbleCorners{4, 12, 12, 12}));
        QCOMPARE(bubbleCorners(true, false, false), (BubbleCorners{12, 4, 12, 4}));
    }

    // The title, the length and the answered state are worked out from the metadata alone; the
    // message's content is empty in every row.
    void callLog_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("icon");
        // 125 seconds are 2 minutes and 5 seconds. started_at is not a real time here, so it is
        // its presence that counts and not its value.
        QTest::newRow("answered voice") << QByteArray(R"({"kind":"call","status":"ended","duration":125,"started_at":"x"})")
                                        << u"Cuộc gọi thoại"_s << u"2:05"_s << true << u"phone"_s;
        QTest::newRow("missed video") << QByteArray(R"({"kind":"call","call_type":"video","status":"missed"})")
                                      << u"Cuộc gọi video nhỡ"_s << u""_s << false << u"phone-missed"_s;
        QTest::newRow("declined video") << QByteArray(R"({"kind":"call","call_type":"video","status":"declined"})")
                                        << u"Đã từ chối cuộc gọi video"_s << u""_s << false << u"phone-declined"_s;
        // A call that ended but never started was not answered. Its duration of 40 is ignored, and
        // none is shown.
        QTest::newRow("ended without started_at: missed") << QByteArray(R"({"kind":"call","status":"ended","duration":40})")
                                                          << u"Cuộc gọi thoại nhỡ"_s << u""_s << false << u"phone-missed"_s;
        QTest::newRow("no status: ended") << QByteArray(R"({"kind":"call","duration":3600,"started_at":1})")
                                          << u"Cuộc gọi thoại"_s << u"1:00:00"_s << true << u"phone"_s;
        // The duration is a string, so it counts as missing. The title then reads as missed, while
        // answered and the icon still go by started_at.
        QTest::newRow("duration of another type: none") << QByteArray(R"({"kind":"call","duration":"9","started_at":1})")
                                                        << u"Cuộc gọi thoại nhỡ"_s << u""_s << true << u"phone"_s;
    }
    void callLog()
    {
        QFETCH(QByteArray, meta);
        const Message m = message(u"m"_s, u"x"_s, QDateTime::currentDateTime(), u""_s, u"system"_s,
                                  QJsonDocument::fromJson(meta).object());
        const CallLogView v = CallLogView::of(m);
        QTEST(v.title, "title");
        QTEST(v.duration, "duration");
        QTEST(v.answered, "answered");
        QTEST(v.icon, "icon");
        // The colour follows the answered state and not the title: green for an answered call, red
        // for the rest.
        QCOMPARE(v.color, v.answered ? 0xFF0E9F5Du : 0xFFDC2626u);
    }

    // Hours appear only from 3600 seconds on, and minutes get a leading zero only behind them:
    // 3723 is 3600 + 2 × 60 + 3, so "1:02:03", while 59 gives "0:59".
    void durations()
    {
        QCOMPARE(CallLogView::formatDuration(3600), u"1:00:00"_s);
        QCOMPARE(CallLogView::formatDuration(59), u"0:59"_s);
        QCOMPARE(CallLogView::formatDuration(750), u"12:30"_s);
        QCOMPARE(CallLogView::formatDuration(3723), u"1:02:03"_s);
    }

    // Three reactions make two chips. The heart comes first because it was given first, and the
    // user's own later heart raises its count to 2 without moving it.
    void reactionChipsKeepFirstOccurrence()
    {
        const QList<MessageReaction> list{MessageReaction(u"a"_s, u"heart"_s, u"An"_s),
                                          MessageReaction(u"b"_s, u"thumbs_up"_s),
                                          MessageReaction(kMe, u"heart"_s, u"Tôi"_s)};
        const QList<ReactionChip> chips = reactionChips(list, kMe);
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0].glyph, u"❤️"_s);
        QCOMPARE(chips[0].count, 2);
        // One reaction by the user among the chip's is enough, even when somebody else gave it
        // first.
        QVERIFY(chips[0].mine);
        QCOMPARE(chips[0].tooltip, u"❤️  An, Tôi"_s);
        QCOMPARE(chips[1].glyph, u"👍"_s);
        QCOMPARE(chips[1].count, 1);
        QVERIFY(!chips[1].mine);
        // This reaction came without a name, so the tooltip uses the general name for a user.
        QCOMPARE(chips[1].tooltip, u"👍  Người dùng"_s);
    }

    void linkable_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("pieces"); // kind letter + text (+ "!" when tappable)
        // The zero-width space closes a mention: "@" and a name count as one only when this
        // character follows. It is not part of the resulting text.
        const QString z(QChar(0x200B));
        // In a bubble a link runs up to the next space, comma included. This differs from
        // extractLinks, which cuts trailing marks.
        QTest::newRow("link takes the comma") << u"https://a.b, x"_s << QStringList{u"U https://a.b,!"_s, u"T  x"_s};
        QTest::newRow("capital scheme") << u"HTTPS://A.B"_s << QStringList{u"U HTTPS://A.B!"_s};
        QTest::newRow("www is no link") << u"www.x.vn ftp://y"_s << QStringList{u"T www.x.vn ftp://y"_s};
        QTest::newRow("mention") << u"@An"_s + z + u" chào"_s << QStringList{u"M @An!"_s, u"T  chào"_s};
        // Addressing everyone is still a mention, but there is no single person to open, so the
        // piece is not tappable. The next row shows that capitals make no difference.
        QTest::newRow("everyone: bold, not tappable") << u"@all"_s + z << QStringList{u"M @all"_s};
        QTest::newRow("everyone in capitals") << u"@ALL"_s + z << QStringList{u"M @ALL"_s};
        // The mention starts at the last "@" before the closing character. Starting at the first
        // one would take in everything from the email address on.
        QTest::newRow("stray @ does not stretch a mention") << u"a@b.com xin chào @An"_s + z
                                                            << QStringList{u"T a@b.com xin chào "_s, u"M @An!"_s};
        QTest::newRow("lone zero-width space vanishes") << u"a"_s + z + u"b"_s << QStringList{u"T ab"_s};
        // A mention wins over a link inside it: the address stays part of the name and does not
        // become a piece of its own.
        QTest::newRow("link inside a mention") << u"@An https://x.y"_s + z << QStringList{u"M @An https://x.y!"_s};
        QTest::newRow("markup stays text") << u"<b>x</b>"_s << QStringList{u"T <b>x</b>"_s};
        // The hidden character is taken out of the address and does not split it, so the text
        // shown and the address opened are the same.
        QTest::newRow("zero-width space inside a link") << u"https://pay"_s + z + u"pal.vn/a"_s + z + u" x"_s
                                                        << QStringList{u"U https://paypal.vn/a!"_s, u"T  x"_s};
        QTest::newRow("scheme without a rest") << u"https:// http:/x https"_s << QStringList{u"T https:// http:/x https"_s};
        // A tab and a vertical tab end a link just as a blank does, and they stay at the start of
        // the text that follows.
        QTest::newRow("links end at any ASCII space") << u"http://a\tb http://c\vd"_s
                                                       << QStringList{u"U http://a!"_s, u"T \tb "_s, u"U http://c!"_s, u"T \vd"_s};
        // The no-break space lies outside ASCII, so it does not end the link and b belongs to the
        // address.
        QTest::newRow("no-break space stays in a link") << u"http://a\u00a0b c"_s << QStringList{u"U http://a\u00a0b!"_s, u"T  c"_s};
        // Ignoring case by Unicode rules makes "ſ" equal to "s", so this counts as https, and the
        // text keeps the letter as it was typed.
        QTest::newRow("long s folds to s") << u"httpſ://a"_s << QStringList{u"U httpſ://a!"_s};
        QTest::newRow("second @ starts the mention") << u"@@An"_s + z << QStringList{u"T @"_s, u"M @An!"_s};
        // A name cannot run across a line break, so the first "@" stays text and only the second
        // line has a mention.
        QTest::newRow("line break ends a mention") << u"@An\n@Bo"_s + z << QStringList{u"T @An\n"_s, u"M @Bo!"_s};
        // Nothing stands between the first "@" and its closing character, so it stays text. "@ all
        // " still means everyone once the spaces are ignored, so it is not tappable.
        QTest::newRow("empty name") << u"@"_s + z + u"@ all "_s + z << QStringList{u"T @"_s, u"M @ all "_s};
        QTest::newRow("link after a mention") << u"@An"_s + z + u"http://x"_s << QStringList{u"M @An!"_s, u"U http://x!"_s};
        // One half of a surrogate pair makes the whole string plain text: even the closed mention
        // before it and the link after it are left alone. The zero-width space is still removed.
        QTest::newRow("broken UTF-16 is all text")
            << u"@An"_s + z + QChar(0xD800) + u" http://x"_s << QStringList{u"T @An"_s + QChar(0xD800) + u" http://x"_s};
    }
    void linkable()
    {
        QFETCH(QString, content);
        QStringList got;
        for (const LinkPiece &p : parseLinkable(content)) {
            const QString kind = p.kind == LinkPiece::Url ? u"U"_s : p.kind == LinkPiece::Mention ? u"M"_s : u"T"_s;
            // The "!" is added only to links and mentions, so a text piece's tappable flag is not
            // checked here.
            got << kind + u" "_s + p.text + (p.tappable && p.kind != LinkPiece::Text ? u"!"_s : u""_s);
        }
        QTEST(got, "pieces");
    }

    // Three kinds of piece need three treatments: text is escaped by the function passed in, a
    // mention's name is percent-encoded into its target, and a web address is escaped as an
    // attribute value.
    void linkableHtmlEscapesAndEncodes()
    {
        const QString z(QChar(0x200B));
        const QString html = linkableHtml(parseLinkable(u"<b>&</b> @Bình Minh"_s + z + u" https://x.y/?a=1&b=\"2\""_s),
                                          [](const QString &s) { return s.toHtmlEscaped(); }, u"#111111"_s, u"#222222"_s);
        QVERIFY2(html.startsWith(u"&lt;b&gt;&amp;&lt;/b&gt; "_s), qPrintable(html));
        // The name is encoded byte by byte as UTF-8, so "ì" becomes %C3%AC and the space %20.
        // mentionNameOf below has to turn exactly this back into the name.
        QVERIFY2(html.contains(u"href=\"mention:B%C3%ACnh%20Minh\""_s), qPrintable(html));
        QVERIFY2(html.contains(u"href=\"https://x.y/?a=1&amp;b=&quot;2&quot;\""_s), qPrintable(html));
        QCOMPARE(mentionNameOf(u"mention:B%C3%ACnh%20Minh"_s), u"Bình Minh"_s);
        // Any target that is not a mention gives an empty name, which is how the caller tells the
        // two apart.
        QCOMPARE(mentionNameOf(u"https://x"_s), QString());
    }

    // The scheme must be http or https in any case of letters, and a host must follow. A mention's
    // target is refused too, as it is handled inside the app.
    void onlyWebLinksOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://kestrovane.local/a"_s << true;
        QTest::newRow("http capitals") << u"HTTP://x.vn"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("mention") << u"mention:An"_s << false;
        QTest::newRow("no host") << u"https://"_s << false;
    }
    void onlyWebLinksOpen()
    {
        QFETCH(QString, link);
        QTEST(isOpenableLink(link), "opens");
    }

    // The filter writes the markup anew from what it allows, so the outputs differ in form too:
    // "<br/>" becomes "<br>", and attributes come out in double quotes.
    void htmlFilter_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("kept tags") << u"<p><b>a</b><i>b</i><u>c</u><s>d</s><br/><h2>e</h2><ul><li>f</li></ul></p>"_s
                                   << u"<p><b>a</b><i>b</i><u>c</u><s>d</s><br><h2>e</h2><ul><li>f</li></ul></p>"_s;
        // For these two the content goes with the tag, because it is code and not text. Tags that
        // are merely not allowed, such as the table further down, lose the tag and keep their
        // words.
        QTest::newRow("script and style dropped whole") << u"x<script>alert(1)</script><style>p{}</style>y"_s << u"xy"_s;
        QTest::newRow("img dropped, nothing fetched") << u"<img src=\"http://evil/x.png\" onerror=\"alert(1)\">z"_s << u"z"_s;
        QTest::newRow("event attributes dropped") << u"<b onclick=\"x()\">a</b>"_s << u"<b>a</b>"_s;
        // The href is decoded, checked and escaped again, so "&amp;" appears once and not doubled.
        // The target attribute is not on the list and goes.
        QTest::newRow("web link kept") << u"<a href='https://a.vn/?q=1&amp;r=2' target=_blank>l</a>"_s
                                       << u"<a href=\"https://a.vn/?q=1&amp;r=2\">l</a>"_s;
        // The link's words stay, and so does the tag, but without an address there is nothing to
        // open.
        QTest::newRow("script link loses its href") << u"<a href=\"javascript:alert(1)\">l</a>"_s << u"<a>l</a>"_s;
        // Colour names are written out as numbers, so "red" becomes #ff0000. No background colour
        // was given, so it comes out as transparent; position and the background picture are left
        // out.
        QTest::newRow("span keeps three properties") << u"<span style=\"color: red; position:fixed; font-size:14px; background-image:url(x)\">t</span>"_s
                                                     << u"<span style=\"color:#ff0000;background-color:transparent;font-size:14px\">t</span>"_s;
        QTest::newRow("iframe, object, form dropped") << u"<iframe src=x>a</iframe><object>b</object><form>c</form>d"_s << u"d"_s;
        QTest::newRow("other tags dropped, text kept") << u"<div><table><tr><td>t</td></tr></table></div>"_s << u"t"_s;
        QTest::newRow("comments dropped") << u"a<!-- <script>x</script> -->b"_s << u"ab"_s;
        QTest::newRow("stray brackets escaped") << u"1 < 2 > 0 & \"q\""_s << u"1 &lt; 2 &gt; 0 &amp; &quot;q&quot;"_s;
        // With no closing tag there is no telling where the script ends, so everything after it
        // goes as well.
        QTest::newRow("unclosed script eats the rest") << u"a<script>b"_s << u"a"_s;
        // The first "<" is followed by another and not by a name, so it is text. The last "</b"
        // has no ">" and is text as well, which leaves the <b> without its closing tag.
        QTest::newRow("\"<\" right before a tag") << u"a<<b>c</b"_s << u"a&lt;<b>c&lt;/b"_s;
        // A tag needs a letter straight after "<" or "</". A space or a digit there makes the
        // whole thing text.
        QTest::newRow("no name after \"<\" or \"</\"") << u"</ b><1>"_s << u"&lt;/ b&gt;&lt;1&gt;"_s;
        QTest::newRow("declaration without \">\" ends the text") << u"a<!x <b>"_s << u"a"_s;
        // Line breaks separate attributes just as blanks do, so the tag is still recognised and
        // loses only its class.
        QTest::newRow("attributes across lines") << u"<b\n class=x\n>t</b>"_s << u"<b>t</b>"_s;
        QTest::newRow("a broken surrogate inside a tag") << u"<b x"_s + QChar(0xD800) + u">y</b>"_s << u"<b>y</b>"_s;
        // A megabyte built to make the filter start over at every "<": it must come back whole.
        QTest::newRow("a megabyte of \"<\" without \">\"") << u"< "_s.repeated(1 << 19) << u"&lt; "_s.repeated(1 << 19);
        // Here a ">" does exist, at the very end, so remembering that none is left does not help.
        // The filter must give up at each "</" because no name follows, without looking ahead.
        QTest::newRow("a megabyte of \"</\" before one \">\"") << u"</"_s.repeated(1 << 19) + u">"_s
                                                                << u"&lt;/"_s.repeated(1 << 19) + u"&gt;"_s;
    }
    void htmlFilter()
    {
        QFETCH(QString, in);
        QTEST(sanitizeMessageHtml(in), "out");
    }

    // Rich text ignores the item's link colour: the body carries it, over the colour of its span too.
    void htmlLinksTakeTheThemeColour()
    {
        const QColor link(u"#7cc4ff"_s);
        QTextDocument doc;
        // The filter runs first and settles which markup stays, and the colour goes into its
        // result. Red on the span around the link is there to show that the link's own colour
        // wins.
        doc.setHtml(withLinkColor(sanitizeMessageHtml(u"<span style=\"color:red\">x <a href=\"https://a.vn\">l</a></span>"_s), link));
        int anchors = 0;
        // Goes through each block and the stretches of equal format within it. The link is one
        // such stretch, so it is counted once.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) {
                    ++anchors;
                    QCOMPARE(it.fragment().charFormat().foreground().color(), link);
                }
        // Without this count the test would also pass if the link had been lost and no colour had
        // been compared at all.
        QCOMPARE(anchors, 1);
        QCOMPARE(doc.toPlainText(), u"x l"_s);
    }

    // A row is dragged by steps that add up. The reply is armed at 52 px, the offset stops at 72
    // px, and each row moves to one side only.
    void swipe_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QList<qreal>>("moves");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<int>("haptics");
        QTest::addColumn<bool>("replies");
        QTest::newRow("51 px: nothing") << true << QList<qreal>{51} << qreal(51) << 0 << false;
        QTest::newRow("52 px: reply") << true << QList<qreal>{52} << qreal(52) << 1 << true;
        QTest::newRow("clamped at 72") << true << QList<qreal>{200} << qreal(72) << 1 << true;
        // A row that moves left stays at 0 when pulled right, so there is no tap and no reply.
        QTest::newRow("own row does not move right") << false << QList<qreal>{40} << qreal(0) << 0 << false;
        QTest::newRow("own row moves left at most 72") << false << QList<qreal>{-100} << qreal(-72) << 1 << true;
        // The offset goes 52, 40, 52. Each crossing of the limit from below gives a tap, so there
        // are two, but the reply is asked for only once, when the finger lifts.
        QTest::newRow("52, 40, 52: two taps, one reply") << true << QList<qreal>{52, -12, 12} << qreal(52) << 2 << true;
    }
    void swipe()
    {
        QFETCH(bool, right);
        QFETCH(QList<qreal>, moves);
        SwipeReply s;
        s.setSwipeRight(right);
        QSignalSpy haptic(&s, &SwipeReply::haptic);
        QSignalSpy reply(&s, &SwipeReply::replyRequested);
        for (qreal dx : moves)
            s.dragBy(dx);
        QTEST(s.offset(), "offset");
        // Counted before release(), so these taps all come from the drag itself.
        QTEST(int(haptic.count()), "haptics");
        QTEST(s.release(), "replies");
        QCOMPARE(reply.count(), s.offset() != 0 && qAbs(s.offset()) >= 52 ? 1 : 0);
        // Progress is the share of the 52 px already covered, to either side, and stops at 1: an
        // offset of 26 would give 0.5, and 72 still gives 1.
        QCOMPARE(s.progress(), qMin<qreal>(1, qAbs(s.offset()) / 52));
    }
};

} // namespace tst_chat_room_logic

// QTextDocument needs a GUI application for its fonts, so the guiless main of the media and pane
// tests would not do here.
QTEST_MAIN(tst_chat_room_logic::TestChatRoomLogic)
#include "tst_chat_room_logic.moc"
