// The group info rules without a backend: who may do what on a chat's page, the member list's rows and
// search, the member card's role bar and administrators' rows, who can be added, and how a picked
// picture is encoded for upload.
#include "features/group_info/add/add_member_controller.h"
#include "features/group_info/card/admin_group_row.h"
#include "features/group_info/edit/group_avatar.h"
#include "features/group_info/members/member_list_model.h"
#include "features/group_info/rights/group_rights.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Feeds hand-built profiles, chats and JSON to the rule functions and compares plain values, so
// nothing here waits on a network or an event loop. Profiles and chats come from the helpers below
// through the same fromJson parsers that are tested elsewhere in this file for administrators'
// rows. The larger rules are written as tables: a slot ending in _data fills the rows, and QtTest
// then runs the slot of the same name once per row. The slots share only the two ids, so they can
// run in any order.
const QString kMe = u"u-me"_s;
const QString kCreator = u"u-creator"_s;

// Builds a profile through its JSON parser and takes value() without checking it, so the four
// fields must stay enough for Profile::fromJson. The role serves two purposes in the tests: in a
// member list it is the role in the group, on the signed-in user it is the role in the app.
Profile person(const QString &id, const QString &name, const QString &role = u"member"_s,
               const QString &status = u"active"_s)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"role"_s, role}, {u"status"_s, status}})
        .value();
}

// Only the type and the creator vary, since these are what the rights tests turn on. The id and
// name are fixed, and the preview fields of Data keep their defaults.
GroupWithPreview entry(const QString &type, const QString &createdBy)
{
    GroupWithPreview::Data d;
    d.group = Group::fromJson(QJsonObject{{u"id"_s, u"g1"_s}, {u"name"_s, u"Nhóm"_s}, {u"type"_s, type},
                                          {u"created_by"_s, createdBy}})
                  .value();
    return GroupWithPreview(d);
}

// Gives ids u0 to u(count - 1) with numbered names. None of those names contains the words the
// search test looks for, so a hit there can come only from the person it adds.
QList<Profile> membersOf(int count)
{
    QList<Profile> out;
    for (int i = 0; i < count; ++i)
        out << person(u"u%1"_s.arg(i), u"Người %1"_s.arg(i));
    return out;
}

} // namespace

// A column name in a _data slot must match the variable name in QFETCH, and the column type must
// match as well. A mismatch shows up when the test runs, not when it is built.
class TestGroupInfoRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets three separate sources of power against each chat type: admin role in the group, having
    // created the chat, and admin role in the app. The expected flags are positional, so a new
    // right has to be added at the same place in each row and in the list built by the test slot.
    void rightsFollowTheViewerAndTheChat_data()
    {
        QTest::addColumn<QString>("type"); // "" = the chat is not in the list
        QTest::addColumn<bool>("groupAdmin");
        QTest::addColumn<bool>("creator");
        QTest::addColumn<bool>("appAdmin");
        // edit, delete, manage members, mute and pin, stats, copy id, pinned row, members, remove a member
        QTest::addColumn<QList<bool>>("expected");
        using L = QList<bool>;
        QTest::newRow("admin, normal") << u"normal"_s << true << false << false << L{1, 1, 1, 1, 0, 0, 1, 1, 1};
        QTest::newRow("member, normal") << u"normal"_s << false << false << false << L{0, 0, 0, 1, 0, 0, 1, 1, 0};
        // With all three powers held, a direct chat still gives no editing, deleting or member
        // management, so the type outranks the viewer here.
        QTest::newRow("dm") << u"dm"_s << true << true << true << L{0, 0, 0, 1, 0, 0, 1, 0, 0};
        // A topic keeps editing, deleting and removing for its admin, but loses member management
        // and the mute and pin buttons.
        QTest::newRow("admin, topic") << u"topic"_s << true << false << false << L{1, 1, 0, 0, 0, 0, 1, 1, 1};
        QTest::newRow("creator, channel") << u"bot"_s << true << true << false << L{1, 1, 1, 1, 1, 1, 0, 1, 1};
        // Differs from the row above only in the creator, and only the copy id flag changes: stats
        // need no creator, the id does.
        QTest::newRow("admin not creator, channel") << u"bot"_s << true << false << false << L{1, 1, 1, 1, 1, 0, 0, 1, 1};
        // The app role alone opens member management but not removal, the ninth flag. Managing and
        // removing are therefore separate rights and must not be merged.
        QTest::newRow("app admin only") << u"normal"_s << false << false << true << L{0, 0, 1, 1, 0, 0, 1, 1, 0};
        QTest::newRow("app admin who created it") << u"normal"_s << false << true << true << L{0, 1, 1, 1, 0, 0, 1, 1, 0};
        // Having created the chat is enough to delete it, even with a plain member role, and it
        // brings back neither editing nor member management.
        QTest::newRow("creator no longer admin") << u"normal"_s << false << true << false << L{0, 1, 0, 1, 0, 0, 1, 1, 0};
        // A null type becomes a missing chat in the slot below. The admin role from the member
        // list still counts for deleting, managing and removing, while editing needs the chat
        // itself.
        QTest::newRow("missing, listed as admin") << QString() << true << false << false << L{0, 1, 1, 1, 0, 0, 1, 1, 1};
    }

    void rightsFollowTheViewerAndTheChat()
    {
        QFETCH(QString, type);
        QFETCH(bool, groupAdmin);
        QFETCH(bool, creator);
        QFETCH(bool, appAdmin);
        QFETCH(QList<bool>, expected);
        // An empty type yields nullopt, and the creator column then has no effect because there is
        // no created_by to compare with.
        const std::optional<GroupWithPreview> chat =
            type.isEmpty() ? std::nullopt : std::optional(entry(type, creator ? kMe : kCreator));
        // The viewer comes first and the target of mayRemove second. The target is a plain member
        // and not the creator, so the answer depends on the viewer alone.
        const QList<Profile> members{person(kMe, u"Tôi"_s, groupAdmin ? u"admin"_s : u"member"_s),
                                     person(u"u-other"_s, u"Khác"_s)};
        // The viewer appears twice on purpose: the entry in members carries the group role, the
        // last argument carries the app role. Swapping them would turn an app admin into a group
        // admin.
        const GroupRights r = GroupRights::derive(chat, members, person(kMe, u"Tôi"_s, appAdmin ? u"admin"_s : u"member"_s));
        const QList<bool> got{r.mayEdit, r.mayDelete, r.mayManageMembers, r.showsMuteAndPin(), r.showsStats(),
                              r.showsCopyId(), r.showsPinnedRow(), r.showsMembers(), r.mayRemove(members.at(1))};
        QCOMPARE(got, expected);
        // The picture follows the group role alone, apart from direct chats. On the row without a
        // chat it is therefore allowed although mayEdit is false.
        QCOMPARE(r.mayChangeAvatar(), groupAdmin && type != u"dm"_s);
        // Shown and enabled are different things: without a chat the mute and pin buttons stay
        // visible, as the table says, but are disabled.
        QCOMPARE(r.muteAndPinEnabled(), !type.isEmpty());
    }

    // The viewer is a group admin in each of these rows, so the differences come from the target
    // and from who created the group.
    void memberButtonsFollowTheRights_data()
    {
        QTest::addColumn<bool>("viewerCreator");
        QTest::addColumn<QString>("target"); // "self", "creator", "admin", "bot", "member"
        QTest::addColumn<bool>("mute");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("remove");
        QTest::newRow("own row has nothing") << false << u"self"_s << false << false << false;
        // The creator is listed with a plain member role, just like the removable member in the
        // last row. Only created_by protects them.
        QTest::newRow("admin cannot remove the creator") << false << u"creator"_s << true << true << false;
        QTest::newRow("creator removes admins") << true << u"admin"_s << true << true << true;
        // Even the creator of the group gets no buttons on a bot, removal included.
        QTest::newRow("bot has nothing") << true << u"bot"_s << false << false << false;
        QTest::newRow("member") << false << u"member"_s << true << true << true;
    }

    void memberButtonsFollowTheRights()
    {
        QFETCH(bool, viewerCreator);
        QFETCH(QString, target);
        QFETCH(bool, mute);
        QFETCH(bool, message);
        QFETCH(bool, remove);
        const QList<Profile> members{person(kMe, u"Tôi"_s, u"admin"_s), person(kCreator, u"Chủ"_s, u"member"_s),
                                     person(u"admin"_s, u"Phó"_s, u"admin"_s), person(u"bot"_s, u"Máy"_s, u"bot"_s),
                                     person(u"member"_s, u"Bạn"_s)};
        const GroupRights r = GroupRights::derive(entry(u"normal"_s, viewerCreator ? kMe : kCreator), members,
                                                  person(kMe, u"Tôi"_s));
        // Any target word that is not matched falls through to the plain member, so a misspelt row
        // would test that case without complaint.
        const Profile who = target == u"self"_s ? members.at(0) : target == u"creator"_s ? members.at(1)
                          : target == u"admin"_s ? members.at(2) : target == u"bot"_s ? members.at(3) : members.at(4);
        QCOMPARE(r.mayMuteMember(who), mute);
        QCOMPARE(r.mayMessage(who), message);
        QCOMPARE(r.mayRemove(who), remove);
    }

    // The search field depends on the total number of members: eight leave it hidden, nine show
    // it.
    void searchFieldFromNineMembersAndFoldedMatching()
    {
        MemberListModel model;
        // The tester listens to the model's signals from here on and reports inconsistent row
        // changes as test failures. It has to exist before the first setMembers to watch that
        // change too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMembers(membersOf(8));
        QVERIFY(!model.searchShown());
        model.setMembers(membersOf(8) << person(u"u-dung"_s, u"Phạm Thị Dung"_s));
        QVERIFY(model.searchShown());
        // Outer spaces, letter case and Vietnamese marks are all ignored: the text is compared as
        // "thi dung", which is found inside "pham thi dung".
        model.setSearchText(u"  THI dung "_s);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), MemberListModel::IdRole).toString(), u"u-dung"_s);
        model.setSearchText(u"không ai"_s);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.noMatch());
        // Clearing the text brings back all nine rows without a new setMembers, so the filter must
        // not drop members from the stored list.
        model.setSearchText(QString());
        QCOMPARE(model.rowCount(), 9);
        QVERIFY(!model.noMatch());
    }

    void subtitlesName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("subtitle");
        // The id equals the creator id given to subtitleFor, and that wins over the plain member
        // role.
        QTest::newRow("creator") << kCreator << u"member"_s << u"Người tạo nhóm"_s;
        QTest::newRow("admin") << u"a"_s << u"admin"_s << u"Quản trị viên"_s;
        QTest::newRow("member") << u"m"_s << u"member"_s << u"Thành viên"_s;
        // A bot has no subtitle of its own and reads like a member.
        QTest::newRow("bot") << u"b"_s << u"bot"_s << u"Thành viên"_s;
    }

    void subtitlesName()
    {
        QFETCH(QString, id);
        QFETCH(QString, role);
        QFETCH(QString, subtitle);
        QCOMPARE(MemberListModel::subtitleFor(person(id, u"X"_s, role), kCreator), subtitle);
    }

    // The rows pin down the precedence: a bot or the creator as target ends in None before the
    // viewer's own powers are considered. After that the creator may demote an admin, and an admin
    // may promote a member.
    void roleBarTakesTheFirstRuleThatHolds_data()
    {
        QTest::addColumn<bool>("viewerAdmin");
        QTest::addColumn<bool>("viewerCreator");
        QTest::addColumn<bool>("targetAdmin");
        QTest::addColumn<bool>("targetBot");
        QTest::addColumn<bool>("targetCreator");
        // The enum travels as an int, so a failed comparison prints the two numbers.
        QTest::addColumn<int>("action");
        QTest::newRow("admin promotes a member") << true << false << false << false << false << int(RoleAction::Promote);
        QTest::newRow("admin sees nothing on an admin") << true << false << true << false << false << int(RoleAction::None);
        QTest::newRow("creator demotes an admin") << true << true << true << false << false << int(RoleAction::Demote);
        // The viewer's admin flag is false here, so demoting rests on having created the group and
        // not on the role.
        QTest::newRow("creator no longer admin demotes") << false << true << true << false << false << int(RoleAction::Demote);
        // Same viewer and same admin target as the demoting row. Only targetCreator differs, and
        // it turns Demote into None.
        QTest::newRow("nobody demotes the creator") << true << true << true << false << true << int(RoleAction::None);
        QTest::newRow("bots have no role bar") << true << true << false << true << false << int(RoleAction::None);
        QTest::newRow("member sees nothing") << false << false << false << false << false << int(RoleAction::None);
    }

    void roleBarTakesTheFirstRuleThatHolds()
    {
        QFETCH(bool, viewerAdmin);
        QFETCH(bool, viewerCreator);
        QFETCH(bool, targetAdmin);
        QFETCH(bool, targetBot);
        QFETCH(bool, targetCreator);
        QFETCH(int, action);
        QCOMPARE(int(roleActionFor(viewerAdmin, viewerCreator, targetAdmin, targetBot, targetCreator)), action);
    }

    // Only group_id is required. A name of nothing but spaces counts as missing and gets the
    // placeholder name, and the other fields fall back to their defaults.
    void adminRowReadsWithDefaults()
    {
        const std::optional<AdminGroupRow> bare = AdminGroupRow::fromJson(QJsonObject{{u"group_id"_s, u"g"_s}, {u"group_name"_s, u"  "_s}});
        QVERIFY(bare);
        QCOMPARE(bare->groupName, u"Nhóm không tên"_s);
        QCOMPARE(bare->groupType, u"normal"_s);
        QCOMPARE(bare->memberCount, 0);
        QCOMPARE(bare->joined, false);
        QVERIFY(!AdminGroupRow::fromJson(QJsonObject{{u"group_name"_s, u"x"_s}}));
        QVERIFY(!AdminGroupRow::listFromJson(QJsonObject{}));
        // One entry that is not an object refuses the whole list, although the entry before it is
        // valid. Bad entries are not skipped.
        QVERIFY(!AdminGroupRow::listFromJson(QJsonArray{QJsonObject{{u"group_id"_s, u"g"_s}}, 3}));
        // JSON numbers are doubles in Qt, so a whole 12.0 has to arrive as the integer 12.
        const auto full = AdminGroupRow::fromJson(QJsonObject{{u"group_id"_s, u"g"_s}, {u"group_name"_s, u"Kế toán"_s},
                                                              {u"group_type"_s, u"bot"_s}, {u"member_count"_s, 12.0},
                                                              {u"joined"_s, true}});
        QVERIFY(full && full->isBot() && full->memberCount == 12 && full->joined);
    }

    // The flag picks one side of the joined mark. The text then narrows that set, and channels
    // come before groups, which are sorted by name.
    void adminRowsPutChannelsFirstAndMatchFolded()
    {
        auto row = [](const QString &id, const QString &name, const QString &type, bool joined) {
            AdminGroupRow r;
            r.groupId = id;
            r.groupName = name;
            r.groupType = type;
            r.joined = joined;
            return r;
        };
        const QList<AdminGroupRow> rows{row(u"1"_s, u"Đội Bán hàng"_s, u"normal"_s, true),
                                        row(u"2"_s, u"Bảng tin"_s, u"normal"_s, true),
                                        row(u"3"_s, u"Thông báo"_s, u"bot"_s, true),
                                        row(u"4"_s, u"An ninh"_s, u"normal"_s, false)};
        QStringList ids;
        for (const AdminGroupRow &r : visibleAdminRows(rows, true, QString()))
            ids << r.groupId;
        // Row 3 is a channel and leads although it was given third, then "Bảng tin" precedes "Đội
        // Bán hàng". Row 4 is left out because it is not joined.
        QCOMPARE(ids, (QStringList{u"3"_s, u"2"_s, u"1"_s}));
        ids.clear();
        for (const AdminGroupRow &r : visibleAdminRows(rows, true, u"ban"_s))
            ids << r.groupId;
        // Folded, "ban" occurs in "bang tin" and in "doi ban hang", but not in "thong bao".
        QCOMPARE(ids, (QStringList{u"2"_s, u"1"_s}));
        // With false only row 4 remains, and "an ninh" does not contain "ban". Rows 1 and 2 would
        // match, so false cannot mean all rows.
        QVERIFY(visibleAdminRows(rows, false, u"ban"_s).isEmpty());
    }

    void candidatesLeaveOutMembersBotsAndLockedAccounts_data()
    {
        QTest::addColumn<bool>("notification");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("group") << false << QString() << QStringList{u"a"_s, u"c"_s};
        QTest::newRow("channel takes bots") << true << QString() << QStringList{u"a"_s, u"bot"_s, u"c"_s};
        // The text also matches the department. Both b and c belong to it, but b is already in the
        // group.
        QTest::newRow("department search") << false << u"ke toan"_s << QStringList{u"c"_s};
        // "binh" does match the name of b, so the empty result comes from the membership filter
        // and not from the search.
        QTest::newRow("a member never shows") << false << u"binh"_s << QStringList{};
    }

    void candidatesLeaveOutMembersBotsAndLockedAccounts()
    {
        QFETCH(bool, notification);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<Profile> active{person(u"a"_s, u"Nguyễn An"_s), person(u"b"_s, u"Trần Bình"_s),
                                    person(u"bot"_s, u"Trợ lý"_s, u"bot"_s), person(u"c"_s, u"Lê Cường"_s),
                                    person(u"v"_s, u"Phan Vinh"_s, u"member"_s, u"disabled"_s)};
        const QHash<QString, QString> departments{{u"c"_s, u"Kế toán"_s}, {u"b"_s, u"Kế toán"_s}};
        QStringList got;
        // The second argument holds the ids already in the group, and departments are looked up by
        // profile id. The result keeps the order of the active list, which the comparison relies
        // on.
        for (const Profile &p : addCandidates(active, {u"b"_s}, departments, notification, query))
            got << p.id();
        QCOMPARE(got, ids);
    }

    // The file on disk is a PNG in each row. Only the given name changes, so the name decides the
    // upload type and the picture is encoded anew to fit it.
    void pictureTypeFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG any case") << u"photo.PNG"_s << u"image/png"_s << QByteArray("png");
        QTest::newRow("jpeg") << u"photo.jpeg"_s << u"image/jpeg"_s << QByteArray("jpeg");
        QTest::newRow("webp becomes jpeg") << u"photo.webp"_s << u"image/jpeg"_s << QByteArray("jpeg");
        QTest::newRow("no dot") << u"photo"_s << u"image/jpeg"_s << QByteArray("jpeg");
    }

    void pictureTypeFollowsTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"source.png"_s);
        // The longer side is brought down to 1024 and the ratio kept: 2000 to 1024 is a factor of
        // 0.512, which takes 1000 to 512.
        QImage source(2000, 1000, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels until it is filled.
        source.fill(Qt::red);
        QVERIFY(source.save(path, "PNG"));
        const Result<PreparedAvatar> prepared = GroupAvatarChanger::prepare(path, name);
        QVERIFY(prepared.ok());
        QCOMPARE(prepared.value().contentType, type);
        QCOMPARE(GroupAvatarChanger::contentTypeFor(name), type);
        QBuffer buffer;
        buffer.setData(prepared.value().bytes);
        QImageReader reader(&buffer);
        // The reader detects the format from the bytes themselves, which proves that the encoded
        // data agrees with the announced content type.
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), QSize(1024, 512));
    }

    // The name ends in .png while the content is text, so the refusal has to come from decoding
    // and not from the name.
    void unreadablePictureIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"not-a-picture.png"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text");
        // Closing flushes the buffered text to disk before prepare opens the same path.
        f.close();
        QVERIFY(!GroupAvatarChanger::prepare(path, u"not-a-picture.png"_s).ok());
    }
};

QTEST_GUILESS_MAIN(TestGroupInfoRules)
#include "tst_group_info_rules.moc"
