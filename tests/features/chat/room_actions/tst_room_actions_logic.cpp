// The message actions without a backend: which items each surface offers (a table of message kinds
// and rooms), the texts copies and edits use, the selection's transcript, the user popup's placement
// and mention lookup, the reaction list's tabs and the seen-by sections.
#include "features/chat/models/message.h"
#include "features/chat/bubbles/linkable_text.h"
#include "features/chat/room_actions/message_action_items.h"
#include "features/chat/room_actions/reaction_list.h"
#include "features/chat/room_actions/room_actions.h"
#include "features/chat/room_actions/seen_by.h"
#include "features/chat/room_actions/user_actions.h"
#include "utils/text/formatters.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The time is fixed and in UTC, so the offsets that tests add to it give the same order on any
// machine.
const QDateTime kBase(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC);

// Builds a message from a default row and then lays extra over it. A key in extra replaces the
// default of the same name, so a test can change created_at or id as well as add flags such as
// recalled or pinned.
Message msg(const QString &type, const QString &content = u"x"_s, QJsonObject extra = {})
{
    QJsonObject o{{u"id"_s, extra.value(u"id"_s).toString(u"m1"_s)},
                  {u"group_id"_s, u"g"_s},
                  {u"sender_id"_s, u"u1"_s},
                  {u"content"_s, content},
                  {u"content_type"_s, type},
                  {u"created_at"_s, kBase.toString(Qt::ISODateWithMs)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return Message::fromJson(o).value();
}

// Joins each item's id and label, so one list comparison checks the items, their wording and their
// order, and a failure prints readable text.
QStringList ids(const QList<ActionItem> &items)
{
    QStringList out;
    for (const ActionItem &i : items)
        out << i.id + u'=' + i.label;
    return out;
}

// An empty time stands for a member who has not read anything. The id is reused as the name
// because the tests tell readers apart by id.
MemberRead reader(const QString &id, std::optional<QDateTime> at)
{
    MemberRead m;
    m.userId = id;
    m.displayName = id;
    m.lastReadAt = at;
    return m;
}

} // namespace

// Feeds hand-made messages, profiles and read times to the room action functions and compares the
// results with literal values. Most slots are tables, where the _data slot fills the rows and its
// partner runs once for each. Two slots go through a RoomActions object instead. They swap its
// clipboard for a local string and watch its toast signal, so neither touches the system
// clipboard. Each creates its own object, so no selection carries over from one slot to another.
class TestRoomActionsLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionItems_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("groupType");
        QTest::addColumn<bool>("replyBlocked");
        QTest::addColumn<int>("surface");
        QTest::addColumn<QStringList>("expected");

        // The surface travels through the table as an int and is cast back to the enum in
        // actionItems.
        const int hover = int(ActionSurface::HoverMenu), menu = int(ActionSurface::ContextMenu),
                  sheet = int(ActionSurface::Sheet);
        // Edit and recall depend on the message being one's own; the rows for other people's
        // messages have neither.
        QTest::newRow("own text, right-click")
            << msg(u"text"_s) << true << u"group"_s << false << menu
            << QStringList{u"reply=Trả lời"_s, u"edit=Chỉnh sửa"_s, u"copy=Sao chép"_s, u"forward=Chuyển tiếp"_s,
                           u"pin=Ghim"_s, u"recall=Thu hồi"_s, u"hide=Gỡ ở phía tôi"_s};
        // An edited message gains the history item right after edit. The hover rows carry no reply
        // item, unlike the right-click and sheet rows where replying is allowed.
        QTest::newRow("own edited text, hover menu")
            << msg(u"text"_s, u"x"_s, {{u"edited"_s, true}}) << true << u"group"_s << false << hover
            << QStringList{u"edit=Chỉnh sửa"_s, u"history=Lịch sử sửa"_s, u"copy=Sao chép"_s, u"forward=Chuyển tiếp"_s,
                           u"pin=Ghim"_s, u"recall=Thu hồi"_s, u"hide=Gỡ ở phía tôi"_s};
        // Being recalled outweighs being one's own and edited, so edit, history, copy and recall
        // all go. A pinned message keeps the id pin and just changes its label to unpinning, so
        // code that handles the item can rely on the id.
        QTest::newRow("recalled: pin and hide only")
            << msg(u"text"_s, u"x"_s, {{u"recalled"_s, true}, {u"pinned"_s, true}, {u"edited"_s, true}}) << true
            << u"group"_s << false << menu << QStringList{u"pin=Bỏ ghim"_s, u"hide=Gỡ ở phía tôi"_s};
        QTest::newRow("system: nothing") << msg(u"system"_s) << false << u"group"_s << false << sheet << QStringList{};
        // Blocking replies removes the reply item alone; the rest of the menu stays as it was.
        QTest::newRow("blocked reply") << msg(u"text"_s) << false << u"announcement"_s << true << menu
            << QStringList{u"copy=Sao chép"_s, u"forward=Chuyển tiếp"_s, u"pin=Ghim"_s, u"hide=Gỡ ở phía tôi"_s};
        // In topic and bot rooms the reply item keeps its id and is labelled as a comment. An
        // image offers copyImage in the place where a text offers copy.
        QTest::newRow("topic comment") << msg(u"image"_s) << false << u"topic"_s << false << menu
            << QStringList{u"reply=Bình luận"_s, u"copyImage=Sao chép ảnh"_s, u"forward=Chuyển tiếp"_s, u"pin=Ghim"_s,
                           u"hide=Gỡ ở phía tôi"_s};
        QTest::newRow("bot comment") << msg(u"poll"_s) << false << u"bot"_s << false << sheet
            << QStringList{u"reply=Bình luận"_s, u"pin=Ghim"_s, u"hide=Gỡ ở phía tôi"_s};
        QTest::newRow("html, hover: no copy") << msg(u"html"_s) << false << u"group"_s << false << hover
            << QStringList{u"forward=Chuyển tiếp"_s, u"pin=Ghim"_s, u"hide=Gỡ ở phía tôi"_s};
        // The same HTML message gains copy and select on the sheet, though the hover menu offers
        // neither.
        QTest::newRow("html, sheet: copy and select") << msg(u"html"_s) << false << u"group"_s << false << sheet
            << QStringList{u"reply=Trả lời"_s, u"copy=Sao chép"_s, u"select=Chọn văn bản"_s, u"forward=Chuyển tiếp"_s,
                           u"pin=Ghim"_s, u"hide=Gỡ ở phía tôi"_s};
        QTest::newRow("task action: no forward") << msg(u"task_action"_s) << false << u"group"_s << false << menu
            << QStringList{u"reply=Trả lời"_s, u"pin=Ghim"_s, u"hide=Gỡ ở phía tôi"_s};
    }

    void actionItems()
    {
        QFETCH(Message, message);
        QFETCH(bool, own);
        QFETCH(QString, groupType);
        QFETCH(bool, replyBlocked);
        QFETCH(int, surface);
        QFETCH(QStringList, expected);
        // The fields are filled by position and the first two are both bool, so swapping them
        // would still compile and quietly test the wrong case.
        const ActionContext ctx{own, replyBlocked, groupType};
        QCOMPARE(ids(messageActionItems(message, ActionSurface(surface), ctx)), expected);
    }

    void copiedAndEditedTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text with angle brackets") << u"text"_s << u"a <b> c"_s << u"a <b> c"_s;
        // A text message is never read as markup. If it were, everything between the two brackets
        // would vanish from the copy.
        QTest::newRow("text like markup") << u"text"_s << u"x<y and z>w"_s << u"x<y and z>w"_s;
        // Entities in a text message are what the person typed, so they stay undecoded.
        QTest::newRow("text with entities") << u"text"_s << u"1 &lt; 2 &amp;"_s << u"1 &lt; 2 &amp;"_s;
        QTest::newRow("html bold") << u"html"_s << u"<b>x</b>"_s << u"**x**"_s;
        // Script and style are dropped with their contents, whatever the case of the tag name and
        // even with a space before the closing bracket. Bold text becomes double asterisks.
        QTest::newRow("html without its script and style")
            << u"html"_s << u"<p>xem <b>kế hoạch</b><SCRIPT type=\"x\">alert(2)</script ><style>p{color:red}</style></p>"_s
            << u"xem **kế hoạch**"_s;
        // Without a closing tag, the script runs to the end of the message, so everything after
        // its opening is dropped.
        QTest::newRow("html with an unclosed script") << u"html"_s << u"a<script>alert(1)"_s << u"a"_s;
        // The tag name has to match in full. This tag is removed like other unknown markup, but
        // its text stays.
        QTest::newRow("html tag that only starts like one") << u"html"_s << u"<scripts>x</scripts>"_s << u"x"_s;
        // The zero-width space after the mention is removed, while the two ordinary spaces next to
        // it are both kept.
        QTest::newRow("html mention") << u"html"_s << u"<b>hi</b> @Bình\u200B  ok"_s << u"**hi** @Bình  ok"_s;
        QTest::newRow("text mention") << u"text"_s << u"@Bình\u200B chào\uFEFF"_s << u"@Bình chào"_s;
        // The zero-width joiner must survive the removal of invisible characters, because without
        // it the single joined emoji would fall apart into two.
        QTest::newRow("emoji joiner kept") << u"text"_s << u"👨\u200D👩"_s << u"👨\u200D👩"_s;
    }

    void copiedAndEditedTexts()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QCOMPARE(messagePlainText(msg(type, content)), expected);
    }

    void copyThroughTheDispatcher()
    {
        RoomActions actions;
        QString clipboard;
        actions.setClipboardForTesting([&](const QString &t) { clipboard = t; });
        // The spy has to be connected before the copy, since it records just the signals sent
        // after it is made. In the check below, the first index picks the signal and the second
        // its argument.
        QSignalSpy toasts(&actions, &RoomActions::toast);
        actions.copyText(actions.plainText(msg(u"text"_s, u"a <b> c"_s)), u"Đã sao chép"_s);
        QCOMPARE(clipboard, u"a <b> c"_s);
        QCOMPARE(toasts.at(0).at(0).toString(), u"Đã sao chép"_s);
    }

    void transcriptOldestFirstAndSelectionCleared()
    {
        RoomActions actions;
        QString clipboard;
        actions.setClipboardForTesting([&](const QString &t) { clipboard = t; });
        QSignalSpy toasts(&actions, &RoomActions::toast);
        const QJsonObject sender{{u"id"_s, u"u1"_s}, {u"display_name"_s, u"An"_s}};
        // The markup and the two trailing spaces are part of the typed text, and the transcript
        // must repeat both exactly.
        const Message older = msg(u"text"_s, u"<b>giữ nguyên</b>  "_s, {{u"id"_s, u"a"_s}, {u"profiles"_s, sender}});
        // This message's own words must not reach the clipboard; the transcript puts a fixed note
        // for recalled messages in their place.
        const Message newer = msg(u"text"_s, u"bị thu hồi"_s,
                                  {{u"id"_s, u"b"_s}, {u"recalled"_s, true}, {u"profiles"_s, sender},
                                   {u"created_at"_s, kBase.addSecs(60).toString(Qt::ISODateWithMs)}});
        // A formatted message is copied as the text a person reads, never as its markup.
        const Message formatted = msg(u"html"_s, u"<p>xem <b>kế hoạch</b><script>alert(2)</script></p>"_s,
                                      {{u"id"_s, u"c"_s}, {u"profiles"_s, sender},
                                       {u"created_at"_s, kBase.addSecs(120).toString(Qt::ISODateWithMs)}});
        // Selected in the order +120 s, +60 s, 0 s, so a transcript in click order would come out
        // reversed. Sorting by creation time gives older, newer, formatted.
        actions.toggleSelection(formatted);
        actions.toggleSelection(newer); // newest first
        actions.toggleSelection(older);
        QCOMPARE(actions.selectionText(), u"Đã chọn 3 tin"_s);
        actions.copySelected();
        // The times come from the same formatter the transcript uses, so the check does not depend
        // on the time zone. Lines are joined by a line break, with none after the last.
        const QString expected = u"["_s + Formatters::messageTimestamp(older.createdAt()) + u"] An: <b>giữ nguyên</b>  \n["_s
                                 + Formatters::messageTimestamp(newer.createdAt()) + u"] An: [Tin nhắn đã thu hồi]\n["_s
                                 + Formatters::messageTimestamp(formatted.createdAt()) + u"] An: "_s
                                 + messagePlainText(formatted);
        QCOMPARE(clipboard, expected);
        // The expected text above is itself built with messagePlainText, so the comparison alone
        // would still pass if that function let markup through. This check closes that gap.
        QVERIFY2(!clipboard.contains(u"<script>"_s) && !clipboard.contains(u"<p>"_s), qPrintable(clipboard));
        QCOMPARE(toasts.at(0).at(0).toString(), u"Đã copy 3 tin nhắn"_s);
        // Copying ends the selection, and the clicks below therefore start from nothing. The
        // recalled message counted towards the three in the toast.
        QCOMPARE(actions.selectedCount(), 0);

        // A second click on a selected message takes it off.
        actions.toggleSelection(older);
        actions.toggleSelection(newer);
        actions.toggleSelection(older);
        QCOMPARE(actions.selectionText(), u"Đã chọn 1 tin"_s);
        // The id b belongs to newer, the one message clicked once; older was clicked twice.
        QVERIFY(actions.isSelected(u"b"_s));
    }

    void onlyWebLinksOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://docs.kestrovane.local/a?b=1"_s << true;
        QTest::newRow("http") << u"http://example.org"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("custom") << u"kestrovane://app#/chat/x"_s << false;
        // The scheme alone is not enough: this address is https but has an empty host, so it does
        // not open.
        QTest::newRow("no host") << u"https:///x"_s << false;
    }

    void onlyWebLinksOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(isOpenableLink(url), opens);
    }

    void popupPlacement_data()
    {
        QTest::addColumn<QPointF>("tap");
        QTest::addColumn<qreal>("windowWidth");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("above");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<qreal>("arrowX");
        // In the plain case the popup starts 16 px left of the tap, 300 - 16 = 284, which puts the
        // arrow 16 px from the popup's edge, right under the tap.
        QTest::newRow("100 px from the top, three entries: below") << QPointF(300, 100) << qreal(1000) << 3 << false << qreal(284) << qreal(16);
        QTest::newRow("100 px from the top, two entries: below") << QPointF(300, 100) << qreal(1000) << 2 << false << qreal(284) << qreal(16);
        QTest::newRow("room above") << QPointF(300, 400) << qreal(1000) << 3 << true << qreal(284) << qreal(16);
        // 5 - 16 = -11 is held at a margin of 8. The arrow would then need to sit at 5 - 8 = -3,
        // so it stops at its smallest offset, 16.
        QTest::newRow("5 px from the left edge") << QPointF(5, 400) << qreal(1000) << 3 << true << qreal(8) << qreal(16);
        // The numbers fit a popup 240 px wide: 1000 - 8 - 240 = 752. The arrow would be at 990 -
        // 752 = 238 and is held at 240 - 16 = 224, clear of the popup's corner.
        QTest::newRow("near the right edge") << QPointF(990, 400) << qreal(1000) << 3 << true << qreal(752) << qreal(224);
        // The window is narrower than the popup, so both margins cannot hold. The left one wins,
        // and the arrow still points at the tap: 100 - 8 = 92.
        QTest::newRow("a 200 px window") << QPointF(100, 400) << qreal(200) << 3 << true << qreal(8) << qreal(92);
    }

    void popupPlacement()
    {
        QFETCH(QPointF, tap);
        QFETCH(qreal, windowWidth);
        QFETCH(int, entries);
        QFETCH(bool, above);
        QFETCH(qreal, left);
        QFETCH(qreal, arrowX);
        const UserPopupPlacement p = placeUserPopup(tap, windowWidth, 0, entries);
        QCOMPARE(p.above, above);
        QCOMPARE(p.left, left);
        QCOMPARE(p.arrowX, arrowX);
    }

    void mentionFindsTheMember_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("same") << u"Trần Thị Bình"_s << u"b"_s;
        QTest::newRow("case and outer spaces") << u"  trần THỊ bình "_s << u"b"_s;
        // Case and outer spaces are ignored but accents are not, since names that differ in
        // accents can belong to different people. An empty id in this table means no member was
        // found.
        QTest::newRow("accents differ") << u"Tran Thi Binh"_s << QString();
    }

    void mentionFindsTheMember()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        const QList<Profile> members{Profile::fromJson({{u"id"_s, u"a"_s}, {u"display_name"_s, u"Nguyễn Văn An"_s}}).value(),
                                     Profile::fromJson({{u"id"_s, u"b"_s}, {u"display_name"_s, u"Trần Thị Bình"_s}}).value()};
        const std::optional<Profile> p = memberByName(members, name);
        QCOMPARE(p ? p->id() : QString(), found);
    }

    void reactionTabsAndRows()
    {
        // The second reaction has no name and the third has an unknown key, to reach the two
        // fallbacks checked below.
        const QList<MessageReaction> reactions{{u"u1"_s, u"thumbs_up"_s, u"An"_s}, {u"u2"_s, u"thumbs_up"_s},
                                               {u"u3"_s, u"X"_s, u"Cường"_s}, {u"me"_s, u"heart"_s, u"Tôi"_s}};
        const QList<ReactionTab> tabs = reactionTabs(reactions);
        // The tab for all reactions comes first, with an empty key and the full count. Heart
        // stands before X although X comes earlier in the input, so the tabs do not simply follow
        // the order of arrival. The unknown key gets a question mark as its sign.
        const QList<ReactionTab> expected{{QString(), u"Tất cả"_s, false, 4}, {u"thumbs_up"_s, u"👍"_s, true, 2},
                                          {u"heart"_s, u"❤️"_s, true, 1}, {u"X"_s, u"\u2754"_s, true, 1}};
        QCOMPARE(tabs, expected);

        const QVariantList hearts = reactionRows(reactions, u"heart"_s, u"me"_s);
        QCOMPARE(hearts.size(), 1);
        QVERIFY(hearts.at(0).toMap().value(u"own"_s).toBool());
        // An empty key selects every reaction, matching the empty key of the first tab. The second
        // row belongs to the user without a name, who gets a general label.
        const QVariantList all = reactionRows(reactions, QString(), u"me"_s);
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(1).toMap().value(u"name"_s).toString(), u"Người dùng"_s);
        QVERIFY(!all.at(0).toMap().value(u"own"_s).toBool());
    }

    void seenBySplit()
    {
        const QDateTime created = kBase;
        // A read time slightly before the message still counts as seen: 500 ms early does, 1500 ms
        // early does not. The members are given out of order so that the sorting shows.
        const QList<MemberRead> members{reader(u"half"_s, created.addMSecs(-500)), reader(u"late"_s, created.addSecs(60)),
                                        reader(u"early"_s, created.addMSecs(-1500)), reader(u"never"_s, std::nullopt),
                                        reader(u"later"_s, created.addSecs(120))};
        const SeenBySplit s = splitSeenBy(members, created);
        QStringList seen, notSeen;
        for (const MemberRead &m : s.seen)
            seen << m.userId;
        for (const MemberRead &m : s.notSeen)
            notSeen << m.userId;
        // Those who have seen it are sorted by latest read first: +120 s, +60 s, -0.5 s. A member
        // with no read time goes to the other list, next to the one who read too early.
        QCOMPARE(seen, (QStringList{u"later"_s, u"late"_s, u"half"_s}));
        QCOMPARE(notSeen, (QStringList{u"early"_s, u"never"_s}));
    }
};

QTEST_GUILESS_MAIN(TestRoomActionsLogic)
#include "tst_room_actions_logic.moc"
