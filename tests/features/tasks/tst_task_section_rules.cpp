// The detail sections' rules without a backend: the subtask order and each row's controls by role, the
// properties card's rights and activity texts, and the deadline area's texts, visibility and toasts.
#include "features/tasks/models/task.h"
#include "features/tasks/models/task_detail_records.h"
#include "features/tasks/providers/deadline_ack_providers.h"
#include "features/tasks/sections/deadline_texts.h"
#include "features/tasks/sections/property_changes.h"
#include "features/tasks/sections/subtask_rows.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QtTest>

namespace tst_task_section_rules {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Local time, with a one-digit hour, minute, day and month, so the expected texts such as "07:05
// 09/03" also check the padding with zeros.
const QDateTime kNow(QDate(2025, 3, 9), QTime(7, 5));

// Written in UTC to whole seconds. The times used here have no milliseconds, so they survive the
// trip unchanged and dues can be compared for equality afterwards.
QString wire(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// The id doubles as the title. An absent due, assignee or creator leaves its key out of the row,
// while the status key is always written and is null by default, so a done flag can be paired with
// no status.
TaskChecklistItem subtask(const QString &id, bool done, std::optional<QDateTime> due, int order,
                          const QJsonValue &status = QJsonValue(), const QString &assignee = {},
                          const QString &creator = {})
{
    QJsonObject row{{u"id"_s, id}, {u"task_id"_s, u"t1"_s}, {u"title"_s, id}, {u"done"_s, done},
                    {u"sort_order"_s, order}, {u"status"_s, status}};
    if (due)
        row.insert(u"due_date"_s, wire(*due));
    if (!assignee.isEmpty())
        row.insert(u"assignee_id"_s, assignee);
    if (!creator.isEmpty())
        row.insert(u"created_by"_s, creator);
    return TaskChecklistItem::fromJson(row).value();
}

MiniProfile person(const QString &id, const QString &name)
{
    return MiniProfile(id, name);
}

// A task made by "creator", owned by `owners`, with `members`.
Task task(const QStringList &owners, const QStringList &members, const QString &creator = u"creator"_s,
          std::optional<QDateTime> due = std::nullopt, const QString &status = u"in_progress"_s,
          const QJsonValue &pending = QJsonValue())
{
    // The single `assigned_by` takes the first owner beside the full list. value(0) gives an empty
    // string when there are no owners, where indexing would be out of range.
    QJsonObject row{{u"id"_s, u"t1"_s}, {u"title"_s, u"T"_s}, {u"status"_s, status}, {u"created_by"_s, creator},
                    {u"assigned_by"_s, owners.value(0)}, {u"assigned_by_ids"_s, QJsonArray::fromStringList(owners)},
                    {u"assigned_to_ids"_s, QJsonArray::fromStringList(members)}, {u"pending_action"_s, pending}};
    if (due)
        row.insert(u"due_date"_s, wire(*due));
    // The row holds only ids, and the profiles come in beside it through the join. Both follow the
    // order of `members` and `owners`, which confirmedMembersOnlyForTheCurrentDue relies on. Names
    // are the ids in capitals.
    TaskJoin join;
    for (const QString &m : members)
        join.assignees.append(person(m, m.toUpper()));
    for (const QString &o : owners)
        join.assigners.append(person(o, o.toUpper()));
    return *Task::fromRow(row, join);
}

Profile profile(const QString &id, const QString &name)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}}).value();
}

} // namespace

// The rules are free functions that take the task, the user and the records, so no scene or
// backend is needed. Roles are told apart by ids alone: task() sets who created, owns and is
// assigned to a task, and each test then asks as one of those people or as an outsider.
class TestTaskSectionRules : public QObject
{
    Q_OBJECT

    FakeClock m_clock{kNow};

private Q_SLOTS:
    // isOverdue() takes no time argument, so the program's clock must be replaced before the tests
    // run. It is taken out again at the end, before m_clock is destroyed.
    void initTestCase() { setClock(&m_clock); }
    void cleanupTestCase() { setClock(nullptr); }

    void openSubtasksComeFirstByDueThenOrder()
    {
        // Among the open ones a due beats the sort order: "tomorrow" (order 8) comes before
        // "next-week" (order 2). Those without a due follow by order, 3 before 9. The done ones
        // come last, and there too the one with a due goes first, although the other has order 0.
        const QList<TaskChecklistItem> sorted = sortedSubtasks({
            subtask(u"done-early"_s, true, kNow.addDays(-5), 1, u"done"_s),
            subtask(u"no-due-b"_s, false, std::nullopt, 9),
            subtask(u"next-week"_s, false, kNow.addDays(7), 2),
            subtask(u"no-due-a"_s, false, std::nullopt, 3),
            subtask(u"tomorrow"_s, false, kNow.addDays(1), 8),
            // done flag without a status: listed among the done ones, shown as "in_progress"
            subtask(u"done-null-status"_s, true, std::nullopt, 0),
        });
        QStringList ids;
        for (const TaskChecklistItem &s : sorted)
            ids << s.id();
        QCOMPARE(ids, (QStringList{u"tomorrow"_s, u"next-week"_s, u"no-due-a"_s, u"no-due-b"_s, u"done-early"_s,
                                   u"done-null-status"_s}));
        // The place in the list follows the done flag, but the shown status follows the status
        // field, so this item sits among the done ones and still reads as in progress.
        QCOMPARE(subtaskShownStatus(sorted.last()), u"in_progress"_s);
    }

    // The task behind these rows has "owner" as its owner and m1 and m2 as its assignees, so c9
    // and s9 have no role in it beyond the subtask itself.
    void rowControlsByRole_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("taskKnown");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("subtaskAssignee");
        QTest::addColumn<QString>("subtaskCreator");
        QTest::addColumn<bool>("statusButton");
        QTest::addColumn<bool>("claim");
        QTest::addColumn<bool>("manage");
        QTest::newRow("owner, unassigned") << u"owner"_s << true << false << QString() << QString() << true << true << true;
        // Once somebody holds the subtask it can no longer be claimed, not even by the owner, who
        // keeps the other two controls.
        QTest::newRow("owner, assigned") << u"owner"_s << true << false << u"m1"_s << QString() << true << false << true;
        // An assignee of the task may work on a free subtask and claim it, but not manage it,
        // because somebody else created it.
        QTest::newRow("task assignee, unassigned") << u"m1"_s << true << false << QString() << u"x"_s << true << true << false;
        // Creating a subtask gives the right to manage it but not to change its status; being its
        // assignee, in the next row, gives the reverse.
        QTest::newRow("subtask creator only") << u"c9"_s << true << false << u"m1"_s << u"c9"_s << false << false << true;
        QTest::newRow("subtask assignee only") << u"s9"_s << true << false << u"s9"_s << QString() << true << false << false;
        // A done subtask cannot be claimed although it is unassigned, nor managed by m1 although
        // m1 created it. The status button stays.
        QTest::newRow("done, may work") << u"m1"_s << true << true << QString() << u"m1"_s << true << false << false;
        QTest::newRow("nobody signed in") << QString() << true << false << QString() << QString() << false << false << false;
        // Without the task the roles cannot be worked out, so even the owner's id gets no
        // controls.
        QTest::newRow("task not in the list") << u"owner"_s << false << false << QString() << QString() << false << false << false;
    }
    void rowControlsByRole()
    {
        QFETCH(QString, me);
        QFETCH(bool, taskKnown);
        QFETCH(bool, done);
        QFETCH(QString, subtaskAssignee);
        QFETCH(QString, subtaskCreator);
        // The status is set together with the flag, so a done subtask here is done by both fields,
        // unlike the mixed case in the ordering test.
        const TaskChecklistItem s = subtask(u"s"_s, done, std::nullopt, 0, done ? QJsonValue(u"done"_s) : QJsonValue(),
                                            subtaskAssignee, subtaskCreator);
        const std::optional<Task> t = taskKnown ? std::optional(task({u"owner"_s}, {u"m1"_s, u"m2"_s})) : std::nullopt;
        const SubtaskRowControls c = subtaskRowControls(me.isEmpty() ? std::nullopt : std::optional(me), t, s);
        QTEST(c.statusButton, "statusButton");
        QTEST(c.claim, "claim");
        QTEST(c.manage, "manage");
    }

    // Both dues passed a minute before the fake time; the done flag alone makes the second one not
    // overdue.
    void overdueFollowsTheClockAndTheDoneFlag()
    {
        QVERIFY(subtask(u"a"_s, false, kNow.addSecs(-60), 0).isOverdue());
        QVERIFY(!subtask(u"b"_s, true, kNow.addSecs(-60), 0, u"done"_s).isOverdue());
    }

    // There are two levels of rights: the due and the owners belong to owners alone, while the
    // members may also be changed by an assignee or the creator. Having created the task is thus
    // not enough to move its due.
    void propertyRights_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("dueAndOwners");
        QTest::addColumn<bool>("members");
        QTest::newRow("only an assignee") << u"m1"_s << false << true;
        QTest::newRow("owner") << u"owner"_s << true << true;
        QTest::newRow("creator, not owner") << u"creator"_s << false << true;
        QTest::newRow("outsider") << u"x"_s << false << false;
        QTest::newRow("nobody") << QString() << false << false;
    }
    void propertyRights()
    {
        QFETCH(QString, me);
        const Task t = task({u"owner"_s}, {u"m1"_s});
        const std::optional<QString> id = me.isEmpty() ? std::nullopt : std::optional(me);
        QTEST(mayChangeDueAndOwners(t, id), "dueAndOwners");
        QTEST(mayChangeMembers(t, id), "members");
    }

    // The row stays hidden only when the sole owner is the creator, here the default "creator". A
    // second owner, or a different one, makes it show.
    void ownersRowShowsWhenOwnersAreNotJustTheCreator()
    {
        QVERIFY(!showsOwnersRow(task({u"creator"_s}, {u"m1"_s})));
        QVERIFY(showsOwnersRow(task({u"creator"_s, u"o2"_s}, {u"m1"_s})));
        QVERIFY(showsOwnersRow(task({u"o2"_s}, {u"m1"_s})));
    }

    // The text depends on which side is missing: no old due means set, no new due means removed,
    // and both mean changed, with the old one first. When nothing changed there is no text at all.
    void dueChangeDetails()
    {
        const QDateTime a(QDate(2025, 3, 9), QTime(7, 5));
        const QDateTime b(QDate(2025, 3, 10), QTime(18, 0));
        QCOMPARE(dueChangeDetail(std::nullopt, a), std::optional(u"Đặt hạn chót: 07:05 09/03/2025"_s));
        QCOMPARE(dueChangeDetail(a, b), std::optional(u"Đổi hạn chót: 07:05 09/03/2025 → 18:00 10/03/2025"_s));
        QCOMPARE(dueChangeDetail(a, std::nullopt), std::optional(u"Xoá hạn chót (cũ: 07:05 09/03/2025)"_s));
        // The comparison is by instant, not by how the time is written, so the same moment in UTC
        // is no change.
        QCOMPARE(dueChangeDetail(a, a.toUTC()), std::nullopt); // the same instant
        QCOMPARE(dueChangeDetail(std::nullopt, std::nullopt), std::nullopt);
    }

    void peopleChanges()
    {
        const QList<Profile> candidates{profile(u"a"_s, u"An"_s), profile(u"b"_s, u"Bình"_s), profile(u"c"_s, u"Cường"_s)};
        // From {c, d} to {d, a, b}: a and b are added, c is removed, and d is in both lists and so
        // is not mentioned. Names are looked up among the candidates, and added people come before
        // removed ones.
        QCOMPARE(peopleChangeDetail({u"c"_s, u"d"_s}, {u"d"_s, u"a"_s, u"b"_s}, candidates), u"Thêm: An, Bình · Gỡ: Cường"_s);
        // Somebody added who is not among the candidates has no name to show and appears as "Ai
        // đó"; the raw id stays out of the text.
        QCOMPARE(peopleChangeDetail({u"a"_s}, {u"a"_s, u"ghost"_s}, candidates), u"Thêm: Ai đó"_s);
        // People are compared as a set, so a new order alone is no change.
        QVERIFY(samePeople({u"a"_s, u"b"_s}, {u"b"_s, u"a"_s}));
        QVERIFY(!samePeople({u"a"_s}, {u"a"_s, u"b"_s}));
        // Adding myself and B invites B only.
        QCOMPARE(invitedMembers({u"c"_s}, {u"c"_s, u"me"_s, u"b"_s}, std::optional(u"me"_s)), QStringList{u"b"_s});
    }

    // The requester's id is "req", so signing in as "req" tests the "me" case. There the line says
    // "Bạn" and the given name is ignored. A name of spaces becomes "Thành viên", and spaces
    // around a real name are trimmed.
    void requestLines_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QJsonValue>("name");
        QTest::addColumn<bool>("withDue");
        QTest::addColumn<QString>("line");
        QTest::newRow("blank name") << u"x"_s << QJsonValue(u"   "_s) << true << u"Thành viên xin gia hạn tới 07:05 09/03"_s;
        QTest::newRow("named, no due") << u"x"_s << QJsonValue(u" Bình "_s) << false << u"Bình xin gia hạn"_s;
        QTest::newRow("me") << u"req"_s << QJsonValue(u"Bình"_s) << true << u"Bạn xin gia hạn tới 07:05 09/03"_s;
    }
    void requestLines()
    {
        QFETCH(QString, me);
        QFETCH(QJsonValue, name);
        QFETCH(bool, withDue);
        QJsonObject pending{{u"type"_s, u"extend"_s}, {u"requested_by"_s, u"req"_s}, {u"requester_name"_s, name}};
        // Without this key the line ends after "xin gia hạn". With it, the new due is added as
        // time, day and month, without the year.
        if (withDue)
            pending.insert(u"extend_new_due"_s, wire(kNow));
        const PendingAction p = PendingAction::fromJson(pending);
        QTEST(extensionRequestLine(p, std::optional(me)), "line");
    }

    // `which` names the action and so the function that procedureToasts() calls, and `code` is the
    // result it is given. The kind is kept as an int because the column is one.
    void procedureToasts_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        const int ok = DeadlineToast::Success, info = DeadlineToast::Info, err = DeadlineToast::Error;
        QTest::newRow("approve with due") << u"approve"_s << u"ok"_s << u"Đã gia hạn tới 07:05 09/03"_s << ok;
        QTest::newRow("approve without due") << u"approveNoDue"_s << u"ok"_s << u"Đã gia hạn"_s << ok;
        QTest::newRow("reject") << u"reject"_s << u"ok"_s << u"Đã từ chối yêu cầu gia hạn"_s << ok;
        // A request that has gone in the meantime is reported as information rather than an error,
        // with the same text whether the user was deciding on it or cancelling it.
        QTest::newRow("decide no_pending") << u"approve"_s << u"no_pending"_s << u"Yêu cầu gia hạn không còn hiệu lực"_s << info;
        QTest::newRow("decide error") << u"reject"_s << u"error"_s << u"Có lỗi, thử lại"_s << err;
        QTest::newRow("change") << u"change"_s << u"ok"_s << u"Đã đổi yêu cầu gia hạn"_s << ok;
        QTest::newRow("cancel") << u"cancel"_s << u"ok"_s << u"Đã huỷ yêu cầu gia hạn"_s << ok;
        QTest::newRow("cancel no_pending") << u"cancel"_s << u"no_pending"_s << u"Yêu cầu gia hạn không còn hiệu lực"_s << info;
        QTest::newRow("confirm") << u"confirm"_s << u"ok"_s << u"Đã ghi nhận cam kết"_s << ok;
        QTest::newRow("request") << u"request"_s << u"ok"_s << u"Đã gửi yêu cầu gia hạn"_s << ok;
        QTest::newRow("request pending") << u"request"_s << u"already_pending"_s << u"Đã có người xin gia hạn, đang chờ duyệt"_s << info;
        // A new due that is refused is an error, unlike "already_pending" above, which merely
        // informs.
        QTest::newRow("request bad_due") << u"request"_s << u"bad_due"_s << u"Hạn mới phải muộn hơn hạn hiện tại"_s << err;
    }
    void procedureToasts()
    {
        QFETCH(QString, which);
        QFETCH(QString, code);
        DeadlineToast t;
        // The second argument of decideToast is true for approving and false for rejecting.
        // "approveNoDue" differs from "approve" only in the missing due, which drops the date from
        // the text.
        if (which == u"approve")
            t = decideToast(code, true, kNow);
        else if (which == u"approveNoDue")
            t = decideToast(code, true, std::nullopt);
        else if (which == u"reject")
            t = decideToast(code, false, kNow);
        else if (which == u"change")
            t = changeToast(code);
        else if (which == u"cancel")
            t = cancelToast(code);
        else if (which == u"confirm")
            t = confirmToast(code);
        else
            t = requestToast(code);
        QTEST(t.text, "text");
        QTEST(int(t.kind), "kind");
    }

    void commitmentAndBannerVisibility()
    {
        const QJsonObject pending{{u"type"_s, u"extend"_s}, {u"requested_by"_s, u"m1"_s}};
        const QDateTime due = kNow.addDays(1);
        // An owner who is also an assignee never sees the commitment.
        const Task ownerMember = task({u"o"_s}, {u"o"_s, u"m1"_s}, u"c"_s, due);
        // This call and the next differ only in the last argument, the user. "o" and "m1" are both
        // assignees, so it is being an owner that hides the commitment from "o".
        QVERIFY(!shouldShowDeadlineCommit(idsOf(ownerMember.assigneeList()), true, false, true, ownerMember.ownerIds(), u"o"_s));
        QVERIFY(shouldShowDeadlineCommit(idsOf(ownerMember.assigneeList()), true, false, true, ownerMember.ownerIds(), u"m1"_s));
        // A pending request on a done task still shows its banner.
        QVERIFY(pendingExtension(task({u"o"_s}, {u"m1"_s}, u"c"_s, due, u"done"_s, pending)).has_value());
        // task() writes a null pending_action unless one is given, and null counts as no request.
        QVERIFY(!pendingExtension(task({u"o"_s}, {u"m1"_s}, u"c"_s, due)).has_value());
    }

    void confirmedMembersOnlyForTheCurrentDue()
    {
        const QDateTime due = kNow.addDays(1);
        const Task t = task({u"o"_s}, {u"m1"_s, u"m2"_s}, u"c"_s, due);
        // Builds a commitment to one particular due. Both this date and the task's go through
        // wire(), so equal times stay equal.
        auto ack = [](const QString &user, const QDateTime &d) {
            return DeadlineAck::fromJson(QJsonObject{{u"user_id"_s, user}, {u"due_date"_s, wire(d)},
                                                     {u"status"_s, u"confirmed"_s}}).value();
        };
        // m1 committed to kNow, but the task is due a day later, so the commitment does not count.
        QCOMPARE(confirmedAssignees(t, {ack(u"m1"_s, kNow)}).size(), 0); // an earlier due
        const QList<MiniProfile> confirmed = confirmedAssignees(t, {ack(u"m2"_s, due), ack(u"m1"_s, due)});
        QCOMPARE(confirmed.size(), 2);
        // The entries were given as m2, then m1, yet m1 comes first: the result follows the task's
        // members, not the order in which the commitments arrive.
        QCOMPARE(confirmed.first().id(), std::optional(u"m1"_s)); // in member order
    }

    // The button needs an owner asking, an open task and at least one member who is not that
    // owner. Each negative check breaks one of these: m1 is no owner, the next task is done, and
    // in the last one the owner is the sole member.
    void remindable()
    {
        const Task t = task({u"o"_s}, {u"o"_s, u"m1"_s, u"m2"_s});
        QCOMPARE(remindableMembers(t).size(), 2); // the owner who is a member is never offered
        QVERIFY(showsRemind(t, u"o"_s));
        QVERIFY(!showsRemind(t, u"m1"_s));
        QVERIFY(!showsRemind(task({u"o"_s}, {u"m1"_s}, u"c"_s, std::nullopt, u"done"_s), u"o"_s));
        QVERIFY(!showsRemind(task({u"o"_s}, {u"o"_s}), u"o"_s));
    }

    void reminderToasts()
    {
        // Each pair is a person's name and the result code for that person; the second argument is
        // how many were to be reminded. A single success names the person, and several give just
        // the number.
        QCOMPARE(remindToast({{u"X"_s, u"ok"_s}}, 1), (DeadlineToast{u"Đã nhắc X"_s, DeadlineToast::Success}));
        QCOMPARE(remindToast({{u"A"_s, u"ok"_s}, {u"B"_s, u"ok"_s}}, 2), (DeadlineToast{u"Đã nhắc 2 người"_s, DeadlineToast::Success}));
        // Two of three succeeded, so the toast gives "2/3", names the one who failed and why, and
        // is informational: neither a success nor an error.
        QCOMPARE(remindToast({{u"A"_s, u"ok"_s}, {u"X"_s, u"not_member"_s}, {u"B"_s, u"ok"_s}}, 3),
                 (DeadlineToast{u"Đã nhắc 2/3 người — X không còn trong nhiệm vụ"_s, DeadlineToast::Info}));
        QCOMPARE(remindToast({{u"X"_s, u"error"_s}}, 1), (DeadlineToast{u"Nhắc X thất bại"_s, DeadlineToast::Error}));
        // A finished task is a reason that concerns everybody, so the text speaks of the task and
        // leaves the name out, unlike the plain failure above.
        QCOMPARE(remindToast({{u"X"_s, u"task_done"_s}}, 1), (DeadlineToast{u"Nhiệm vụ đã hoàn thành"_s, DeadlineToast::Error}));
        // The number appears on the button only from two people on.
        QCOMPARE(remindButtonText(2), u"Nhắc 2 người"_s);
        QCOMPARE(remindButtonText(1), u"Nhắc"_s);
    }
};

} // namespace tst_task_section_rules

// These tests create no items or windows, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_task_section_rules::TestTaskSectionRules)
#include "tst_task_section_rules.moc"
