// The task detail rows as read from the backend, the deadline acknowledgement predicates, and the texts the
// task actions and chat messages write (activity details, invitations, claim notices, notification bodies).
#include "features/tasks/actions/task_activity.h"
#include "features/tasks/messages/subtask_claim_notice.h"
#include "features/tasks/messages/task_invite_message.h"
#include "features/tasks/models/task_detail_records.h"
#include "features/tasks/providers/deadline_ack_providers.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Starts from the two ids a readable row needs, "r1" and "t1", then inserts the extra pairs.
// Inserting replaces an existing key, so a test can override "id" or "task_id" here but cannot
// leave one out; a row without an id has to be built by hand.
QJsonObject row(std::initializer_list<QPair<QString, QJsonValue>> extra)
{
    QJsonObject o{{u"id"_s, u"r1"_s}, {u"task_id"_s, u"t1"_s}};
    for (const auto &[k, v] : extra)
        o.insert(k, v);
    return o;
}

// Takes value() without looking at ok(), so it suits only rows that parse. The due is a
// QJsonValue, so a null can be passed as well as a text.
DeadlineAck ack(const QString &user, const QJsonValue &due, const QString &status)
{
    return DeadlineAck::fromJson(QJsonObject{{u"user_id"_s, user}, {u"due_date"_s, due}, {u"status"_s, status}}).value();
}

} // namespace

class TestTaskDetailRecords : public QObject
{
    Q_OBJECT

private:
    // Noon UTC on 9 March 2025 is "now" for the whole class. The default log time and the overdue
    // rows depend on it, so moving it can turn a past due into a future one.
    FakeClock m_clock{QDateTime(QDate(2025, 3, 9), QTime(12, 0), Qt::UTC)};

private Q_SLOTS:
    void initTestCase() { setClock(&m_clock); }
    // setClock() was given the address of a member, so it is taken back before the test object and
    // its clock are destroyed.
    void cleanupTestCase() { setClock(nullptr); }

    void rowsTakeTheirDefaults()
    {
        // The two ids alone make a readable attachment: the name falls back to "file", while a
        // missing creation time stays empty instead of being filled in.
        const auto a = TaskAttachment::fromJson(row({}));
        QVERIFY(a.ok());
        QCOMPARE(a.value().fileName(), u"file"_s);
        QVERIFY(!a.value().createdAt());
        // The fraction is cut off, not rounded: 12.9 gives 12, where rounding would give 13.
        QCOMPARE(TaskAttachment::fromJson(row({{u"file_size"_s, 12.9}})).value().fileSize(), 12);

        const auto l = TaskActivityLog::fromJson(row({}));
        QVERIFY(l.ok());
        // Unlike an attachment, a log row without a time takes the installed clock's now. Exact
        // equality can be asked for only because that clock is the fake one.
        QCOMPARE(l.value().createdAt().toUTC(), m_clock.now());
        QCOMPARE(l.value().profiles().displayName(), u"Người dùng"_s);

        // A null "assignee" counts as no joined profile and does not fail the row, and the id
        // beside it survives on its own.
        const auto s = TaskChecklistItem::fromJson(row({{u"assignee_id"_s, u"u9"_s}, {u"assignee"_s, QJsonValue()}}));
        QVERIFY(s.ok());
        QVERIFY(!s.value().assignee());
        QCOMPARE(s.value().assigneeId(), std::optional<QString>(u"u9"_s));

        // An acknowledgement is readable even from an empty object, where a checklist item already
        // fails for want of an id.
        QCOMPARE(DeadlineAck::fromJson(QJsonObject{}).value().status(), u"pending"_s);
    }

    void unreadableRowsFail_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("no id") << QJsonObject{{u"task_id"_s, u"t1"_s}};
        QTest::newRow("numeric task_id") << QJsonObject{{u"id"_s, u"r1"_s}, {u"task_id"_s, 5}};
        // The last three cases start from row(), whose ids are valid, so the one wrongly typed
        // field is the only possible reason for the failure.
        QTest::newRow("title a number") << row({{u"title"_s, 3}});
        QTest::newRow("done a text") << row({{u"done"_s, u"yes"_s}});
        // Null is accepted in this place, as rowsTakeTheirDefaults() shows; a value of another
        // type is not treated as an absence.
        QTest::newRow("assignee a text") << row({{u"assignee"_s, u"x"_s}});
    }
    void unreadableRowsFail()
    {
        QFETCH(QJsonObject, json);
        QVERIFY(!TaskChecklistItem::fromJson(json).ok());
    }

    void overdueNeedsAnOpenSubtaskWithAPastDue_data()
    {
        QTest::addColumn<QJsonValue>("due");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("overdue");
        // Against the clock's 9 March, 1 March lies eight days back and 1 April lies ahead.
        QTest::newRow("past, open") << QJsonValue(u"2025-03-01T00:00:00Z"_s) << false << true;
        // Being done wins over the date, even with a due five years in the past.
        QTest::newRow("past, done") << QJsonValue(u"2020-01-01T00:00:00Z"_s) << true << false;
        QTest::newRow("future") << QJsonValue(u"2025-04-01T00:00:00Z"_s) << false << false;
        // A text that is no date must leave the row readable, since the test takes value()
        // unchecked; the item then behaves as if it had no due.
        QTest::newRow("malformed") << QJsonValue(u"gestern"_s) << false << false;
        QTest::newRow("null") << QJsonValue() << false << false;
    }
    void overdueNeedsAnOpenSubtaskWithAPastDue()
    {
        QFETCH(QJsonValue, due);
        QFETCH(bool, done);
        QFETCH(bool, overdue);
        QCOMPARE(TaskChecklistItem::fromJson(row({{u"due_date"_s, due}, {u"done"_s, done}})).value().isOverdue(), overdue);
    }

    void acknowledgementsCountForTheSameInstantOnly()
    {
        const QDateTime due = QDateTime(QDate(2025, 3, 9), QTime(0, 5), Qt::UTC);
        // The order of the entries matters, because the expected ids follow their first
        // appearance. The first entry is written as 07:05 at +07:00, which is 00:05 UTC, so it
        // matches the due only when instants are compared and not texts.
        const QList<DeadlineAck> acks{
            ack(u"a"_s, u"2025-03-09T07:05:00+07:00"_s, u"confirmed"_s), // the same instant
            ack(u"b"_s, u"2025-03-08T00:05:00Z"_s, u"confirmed"_s),      // an earlier due
            ack(u""_s, u"2025-03-09T00:05:00Z"_s, u"confirmed"_s),       // no user
            ack(u"c"_s, u"2025-03-09T00:05:00Z"_s, u"done_reported"_s),
            ack(u"d"_s, u"2025-03-09T00:05:00Z"_s, u"confirmed"_s),
            ack(u"a"_s, u"2025-03-09T00:05:00Z"_s, u"confirmed"_s), // once only
        };
        // "a" is kept from the first entry and its repeat at the end is dropped, "b" is a day
        // early, the empty user is skipped, "c" has another status, and "d" stays.
        QCOMPARE(confirmedAckUserIds(acks, due), (QStringList{u"a"_s, u"d"_s}));
        QCOMPARE(reportedDoneAckUserIds(acks, due), QStringList{u"c"_s});
        // Without a due there is no instant to match, so even the confirmed entries count for
        // nothing.
        QVERIFY(confirmedAckUserIds(acks, std::nullopt).isEmpty());
    }

    void deadlineCommitShowsToOpenAssigneesWhoAreNotOwners_data()
    {
        QTest::addColumn<bool>("hasDue");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("shown");
        // This is the one case that shows the button. Each row below changes a single input of it,
        // so a wrong result points straight at the condition that broke.
        QTest::newRow("assignee") << true << false << true << QStringList{u"o"_s} << u"me"_s << true;
        QTest::newRow("owner and assignee") << true << false << true << QStringList{u"me"_s} << u"me"_s << false;
        QTest::newRow("no due") << false << false << true << QStringList{u"o"_s} << u"me"_s << false;
        QTest::newRow("extension waiting") << true << true << true << QStringList{u"o"_s} << u"me"_s << false;
        QTest::newRow("done") << true << false << false << QStringList{u"o"_s} << u"me"_s << false;
        QTest::newRow("not an assignee") << true << false << true << QStringList{u"o"_s} << u"x"_s << false;
    }
    void deadlineCommitShowsToOpenAssigneesWhoAreNotOwners()
    {
        QFETCH(bool, hasDue);
        QFETCH(bool, pending);
        QFETCH(bool, open);
        QFETCH(QStringList, owners);
        QFETCH(QString, user);
        QFETCH(bool, shown);
        QCOMPARE(shouldShowDeadlineCommit({u"me"_s}, hasDue, pending, open, owners, user), shown);
        // Nobody is signed in here. The other inputs are all favourable and the owner list is
        // empty, so only the missing user can hide the button.
        QVERIFY(!shouldShowDeadlineCommit({u"me"_s}, true, false, true, {}, std::nullopt));
    }

    void activityRowsCarryTheirDetails()
    {
        // The detail carries the display labels, the metadata the raw status codes. As the whole
        // metadata object is compared below, this also proves that no "cascaded" key is written
        // when the last argument is false.
        const QJsonObject done = taskwrites::statusChangeRow(u"t"_s, u"u"_s, u"in_progress"_s, u"done"_s, false);
        QCOMPARE(done.value(u"detail"_s).toString(), u"Đang làm → Đã xong"_s);
        QCOMPARE(done.value(u"metadata"_s).toObject(),
                 (QJsonObject{{u"from"_s, u"in_progress"_s}, {u"to"_s, u"done"_s}}));
        // With no earlier status the detail is the new label alone, without an arrow.
        const QJsonObject first = taskwrites::statusChangeRow(u"t"_s, u"u"_s, std::nullopt, u"in_progress"_s, true);
        QCOMPARE(first.value(u"detail"_s).toString(), u"Đang làm"_s);
        QVERIFY(first.value(u"metadata"_s).toObject().value(u"cascaded"_s).toBool());

        const QJsonObject sub = taskwrites::subtaskStatusRow(u"t"_s, u"u"_s, u"S"_s, u"in_progress"_s, u"done"_s, std::nullopt);
        QCOMPARE(sub.value(u"detail"_s).toString(), u"S: Đang làm → Đã xong"_s);
        // A missing assignee leaves the key out altogether instead of storing a null.
        QVERIFY(!sub.value(u"metadata"_s).toObject().contains(u"assignee_id"_s));
        // An empty title takes its colon with it, so the detail does not begin with ": ".
        const QJsonObject untitled =
            taskwrites::subtaskStatusRow(u"t"_s, u"u"_s, u""_s, u"in_progress"_s, u"done"_s, u"a"_s);
        QCOMPARE(untitled.value(u"detail"_s).toString(), u"Đang làm → Đã xong"_s);
        QCOMPARE(untitled.value(u"metadata"_s).toObject().value(u"assignee_id"_s).toString(), u"a"_s);
    }

    void storagePathComesFromChatFilesUrlsOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path"); // "-" for none
        // The path comes back decoded, "%20" as a space.
        QTest::newRow("encoded") << u"https://h/storage/v1/object/public/chat-files/a%20b.png"_s << u"a b.png"_s;
        // Plain http is accepted too, and folders below the bucket are part of the path.
        QTest::newRow("nested") << u"http://h/storage/v1/object/public/chat-files/chat/g/x.pdf"_s << u"chat/g/x.pdf"_s;
        QTest::newRow("object store") << u"https://cdn.example/task_attachments/x.pdf"_s << u"-"_s;
        // The URL has the same shape as the accepted ones, so it is the bucket name that rules it
        // out.
        QTest::newRow("other bucket") << u"https://h/storage/v1/object/public/avatars/x.png"_s << u"-"_s;
    }
    void storagePathComesFromChatFilesUrlsOnly()
    {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QCOMPARE(taskwrites::storagePathFromUrl(url).value_or(u"-"_s), path);
    }

    void notificationBodyKeepsEightyCodePoints()
    {
        QCOMPARE(taskwrites::commentNotificationBody(u""_s), u"📷 Ảnh"_s);
        // Exactly 80 is still within the limit and gets no ellipsis.
        QCOMPARE(taskwrites::commentNotificationBody(QString(80, u'x')), QString(80, u'x'));
        const QString emoji = QString(79, u'x') + u"😀😀"_s; // the 80th code point is a surrogate pair
        // The input has 81 code points but 83 UTF-16 units, so cutting by QString length would
        // split the first emoji. The ellipsis comes on top of the 80 that are kept.
        QCOMPARE(taskwrites::commentNotificationBody(emoji), QString(79, u'x') + u"😀…"_s);
    }

    void rpcCodeIsTheTextCodeOnly_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("code");
        QTest::newRow("ok") << QJsonValue(QJsonObject{{u"code"_s, u"ok"_s}}) << u"ok"_s;
        // A number is not turned into text: 1 gives "error", not "1".
        QTest::newRow("number") << QJsonValue(QJsonObject{{u"code"_s, 1}}) << u"error"_s;
        // The bare text "ok" must not pass for success; the code has to sit in an object.
        QTest::newRow("not an object") << QJsonValue(u"ok"_s) << u"error"_s;
        QTest::newRow("null") << QJsonValue() << u"error"_s;
    }
    void rpcCodeIsTheTextCodeOnly()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, code);
        QCOMPARE(taskwrites::rpcCode(answer), code);
    }

    void inviteText_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("withDue");
        QTest::addColumn<QString>("text");
        QTest::newRow("new, high, due") << false << u"high"_s << true
                                        << u"📋 Bạn được giao nhiệm vụ mới: \"T\" · Ưu tiên Cao · Hạn 07:05 09/03"_s;
        QTest::newRow("added") << true << u"low"_s << false << u"📋 Bạn đã được thêm vào nhiệm vụ: \"T\" · Ưu tiên Thấp"_s;
        // Urgent has no wording in the message, so the whole priority part is dropped, separator
        // included. The metadata still carries it, as inviteMetadata() checks.
        QTest::newRow("urgent") << false << u"urgent"_s << false << u"📋 Bạn được giao nhiệm vụ mới: \"T\""_s;
    }
    void inviteText()
    {
        QFETCH(bool, added);
        QFETCH(QString, priority);
        QFETCH(bool, withDue);
        QFETCH(QString, text);
        // No zone is given, so the text reads 07:05 in whatever zone the test runs.
        const QDateTime due(QDate(2025, 3, 9), QTime(7, 5)); // local time
        QCOMPARE(buildTaskInviteMessage(added, withDue ? std::optional(due) : std::nullopt, priority, u"T"_s), text);
    }

    void inviteMetadata()
    {
        const QString longText = QString(119, u'x') + u"😀😀"_s; // 121 code points
        const QDateTime due(QDate(2025, 3, 9), QTime(0, 5), Qt::UTC);
        // The due goes in as local time and must come out in UTC with milliseconds and a "Z". The
        // code " T-7 " is trimmed, and the 121 code points are cut to 120 plus an ellipsis.
        const QJsonObject meta =
            buildTaskInviteMetadata(false, u"r"_s, u" T-7 "_s, longText, due.toLocalTime(), u"urgent"_s, u"t"_s, u"T"_s);
        QCOMPARE(meta.value(u"v"_s).toInt(), 2);
        QCOMPARE(meta.value(u"kind"_s).toString(), u"task_invite"_s);
        QCOMPARE(meta.value(u"priority"_s).toString(), u"urgent"_s);
        QCOMPARE(meta.value(u"code"_s).toString(), u"T-7"_s);
        QCOMPARE(meta.value(u"desc_preview"_s).toString(), QString(119, u'x') + u"😀…"_s);
        QCOMPARE(meta.value(u"due_date"_s).toString(), u"2025-03-09T00:05:00.000Z"_s);
        // A first invitation has no "added" key at all, not one set to false.
        QVERIFY(!meta.contains(u"added"_s));
        // A code of blanks trims to nothing and is left out, just like the absent description and
        // due.
        const QJsonObject added = buildTaskInviteMetadata(true, u"r"_s, u" "_s, std::nullopt, std::nullopt, std::nullopt, u"t"_s, u"T"_s);
        QVERIFY(!added.contains(u"code"_s));
        QVERIFY(!added.contains(u"desc_preview"_s));
        QVERIFY(!added.contains(u"due_date"_s));
        // isNull() is false for a missing key, which reads as undefined, so this proves that
        // "priority" is written as an explicit null, unlike the optional keys above.
        QVERIFY(added.value(u"priority"_s).isNull());
        QVERIFY(added.value(u"added"_s).toBool());
    }

    void claimNoticeText()
    {
        // The text takes the subtask's title first and the task's second; the metadata below takes
        // the task's id and title before the subtask's. All are strings, so a swap would still
        // compile.
        QCOMPARE(subtaskClaimedText(u"S"_s, u"T"_s), u"🙋 Đã nhận làm việc con: \"S\" (nhiệm vụ \"T\")"_s);
        QCOMPARE(subtaskClaimedMetadata(u"t"_s, u"T"_s, u"S"_s).value(u"v"_s).toInt(), 1);
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestTaskDetailRecords)
#include "tst_task_detail_records.moc"
