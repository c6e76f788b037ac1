// How one realtime row changes one group list entry, without a backend: new and changed messages, the
// user's own member row and other members' read marks, one table of cases each.
#include "features/chat/sync/group_row_patches.h"
#include "models/wire_time.h"

#include <QtTest>

namespace tst_group_row_patches {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The id handed to the patch functions as the current user. The name lookup in aNewMessage knows
// only kBinh, so a message from kMe is expected to end up without a sender name.
const QString kMe = u"u-me"_s;
const QString kBinh = u"u-binh"_s;
// Every time in the tables is an offset in milliseconds from this moment, kept in UTC so that the
// local time zone plays no part: at(60000) is 10:01:00 and at(-1000) is 09:59:59.
const QDateTime kLast = QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);

QJsonObject obj(std::initializer_list<std::pair<QString, QJsonValue>> kv)
{
    // Pairs go in one by one, so a key given twice keeps its later value. An empty list gives an
    // empty object, which the tables use for a row that carries no fields.
    QJsonObject o;
    for (const auto &[k, v] : kv)
        o.insert(k, v);
    return o;
}

QString at(qint64 msFromLast)
{
    return wireTimeText(kLast.addMSecs(msFromLast));
}

// Group g1 of `type`: last message m0 ("cũ", sent by `lastSender` at kLast), 2 unread, seen by u2,
// tagged t0; a topic group has topic post p1 ("chủ đề").
GroupWithPreview entry(const QString &type = u"normal"_s, const QString &lastSender = kMe, bool withLastId = true)
{
    GroupWithPreview::Data d;
    // The result is dereferenced straight away, so id and type have to be enough for a group to
    // parse.
    d.group = *Group::fromJson(obj({{u"id"_s, u"g1"_s}, {u"type"_s, type}}));
    // Without an id the entry still has kLast as its last message time, and that is all a changed
    // row can be matched by. The "after a full load" cases rely on this.
    d.lastMessageId = withLastId ? std::optional<QString>(u"m0"_s) : std::nullopt;
    d.lastMessageContent = u"cũ"_s;
    d.lastMessageContentType = u"text"_s;
    d.lastMessageAt = kLast;
    d.lastMessageSenderId = lastSender;
    d.unreadCount = 2;
    d.seenBy = QStringList{u"u2"_s};
    d.tagId = u"t0"_s;
    // Other types leave the topic post unset. Its id p1 differs from the last message's m0, so a
    // test can tell which of the two a row changed.
    if (type == u"topic"_s)
        d.topicPost = MessagePreview(u"p1"_s, u"chủ đề"_s, u"text"_s, std::nullopt, kBinh, false, std::nullopt);
    return GroupWithPreview(std::move(d));
}

QJsonObject message(const QString &id, const QString &sender, std::initializer_list<std::pair<QString, QJsonValue>> more)
{
    // The default time is a minute after kLast, which makes the row newer than the entry's last
    // message. The extra pairs are inserted afterwards and would replace a default of the same
    // key.
    QJsonObject row = obj({{u"id"_s, id}, {u"group_id"_s, u"g1"_s}, {u"sender_id"_s, sender}, {u"created_at"_s, at(60000)}});
    for (const auto &[k, v] : more)
        row.insert(k, v);
    return row;
}

} // namespace

// Qt Test runs each private slot once for every row of the slot with the same name plus _data. The
// two names must change together, and a column's name and type must match the QFETCH that reads
// it.
class TestGroupRowPatches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNewMessage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("viewing");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("seenBy");
        QTest::addColumn<QString>("topicPost");
        const QJsonObject other = message(u"m1"_s, kBinh, {{u"content"_s, u"mới"_s}});
        QTest::newRow("someone else's, in the background")
            << u"normal"_s << other << false << qint64(3) << u"mới"_s << QStringList() << QString();
        // Viewing clears the whole count, not just the new message's share: the 2 already unread
        // go to 0, where the same row in the background gives 2 + 1 = 3.
        QTest::newRow("someone else's, on screen")
            << u"normal"_s << other << true << qint64(0) << u"mới"_s << QStringList() << QString();
        // The user's own message neither adds to the count nor clears it, so the 2 stay. The id is
        // new, so the old list of who saw the last message is emptied.
        QTest::newRow("the user's own")
            << u"normal"_s << message(u"m1"_s, kMe, {{u"content"_s, u"của tôi"_s}}) << false << qint64(2)
            << u"của tôi"_s << QStringList() << QString();
        // The id equals the entry's m0, so u2 stays in the list. The row has no content, and the
        // old text is expected to survive, while the time still moves to the row's 10:01.
        QTest::newRow("the same message again keeps who saw it")
            << u"normal"_s << message(u"m0"_s, kMe, {}) << false << qint64(2) << u"cũ"_s << QStringList{u"u2"_s}
            << QString();
        // With no reply_to in a topic group, m1 replaces p1 as the topic post and is the last
        // message too.
        QTest::newRow("a root post becomes the topic post")
            << u"topic"_s << other << false << qint64(3) << u"mới"_s << QStringList() << u"m1"_s;
        // The reply_to keeps p1 in place, yet the reply still becomes the last message and raises
        // the count from 2 to 3.
        QTest::newRow("a reply leaves the topic post")
            << u"topic"_s << message(u"m1"_s, kBinh, {{u"content"_s, u"trả lời"_s}, {u"reply_to"_s, u"p1"_s}})
            << false << qint64(3) << u"trả lời"_s << QStringList() << u"p1"_s;
    }
    void aNewMessage()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, row);
        QFETCH(bool, viewing);
        QFETCH(qint64, unread);
        QFETCH(QString, content);
        QFETCH(QStringList, seenBy);
        QFETCH(QString, topicPost);
        const std::optional<QString> name = row.value(u"sender_id"_s) == kMe ? std::nullopt : std::optional(u"Bình"_s);
        // Stands in for the lookup of display names. It answers for kBinh alone, so the sender
        // name checked below can only match if the row's sender_id was what got looked up.
        const auto names = [&](const std::optional<QString> &senderId) {
            return senderId == kBinh ? name : std::nullopt;
        };
        const GroupWithPreview after(group_patches::afterInsert(entry(type), row, kMe, viewing, names));
        QCOMPARE(after.unreadCount(), unread);
        QCOMPARE(after.lastMessageContent(), std::optional(content));
        QCOMPARE(after.lastMessageId(), std::optional(row.value(u"id"_s).toString()));
        QCOMPARE(after.lastMessageAt(), parseWireTime(row.value(u"created_at"_s)));
        QCOMPARE(after.lastMessageSender(), name);
        QCOMPARE(after.seenBy(), seenBy);
        // A missing topic post and one without an id both turn into an empty string, which is what
        // the rows for normal groups expect.
        QCOMPARE(after.topicPost() ? after.topicPost()->id().value_or(QString()) : QString(), topicPost);
        QCOMPARE(after.tagId(), std::optional(u"t0"_s)); // the user's settings stay
    }

    void aChangedMessage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withLastId");
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("recalled");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("topicContent");
        QTest::addColumn<bool>("reconcile");
        // The row has no content, so the old text stays and only the recalled flag changes. A
        // recall also asks for a reconcile, which the edits in this table don't.
        QTest::newRow("the last message recalled")
            << u"normal"_s << true << obj({{u"id"_s, u"m0"_s}, {u"recalled"_s, true}}) << true << u"cũ"_s
            << QString() << true;
        // m9 isn't the last message m0, so the preview is untouched, but the recall still has to
        // ask for a reconcile.
        QTest::newRow("an older message recalled")
            << u"normal"_s << true << obj({{u"id"_s, u"m9"_s}, {u"recalled"_s, true}}) << false << u"cũ"_s
            << QString() << true;
        QTest::newRow("the last message edited")
            << u"normal"_s << true << obj({{u"id"_s, u"m0"_s}, {u"content"_s, u"đã sửa"_s}}) << false
            << u"đã sửa"_s << QString() << false;
        QTest::newRow("an older message edited")
            << u"normal"_s << true << obj({{u"id"_s, u"m9"_s}, {u"content"_s, u"đã sửa"_s}}) << false << u"cũ"_s
            << QString() << false;
        // The entry has no last id here, so created_at decides: at(0) equals kLast, and the edit
        // reaches the preview. The next row, a minute earlier, must leave it alone.
        QTest::newRow("after a full load the last message is known by its time")
            << u"normal"_s << false << obj({{u"id"_s, u"m0"_s}, {u"created_at"_s, at(0)}, {u"content"_s, u"đã sửa"_s}})
            << false << u"đã sửa"_s << QString() << false;
        QTest::newRow("after a full load an earlier time is not the last")
            << u"normal"_s << false
            << obj({{u"id"_s, u"m9"_s}, {u"created_at"_s, at(-60000)}, {u"content"_s, u"đã sửa"_s}}) << false
            << u"cũ"_s << QString() << false;
        // The edit matches p1 and not m0, so the topic post's text changes while the last message
        // keeps its own.
        QTest::newRow("the topic post edited")
            << u"topic"_s << true << obj({{u"id"_s, u"p1"_s}, {u"content"_s, u"chủ đề mới"_s}}) << false << u"cũ"_s
            << u"chủ đề mới"_s << false;
    }
    void aChangedMessage()
    {
        QFETCH(QString, type);
        QFETCH(bool, withLastId);
        QFETCH(QJsonObject, row);
        QFETCH(bool, recalled);
        QFETCH(QString, content);
        QFETCH(QString, topicContent);
        QFETCH(bool, reconcile);
        // Added here so that the table rows list only the fields that matter to their case. QFETCH
        // gives a local copy, so the table's data isn't changed.
        row.insert(u"group_id"_s, u"g1"_s);
        const group_patches::UpdatePatch patch = group_patches::afterUpdate(entry(type, kMe, withLastId), row);
        const GroupWithPreview after(patch.data);
        QCOMPARE(after.lastMessageRecalled(), recalled);
        QCOMPARE(after.lastMessageContent(), std::optional(content));
        // An empty value means the case says nothing about a topic post. The check also keeps the
        // dereference away from normal groups, which have none.
        if (!topicContent.isEmpty())
            QCOMPARE(after.topicPost()->content(), std::optional(topicContent));
        QCOMPARE(patch.reconcile, reconcile);
        QCOMPARE(after.unreadCount(), 2); // only the backend knows what a recall leaves unread
    }

    void theUsersOwnMemberRow_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<bool>("resort");
        QTest::newRow("a new tag") << obj({{u"tag_id"_s, u"t1"_s}}) << u"t1"_s << false << false << qint64(2) << false;
        // An absent tag_id and a null one mean different things: absent keeps t0, while null in
        // the next row clears it.
        QTest::newRow("no tag_id keeps the tag") << obj({}) << u"t0"_s << false << false << qint64(2) << false;
        QTest::newRow("the tag cleared")
            << obj({{u"tag_id"_s, QJsonValue::Null}}) << QString() << false << false << qint64(2) << false;
        // Pinning is the one change in this table that asks for the list to be sorted again.
        QTest::newRow("pinned") << obj({{u"pinned"_s, true}, {u"pinned_at"_s, at(0)}}) << u"t0"_s << true << false
                                << qint64(2) << true;
        QTest::newRow("muted") << obj({{u"muted"_s, true}}) << u"t0"_s << false << true << qint64(2) << false;
        // A mark at exactly kLast counts as having read the last message, so 2 becomes 0. A mark
        // at 09:59:59 leaves the count as it was.
        QTest::newRow("read up to the last message")
            << obj({{u"last_read_at"_s, at(0)}}) << u"t0"_s << false << false << qint64(0) << false;
        QTest::newRow("read up to a second before it")
            << obj({{u"last_read_at"_s, at(-1000)}}) << u"t0"_s << false << false << qint64(2) << false;
    }
    void theUsersOwnMemberRow()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, tag);
        QFETCH(bool, pinned);
        QFETCH(bool, muted);
        QFETCH(qint64, unread);
        QFETCH(bool, resort);
        const group_patches::OwnRowPatch patch = group_patches::afterOwnMemberRow(entry(), row);
        const GroupWithPreview after(patch.data);
        // The table writes "no tag" as an empty string, which has to become an empty optional
        // before comparing.
        QCOMPARE(after.tagId(), tag.isEmpty() ? std::nullopt : std::optional(tag));
        QCOMPARE(after.pinned(), pinned);
        QCOMPARE(after.muted(), muted);
        QCOMPARE(after.unreadCount(), unread);
        QCOMPARE(patch.resort, resort);
    }

    void anotherMembersReadMark_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("lastSender");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("readOffsetMs");
        QTest::addColumn<bool>("seen");
        // A mark slightly before the message still counts as seen: 09:59:59.5 passes and
        // 09:59:58.5 in the next row doesn't, so the tolerance lies somewhere between 500 and 1500
        // ms.
        QTest::newRow("read half a second before the user's last message")
            << u"normal"_s << kMe << kBinh << -500 << true;
        QTest::newRow("read a second and a half before it") << u"normal"_s << kMe << kBinh << -1500 << false;
        // The mark is exactly at kLast, so only the sender rules it out: who has seen a message is
        // tracked for the user's own last message.
        QTest::newRow("the last message is someone else's") << u"normal"_s << kBinh << u"u3"_s << 0 << false;
        QTest::newRow("a row without its member") << u"normal"_s << kMe << QString() << 0 << false;
        QTest::newRow("a direct chat's peer") << u"dm"_s << kMe << kBinh << 0 << true;
    }
    void anotherMembersReadMark()
    {
        QFETCH(QString, type);
        QFETCH(QString, lastSender);
        QFETCH(QString, member);
        QFETCH(int, readOffsetMs);
        QFETCH(bool, seen);
        const QJsonObject row = obj({{u"last_read_at"_s, at(readOffsetMs)}});
        const GroupWithPreview after(group_patches::afterPeerMemberRow(entry(type, lastSender), kMe, member, row));
        QCOMPARE(after.seenBy().contains(member), seen && !member.isEmpty());
        // u2 was there before the patch, so a read mark may add to the list but must not replace
        // it.
        QCOMPARE(after.seenBy().contains(u"u2"_s), true);
        // Only a direct chat records the peer's read time, and it records the row's exact time.
        // Other types leave it empty even when the member counts as having seen the message.
        QCOMPARE(after.dmPeerLastReadAt(),
                 type == u"dm"_s ? parseWireTime(row.value(u"last_read_at"_s)) : std::optional<QDateTime>());
    }
};

} // namespace tst_group_row_patches

// Nothing here draws or loads fonts, so a core application without a GUI is enough. The include
// below brings in the moc output that a Q_OBJECT class defined in a .cpp needs.
QTEST_GUILESS_MAIN(tst_group_row_patches::TestGroupRowPatches)
#include "tst_group_row_patches.moc"
