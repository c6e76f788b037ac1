// What the task screens show, worked out in C++ without a scene: the list tiles (badge, second line,
// people, due, read again each minute by the row), the assignee cluster's geometry, the detail header by
// role (buttons, hint, menu), the activity entries and the fixed texts, the section colours and labels.
#include "features/tasks/detail/task_detail_header.h"
#include "features/tasks/detail/task_detail_texts.h"
#include "features/tasks/list/task_tile_card.h"
#include "features/tasks/list/task_tile_view.h"
#include "features/tasks/views/task_colors.h"
#include "utils/clock.h"
#include "utils/minute_tick.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace tst_task_screen_views {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Local time on purpose: the tiles print dues and decide "today" in local terms. The tests hand
// this value to TaskTileView::of directly, and the fake clock below holds the same instant in UTC,
// so both ways of telling the time agree.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime);

// Converts to UTC before printing, so the text ends in "Z" and reads back as the same instant
// whatever time zone the machine runs in. A local time printed without an offset would lose that.
QString wire(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Ids run from p1 to pn and names from "Người 1", and the header tests sign in as p1 and p2, so
// the numbering must start at 1. people(0) gives an empty array, which stands for a task with no
// assignees.
QJsonArray people(int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(QJsonObject{{u"id"_s, u"p%1"_s.arg(i)}, {u"display_name"_s, u"Người %1"_s.arg(i)}});
    return out;
}

// Starts from an open task created by "owner" three days before kNow, with no due, no assignees
// and no comments, then lays `extra` over it. A test therefore states just the keys it is about.
Task taskOf(const QJsonObject &extra)
{
    QJsonObject r{{u"id"_s, u"t1"_s},
                  {u"title"_s, u"Việc"_s},
                  {u"created_by"_s, u"owner"_s},
                  {u"status"_s, u"in_progress"_s},
                  {u"created_at"_s, wire(kNow.addDays(-3))}};
    // insert() replaces a key that is already there, so {"status": "done"} overrides the default
    // "in_progress", while a new key such as due_date is added.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    const std::optional<Task> t = Task::fromJson(r);
    // QVERIFY works by returning from a void function, which a helper that returns a Task cannot
    // do. qFatal ends the whole run instead, so a row that cannot be read never reaches the
    // checks.
    if (!t)
        qFatal("task row not read");
    return *t;
}

// The first `done` of `total` items are done, with flag and status kept in agreement: subtasks(3,
// 2) gives s0 and s1 done and s2 in progress. With a total of 0 the list is empty, the "no
// subtasks" case of the header.
QList<TaskChecklistItem> subtasks(int total, int done)
{
    QList<TaskChecklistItem> out;
    for (int i = 0; i < total; ++i)
        out.append(TaskChecklistItem::fromJson(QJsonObject{{u"id"_s, u"s%1"_s.arg(i)},
                                                           {u"task_id"_s, u"t1"_s},
                                                           {u"title"_s, u"S"_s},
                                                           {u"done"_s, i < done},
                                                           {u"status"_s, i < done ? u"done"_s : u"in_progress"_s}})
                       .value());
    return out;
}

// One "done_reported" entry that carries the due it was made for. That due matters: the header
// counts a report only against the task's present due, see aReportForAnEarlierDueNoLongerCounts.
QList<DeadlineAck> reported(const QString &userId, const QDateTime &due)
{
    return {DeadlineAck::fromJson(QJsonObject{{u"user_id"_s, userId}, {u"due_date"_s, wire(due)}, {u"status"_s, u"done_reported"_s}})
                .value()};
}

// Flattens the buttons to strings and marks a disabled one with " (tắt)", so a single list
// comparison checks which buttons there are, their order and whether each can be pressed.
QStringList labelsOf(const TaskHeaderView &v)
{
    QStringList out;
    for (const TaskHeaderAction &a : v.actions)
        out << a.label + (a.enabled ? u""_s : u" (tắt)"_s);
    return out;
}

} // namespace

// Qt Test runs each private slot and feeds X once per row of X_data, matched by name, so the two
// must be renamed together. Most checks call pure functions that take the time as an argument. The
// live row and the activity entries take no time argument and depend on the fake clock that
// initTestCase installs.
class TestTaskScreenViews : public QObject
{
    Q_OBJECT

    FakeClock m_clock{kNow.toUTC()};

private Q_SLOTS:
    void initTestCase() { setClock(&m_clock); }
    // Takes the pointer to m_clock out again before the test object, and the clock inside it, is
    // destroyed.
    void cleanupTestCase() { setClock(nullptr); }

    // Each row gives the keys laid over the default task, then the expected tile. The column types
    // must match what tile() compares, which is why the enum values are cast to int.
    void tile_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("secondLine");
        QTest::addColumn<bool>("struck");
        QTest::addColumn<int>("dueKind");
        QTest::addColumn<QString>("dueText");
        QTest::addColumn<bool>("overdue");
        const QDateTime yesterday = kNow.addDays(-1);
        // Covers three rules at once: a count of 150 is capped to "99+", the spaces around the
        // comment are trimmed, and the author is put in front of the text.
        QTest::newRow("150 unread with a comment") << QJsonObject{{u"comment_unread"_s, 150},
                                                                    {u"last_comment_content"_s, u"  Xong chưa? "_s},
                                                                    {u"last_comment_author"_s, u"Bình"_s}}
                                                   << u"99+"_s << u"Bình: Xong chưa?"_s << false << int(TaskTileView::NoDue) << u""_s << false;
        // A comment of spaces counts as no comment: despite 3 unread the badge stays empty, and
        // the second line falls back to the description.
        QTest::newRow("unread, no comment text") << QJsonObject{{u"comment_unread"_s, 3}, {u"last_comment_content"_s, u"   "_s},
                                                                  {u"description"_s, u"Mô tả"_s}}
                                                 << u""_s << u"Mô tả"_s << false << int(TaskTileView::NoDue) << u""_s << false;
        // Without an unread count there is no badge, but the comment still fills the second line.
        // With no author given, the text stands alone, without a "name:" in front.
        QTest::newRow("comment read") << QJsonObject{{u"last_comment_content"_s, u"Ok"_s}}
                                      << u""_s << u"Ok"_s << false << int(TaskTileView::NoDue) << u""_s << false;
        // A done task is struck through and shows its due as a plain date and time. It is not
        // overdue although the due has passed; the next row has the same due on an open task and
        // is.
        QTest::newRow("done, due yesterday") << QJsonObject{{u"status"_s, u"done"_s}, {u"due_date"_s, wire(yesterday)}}
                                             << u""_s << u""_s << true << int(TaskTileView::Plain)
                                             << yesterday.toString(u"HH:mm dd/MM/yyyy"_s) << false;
        QTest::newRow("open, due yesterday") << QJsonObject{{u"due_date"_s, wire(yesterday)}}
                                             << u""_s << u""_s << false << int(TaskTileView::Overdue) << u"Đã hết hạn"_s << true;
        // The due is still ahead at 10:00 and falls on the same local day, so the tile says "Hôm
        // nay" and is not yet overdue.
        QTest::newRow("open, due 23:59 today") << QJsonObject{{u"due_date"_s, wire(QDateTime(kNow.date(), QTime(23, 59)))}}
                                               << u""_s << u""_s << false << int(TaskTileView::Today) << u"Hôm nay"_s << false;
        // A description made of nothing but image markup is summed up by its number of images
        // instead of showing the raw links.
        QTest::newRow("two images only") << QJsonObject{{u"description"_s, u"![](https://x/a.png)\n![](https://x/b.png)"_s}}
                                         << u""_s << u"🖼 2 hình ảnh"_s << false << int(TaskTileView::NoDue) << u""_s << false;
    }
    void tile()
    {
        QFETCH(QJsonObject, extra);
        // kNow is passed in rather than read from the clock, so the result depends on the task and
        // this instant alone.
        const TaskTileView v = TaskTileView::of(taskOf(extra), kNow);
        QTEST(v.badgeText, "badge");
        QTEST(v.secondLine, "secondLine");
        QTEST(v.struck, "struck");
        QTEST(v.dueKind, "dueKind");
        QTEST(v.dueText, "dueText");
        QTEST(v.overdue, "overdue");
    }

    // A row works its texts out again each minute on the program's clock: a due passing turns "Hôm nay"
    // into "Đã hết hạn" without the task changing.
    void aRowReadsItsDueAgainEachMinute()
    {
        // The due is at 10:01:30. The first one-minute step stops at 10:01:00, 30 seconds short of
        // it, and the second at 10:02:00, 30 seconds past it, so the text must change on the
        // second tick and not before.
        const QDateTime due = m_clock.now().addSecs(90);
        TaskTileCard row;
        QSignalSpy changed(&row, &TaskTileCard::tileTextChanged);
        row.setRecord(taskOf({{u"due_date"_s, wire(due)}}));
        QCOMPARE(row.tileText().dueText, u"Hôm nay"_s);
        m_clock.advance(MinuteTick::kIntervalMs);
        QCOMPARE(row.tileText().dueText, u"Hôm nay"_s);
        // Counted after the first tick, so signals sent while the record was set or by that tick
        // do not matter. The check below then demands exactly one signal for the tick that changes
        // the text.
        const qsizetype before = changed.size();
        m_clock.advance(MinuteTick::kIntervalMs);
        QCOMPARE(row.tileText().dueText, u"Đã hết hạn"_s);
        QVERIFY(row.tileText().overdue);
        QCOMPARE(changed.size(), before + 1);
        // The clock is shared by all tests of this class, and the activity entries measure ages
        // against it, so it goes back to kNow.
        m_clock.setNow(kNow.toUTC());
    }

    // With six assignees four avatars are drawn and "+2" covers the rest, 4 + 2 = 6. Two fit
    // without a remainder. A single assignee gets no cluster but is shown by name, and with none
    // all the fields stay empty.
    void tilePeople_data()
    {
        QTest::addColumn<int>("assignees");
        QTest::addColumn<int>("clusterAvatars");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("name");
        QTest::newRow("6") << 6 << 4 << u"+2"_s << u""_s;
        QTest::newRow("2") << 2 << 2 << u""_s << u""_s;
        QTest::newRow("1") << 1 << 0 << u""_s << u"Người 1"_s;
        QTest::newRow("0") << 0 << 0 << u""_s << u""_s;
    }
    void tilePeople()
    {
        QFETCH(int, assignees);
        const TaskTileView v = TaskTileView::of(taskOf({{u"assignees"_s, people(assignees)}}), kNow);
        // The count is of all the assignees, not just those drawn: for six it is 6 while the
        // cluster holds 4.
        QCOMPARE(v.peopleCount, assignees);
        // The cast is needed because the column holds an int while size() is a qsizetype, and the
        // comparison wants the same type on both sides.
        QTEST(int(v.clusterPeople.size()), "clusterAvatars");
        QTEST(v.clusterExtra, "extra");
        QTEST(v.personName, "name");
    }

    // The numbers agree with circles twice as wide as the second argument, each overlapping its
    // neighbour by 8. For 14 a circle is 28 wide and the step 20, so four take 3 × 20 + 28 = 88.
    // For 11 the step is 14, so two take 14 + 22 = 36.
    void clusterGeometry()
    {
        QCOMPARE(assigneeClusterWidth(4, 14), 88.0);
        QCOMPARE(assigneeClusterWidth(2, 11), 36.0);
        // Positions count from 0, so index 3 is the fourth circle, at 3 × 20 = 60. Adding its
        // width of 28 gives the 88 above.
        QCOMPARE(assigneeClusterOffset(3, 14), 60.0);
        // An empty cluster needs its own case: the same arithmetic with no circles would give -20
        // + 28 = 8 instead of 0.
        QCOMPARE(assigneeClusterWidth(0, 14), 0.0);
    }

    void checklistCount()
    {
        QCOMPARE(TaskTileView::of(taskOf({{u"checklist_total"_s, 3}, {u"checklist_done"_s, 1}}), kNow).checklistText, u"1/3"_s);
        // Without checklist counts the text is empty, not "0/0".
        QCOMPARE(TaskTileView::of(taskOf({}), kNow).checklistText, u""_s);
    }

    // An empty `reporter` means nobody has reported the work done, and an empty `user` means
    // nobody is signed in. `menuEdit` is separate from `menu` because an owner can have the menu
    // without the right to edit.
    void header_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<int>("subtaskTotal");
        QTest::addColumn<int>("subtaskDone");
        QTest::addColumn<QString>("reporter");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("menuEdit");
        // The due is not optional for rows with a reporter: header() dereferences it to build the
        // report.
        const QJsonObject team{{u"assigned_by"_s, u"owner"_s}, {u"assignees"_s, people(2)}, {u"due_date"_s, wire(kNow.addDays(1))}};
        // A copy, so the insert below changes the status for the "done" rows and leaves `team`
        // open.
        QJsonObject done = team;
        done.insert(u"status"_s, u"done"_s);
        const QString plainHint = u"Khi mọi việc con xong, người giao việc cần xác nhận để đóng nhiệm vụ."_s;
        // While a subtask is open even the owner gets no button, just the hint. Once all three are
        // done, the next row offers the confirmation.
        QTest::newRow("owner, 2 of 3 done") << u"owner"_s << team << 3 << 2 << u""_s << QStringList{} << plainHint << true << true;
        QTest::newRow("owner, 3 of 3 done")
            << u"owner"_s << team << 3 << 3 << u""_s << QStringList{u"Xác nhận hoàn thành"_s}
            << u"Tất cả việc con đã xong — bấm \"Xác nhận hoàn thành\" để đóng nhiệm vụ."_s << true << true;
        // The same state seen by an assignee: p1 can report the work as done but not close the
        // task, and gets no menu.
        QTest::newRow("assignee, 3 of 3 done")
            << u"p1"_s << team << 3 << 3 << u""_s << QStringList{u"Báo đã xong"_s}
            << u"Tất cả việc con đã xong — đang chờ người giao việc xác nhận hoàn thành."_s << false << false;
        QTest::newRow("owner, no subtasks") << u"owner"_s << team << 0 << 0 << u""_s << QStringList{u"Hoàn thành"_s} << u""_s << true << true;
        // A report by a member changes the owner's button from "Hoàn thành" to "Xác nhận hoàn
        // thành", as the row before it shows without a report.
        QTest::newRow("owner, a member reported") << u"owner"_s << team << 0 << 0 << u"p1"_s
                                                  << QStringList{u"Xác nhận hoàn thành"_s} << u""_s << true << true;
        QTest::newRow("assignee") << u"p2"_s << team << 0 << 0 << u""_s << QStringList{u"Báo đã xong"_s} << u""_s << false << false;
        // The assignee's own report leaves the button in place but disabled and with another
        // label, so it cannot be sent twice from here.
        QTest::newRow("assignee who reported") << u"p2"_s << team << 0 << 0 << u"p2"_s << QStringList{u"Đã báo xong (tắt)"_s}
                                               << u""_s << false << false;
        // On a done task the owner keeps the menu but loses editing. Reopening is open to
        // assignees too, as the next row shows.
        QTest::newRow("owner, done") << u"owner"_s << done << 0 << 0 << u""_s << QStringList{u"Mở lại"_s} << u""_s << true << false;
        QTest::newRow("assignee, done") << u"p1"_s << done << 0 << 0 << u""_s << QStringList{u"Mở lại"_s} << u""_s << false << false;
        QTest::newRow("not a member") << u"stranger"_s << team << 0 << 0 << u""_s << QStringList{} << u""_s << false << false;
        QTest::newRow("nobody signed in") << u""_s << team << 0 << 0 << u""_s << QStringList{} << u""_s << false << false;
    }
    void header()
    {
        QFETCH(QString, user);
        QFETCH(QJsonObject, extra);
        QFETCH(int, subtaskTotal);
        QFETCH(int, subtaskDone);
        QFETCH(QString, reporter);
        const Task task = taskOf(extra);
        // The report is built with the task's own due, so it counts as current. The due is
        // dereferenced without a check, so each data row with a reporter must set one.
        const QList<DeadlineAck> acks = reporter.isEmpty() ? QList<DeadlineAck>{} : reported(reporter, *task.dueDate());
        const TaskHeaderView v = TaskHeaderView::of(task, user.isEmpty() ? std::nullopt : std::optional<QString>(user),
                                                    subtasks(subtaskTotal, subtaskDone), acks);
        QTEST(labelsOf(v), "actions");
        QTEST(v.hint, "hint");
        QTEST(v.showMenu, "menu");
        QTEST(v.menuCanEdit, "menuEdit");
    }

    // The report was made for a due one day ahead, and the task is now due in two. p2 therefore
    // gets the enabled button again, not "Đã báo xong".
    void aReportForAnEarlierDueNoLongerCounts()
    {
        const Task task = taskOf({{u"assignees"_s, people(2)}, {u"due_date"_s, wire(kNow.addDays(2))}});
        const TaskHeaderView v = TaskHeaderView::of(task, u"p2"_s, {}, reported(u"p2"_s, kNow.addDays(1)));
        QCOMPARE(labelsOf(v), QStringList{u"Báo đã xong"_s});
    }

    // Two spellings of the status code share one label, and a code without a label comes back
    // unchanged, so an unknown action still shows something.
    void activityLabel_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("status_change") << u"status_change"_s << u"Đổi trạng thái"_s;
        QTest::newRow("status_changed") << u"status_changed"_s << u"Đổi trạng thái"_s;
        QTest::newRow("owner_change") << u"owner_change"_s << u"Đổi người giao việc"_s;
        QTest::newRow("subtask_status_change") << u"subtask_status_change"_s << u"Đổi trạng thái task con"_s;
        QTest::newRow("unknown") << u"x"_s << u"x"_s;
    }
    void activityLabel()
    {
        QFETCH(QString, code);
        QTEST(taskActivityActionLabel(code), "label");
    }

    // Ages are measured from the fake clock at kNow: 30 seconds reads "Vừa xong", exactly 60
    // already reads "1 phút", and 7200 reads "2 giờ". Without a profile the name becomes "Người
    // dùng".
    void activityEntry_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("time");
        const QJsonObject an{{u"id"_s, u"u1"_s}, {u"display_name"_s, u"A"_s}};
        QTest::newRow("status, under a minute")
            << QJsonObject{{u"action"_s, u"status_change"_s}, {u"detail"_s, u"Đang làm → Đã xong"_s}, {u"profiles"_s, an},
                           {u"created_at"_s, wire(kNow.addSecs(-30))}}
            << u"A Đổi trạng thái → Đang làm → Đã xong"_s << u"Vừa xong"_s;
        QTest::newRow("no detail, a minute ago")
            << QJsonObject{{u"action"_s, u"task_edited"_s}, {u"profiles"_s, an}, {u"created_at"_s, wire(kNow.addSecs(-60))}}
            << u"A Sửa nhiệm vụ"_s << u"1 phút"_s;
        QTest::newRow("no profile") << QJsonObject{{u"action"_s, u"created"_s}, {u"created_at"_s, wire(kNow.addSecs(-7200))}}
                                    << u"Người dùng Tạo nhiệm vụ"_s << u"2 giờ"_s;
    }
    void activityEntry()
    {
        QFETCH(QJsonObject, row);
        // The data rows leave out the two ids, which play no part in the texts, so they are filled
        // in here.
        row.insert(u"id"_s, u"l1"_s);
        row.insert(u"task_id"_s, u"t1"_s);
        const QVariantMap e = taskActivityEntry(TaskActivityLog::fromJson(row).value());
        const QString detail = e.value(u"detail"_s).toString();
        // Joins the three parts into one string to compare. The arrow before the detail is put in
        // by this test, and only when there is a detail; an arrow inside the detail is part of the
        // row's data.
        const QString line = e.value(u"name"_s).toString() + u" "_s + e.value(u"label"_s).toString()
                             + (detail.isEmpty() ? u""_s : u" → "_s + detail);
        QTEST(line, "line");
        QTEST(e.value(u"time"_s).toString(), "time");
    }

    void deadlineTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("has_subtasks") << u"has_subtasks"_s << u"Nhiệm vụ có việc con — theo dõi theo từng việc con"_s;
        QTest::newRow("not_member") << u"not_member"_s << u"Bạn không thuộc nhiệm vụ này"_s;
        QTest::newRow("error") << u"error"_s << u"Có lỗi, thử lại"_s;
        // A code that is not known gets the same general text as "error", so the code itself is
        // never shown to the user.
        QTest::newRow("unknown") << u"whatever"_s << u"Có lỗi, thử lại"_s;
    }
    void deadlineTexts()
    {
        QFETCH(QString, code);
        QTEST(deadlineErrorText(code), "text");
    }

    void pillsAndColours()
    {
        // Created without a QML engine, so nothing else owns the object and the test deletes it
        // below.
        TaskColors *colors = TaskColors::create(nullptr, nullptr);
        QCOMPARE(colors->status(u"done"_s), QColor(0x0E, 0x9F, 0x5D));
        // Codes are matched by exact case: "DONE" is not "done" and gets the same colour as an
        // empty status, which is also labelled "Đang làm".
        QCOMPARE(colors->status(u"DONE"_s), QColor(0x25, 0x63, 0xEB));
        QCOMPARE(colors->status(QString()), QColor(0x25, 0x63, 0xEB));
        QCOMPARE(colors->statusLabel(QString()), u"Đang làm"_s);
        QCOMPARE(colors->statusLabel(u"done"_s), u"Đã xong"_s);
        // An unknown priority shows its own code as the label and takes the fallback colour
        // checked on the next line.
        QCOMPARE(colors->priorityLabel(u"urgent"_s), u"urgent"_s);
        QCOMPARE(colors->priority(u"urgent"_s), QColor(0x6B, 0x72, 0x80));
        QCOMPARE(colors->priority(u"high"_s), QColor(0xDC, 0x26, 0x26));
        // The label is the same in both calls, so the second argument alone decides between the
        // two icons here.
        QCOMPARE(colors->actionIcon(u"Đã báo xong"_s, true), u"check"_s);
        QCOMPARE(colors->actionIcon(u"Đã báo xong"_s, false), u"arrow-right"_s);
        delete colors;
        // A task without a status is treated as open and offers the step to "done". The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(taskStatusActions(std::nullopt), (QList<TaskStatusAction>{{u"Hoàn thành"_s, true, u"done"_s}}));
        QCOMPARE(taskStatusActions(u"done"_s), (QList<TaskStatusAction>{{u"Mở lại"_s, false, u"in_progress"_s}}));
    }
};

} // namespace tst_task_screen_views

QTEST_MAIN(tst_task_screen_views::TestTaskScreenViews) // the rows are items: a GUI application
#include "tst_task_screen_views.moc"
