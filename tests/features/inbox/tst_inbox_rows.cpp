// The inbox's decisions without a backend: how the store takes channel events, how notifications merge
// into runs, what a row shows and what a tap opens.
#include "feature/task_hooks.h"
#include "features/inbox/providers/inbox_runs_model.h"
#include "features/inbox/providers/notif_runs.h"
#include "features/inbox/providers/system_notifs_notifier.h"
#include "system_notifs_probe.h"
#include "services/navigation/navigator.h"
#include "utils/clock.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// One notification row; `shape` is "<type>:<task>[:read]" ("comment:A", "task:A:read", "comment:").
QJsonObject row(const QString &id, const QString &shape, const QString &body = u"nội dung"_s)
{
    // split keeps empty parts, so "task::read" gives "task", "" and "read": a read row without a
    // task. "comment:" has no third part, and value(2) then answers an empty string, which makes
    // the row unread.
    const QStringList parts = shape.split(u':');
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"title"_s, QString(u"Tiêu đề "_s + id));
    o.insert(u"body"_s, body);
    o.insert(u"type"_s, parts.value(0));
    o.insert(u"created_at"_s, u"2025-03-05T07:00:00Z"_s);
    // An empty task part leaves the key out altogether; the case of a task_id that is present but
    // empty is built by hand in tapOpens_data().
    if (parts.size() > 1 && !parts.at(1).isEmpty())
        o.insert(u"task_id"_s, parts.at(1));
    // Unread is an explicit JSON null under read_at, not an absent key.
    o.insert(u"read_at"_s, parts.value(2) == u"read" ? QJsonValue(u"2025-03-05T07:30:00Z"_s) : QJsonValue());
    return o;
}

// The result of fromMap is unwrapped without a check, so row() has to keep building rows it
// accepts.
AppNotification notif(const QString &id, const QString &shape, const QString &body = u"nội dung"_s)
{
    return AppNotification::fromMap(row(id, shape, body)).value();
}

// Ids follow the position (n0, n1, ...), so equal shapes still make distinct notifications. The
// first shape is the front of the list, where the store keeps its latest insert.
QList<AppNotification> list(const QStringList &shapes)
{
    QList<AppNotification> out;
    for (qsizetype i = 0; i < shapes.size(); ++i)
        out << notif(u"n"_s + QString::number(i), shapes.at(i));
    return out;
}

// Writes down each navigation instead of doing it. The verb is part of the text, so a test can
// tell go from push; the second argument is dropped and can't be checked here.
class RecordingNavigator : public Navigator
{
public:
    QStringList calls;
    void go(const QString &location, const QVariant & = {}) override { calls << u"go "_s + location; }
    void push(const QString &location, const QVariant & = {}) override { calls << u"push "_s + location; }
    QString currentPath() const override { return u"/inbox"_s; }
};

} // namespace

// Each function builds its own store and feeds it through SystemNotifsProbe, so the lists in
// pendingTaskHooks() are what could carry over from one function to the next.
class TestInboxRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each function and also before each data row. Without it the "T1" that "task,
    // wide" leaves in selectedTasks would still be there for "task, narrow", which expects an
    // empty list.
    void init()
    {
        pendingTaskHooks().markedReadLocal.clear();
        pendingTaskHooks().sentTaskReads.clear();
        pendingTaskHooks().selectedTasks.clear();
    }

    void channelEventsChangeTheList()
    {
        SystemNotifsNotifier store{Ref{}, QString{}};
        // Checks the model's signals and indexes against its rows through all the inserts, the
        // drop at the cap and the update below, and fails the test on a mismatch.
        QAbstractItemModelTester tester(&store, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Fills the store exactly to its cap. Each insert goes to the front, so old49 ends up
        // first and old0 last; the next insert therefore drops old0 and leaves old1 at the end.
        for (int i = 0; i < SystemNotifsNotifier::kMaxHeld; ++i)
            SystemNotifsProbe::insert(store, row(u"old"_s + QString::number(i), u"task:"_s));
        QCOMPARE(store.count(), 50);
        // Inserts go first whatever their time; the 51st pushes the last one out.
        SystemNotifsProbe::insert(store, row(u"new"_s, u"task:"_s));
        QCOMPARE(store.count(), 50);
        QCOMPARE(store.list().first().id(), u"new"_s);
        QCOMPARE(store.list().last().id(), u"old1"_s);
        // A second insert of a held id changes nothing.
        QJsonObject again = row(u"old5"_s, u"comment:X"_s);
        // The repeated row differs from the held one in type and task, so if it replaced old5 the
        // type check below would see "comment" instead of "task".
        SystemNotifsProbe::insert(store, again);
        QCOMPARE(store.count(), 50);
        QCOMPARE(store.list().first().id(), u"new"_s);
        QCOMPARE(store.list().at(store.rowOf(u"old5"_s)).type(), u"task"_s);
        // An update replaces in place; one for a row not held adds nothing.
        const int at = store.rowOf(u"old20"_s);
        SystemNotifsProbe::update(store, row(u"old20"_s, u"task::read"_s, u"đã sửa"_s));
        // The position was taken before the update; a remove followed by an insert at the front
        // would change it.
        QCOMPARE(store.rowOf(u"old20"_s), at);
        QCOMPARE(store.list().at(at).body(), u"đã sửa"_s);
        QVERIFY(!store.list().at(at).isUnread());
        SystemNotifsProbe::update(store, row(u"elsewhere"_s, u"task:"_s));
        QCOMPARE(store.count(), 50);
        // rowOf answers -1 for an id that isn't held, so check it before using it as an index.
        QCOMPARE(store.rowOf(u"elsewhere"_s), -1);
    }

    void markReadForTaskTouchesOnlyUnreadOfThatTask()
    {
        SystemNotifsNotifier store{Ref{}, QString{}};
        // Inserted at the front, the rows end up as id3 (task A), id2 (task B), id1 (comment on A)
        // and id0 (comment on A, read). Only id3 and id1 may change.
        for (const QString &shape : {u"comment:A:read"_s, u"comment:A"_s, u"task:B"_s, u"task:A"_s})
            SystemNotifsProbe::insert(store, row(u"id"_s + QString::number(store.count()), shape));
        // A copy, so it keeps the state from before the call while the store's own list changes.
        const QList<AppNotification> before = store.list();
        store.markReadForTask(u"A"_s);
        for (qsizetype i = 0; i < before.size(); ++i) {
            const AppNotification &was = before.at(i);
            const AppNotification &now = store.list().at(i);
            // The else branch compares whole notifications, so a row that was read already must
            // keep its read time too, not just its read state.
            if (was.isUnread() && was.taskId() == u"A"_s)
                QVERIFY2(!now.isUnread(), qPrintable(was.id()));
            else
                QCOMPARE(now, was);
        }
        // Unlike markAllRead and markReadMany, this path starts from a task, so it must not queue
        // that task's read to be sent again.
        QVERIFY(pendingTaskHooks().sentTaskReads.isEmpty());
    }

    void runs_data()
    {
        QTest::addColumn<QStringList>("shapes");
        QTest::addColumn<QList<int>>("runSizes");
        // Only neighbours merge. The status change ends the first run, so the last comment starts
        // a run of its own although it is on the same task: 2, 1, 1.
        QTest::newRow("comments around a status change") << QStringList{u"comment:A"_s, u"comment:A"_s, u"task:A"_s, u"comment:A"_s}
                                                         << QList<int>{2, 1, 1};
        QTest::newRow("a comment without task between two of A")
            << QStringList{u"comment:A"_s, u"comment:"_s, u"comment:A"_s} << QList<int>{1, 1, 1};
        QTest::newRow("comments on two tasks") << QStringList{u"comment:A"_s, u"comment:A"_s, u"comment:B"_s}
                                               << QList<int>{2, 1};
        // Two missing task ids don't count as the same task.
        QTest::newRow("comments without task never merge") << QStringList{u"comment:"_s, u"comment:"_s}
                                                           << QList<int>{1, 1};
        QTest::newRow("empty") << QStringList{} << QList<int>{};
    }

    void runs()
    {
        QFETCH(QStringList, shapes);
        QFETCH(QList<int>, runSizes);
        QList<int> sizes;
        // Only the sizes and their order are compared, not which notifications a run holds.
        for (const NotifRun &r : groupNotifs(list(shapes)))
            sizes << int(r.items.size());
        QCOMPARE(sizes, runSizes);
    }

    void secondLineAndLook_data()
    {
        QTest::addColumn<QStringList>("run");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("unread");
        QTest::newRow("three unread") << QStringList{u"comment:A"_s, u"comment:A"_s, u"comment:A"_s}
                                      << u"Có 3 bình luận mới"_s << true;
        // The count line needs more than one unread comment, not just a long run: with one unread
        // of three the row shows the latest body, yet still looks unread.
        QTest::newRow("one of three unread") << QStringList{u"comment:A:read"_s, u"comment:A"_s, u"comment:A:read"_s}
                                             << u"nội dung"_s << true;
        QTest::newRow("all read") << QStringList{u"comment:A:read"_s, u"comment:A:read"_s} << u"nội dung"_s << false;
    }

    void secondLineAndLook()
    {
        QFETCH(QStringList, run);
        QFETCH(QString, line);
        QFETCH(bool, unread);
        const QList<NotifRun> runs = groupNotifs(list(run));
        // The shapes of a data row must all merge, otherwise the first run would stand for only a
        // part of them.
        QCOMPARE(runs.size(), 1);
        const NotifRun &r = runs.first();
        QCOMPARE(notifrow::secondLine(r.latest(), r.groupedCount(), r.hasUnread()), line);
        QCOMPARE(r.hasUnread(), unread);
        // Passes the count by hand to reach the wording without "mới", which a run of read
        // comments doesn't give: the "all read" row shows the body.
        QCOMPARE(notifrow::secondLine(r.latest(), 3, false), u"Có 3 bình luận"_s);
    }

    void accent_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("accent");
        using A = notifrow::Accent;
        QTest::newRow("done") << u"task"_s << u"Bình đổi trạng thái: Đã xong"_s << int(A::Done);
        // A status in the body wins over the type, and the extra spaces around it don't hinder the
        // match.
        QTest::newRow("closed") << u"comment"_s << u"Bình đổi trạng thái:  Đóng task "_s << int(A::Done);
        QTest::newRow("other status") << u"group_added"_s << u"Bình đổi trạng thái: Đang làm"_s << int(A::InProgress);
        // With nothing after the marker the row still counts as a status change, and as one that
        // isn't finished.
        QTest::newRow("marker only") << u"task"_s << u"đổi trạng thái:"_s << int(A::InProgress);
        QTest::newRow("group added") << u"group_added"_s << u"Bạn được thêm"_s << int(A::GroupAdded);
        QTest::newRow("comment") << u"comment"_s << u"Bình: ok"_s << int(A::Comment);
        QTest::newRow("other type") << u"leave"_s << u"Đơn đã duyệt"_s << int(A::Other);
    }

    void accent()
    {
        QFETCH(QString, type);
        QFETCH(QString, body);
        QFETCH(int, accent);
        // The trailing colon leaves the task empty, so the accent can come only from the type and
        // the body.
        QJsonObject o = row(u"x"_s, type + u":"_s, body);
        QCOMPARE(int(notifrow::accent(AppNotification::fromMap(o).value())), accent);
    }

    void timeAgo_data()
    {
        QTest::addColumn<qint64>("elapsedSeconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << u"Vừa xong"_s;
        // Units round down: 119 s is one full minute, 61 min one hour and 25 h one day.
        QTest::newRow("119 s") << qint64(119) << u"1 phút trước"_s;
        QTest::newRow("61 min") << qint64(61 * 60) << u"1 giờ trước"_s;
        QTest::newRow("25 h") << qint64(25 * 3600) << u"1 ngày trước"_s;
        QTest::newRow("6 days") << qint64(6 * 86400 + 3600) << u"6 ngày trước"_s;
        // Seven full days switch from a count to the date: 5 March less 7 days is 26 February. The
        // year is added only when it isn't the current one, as in the next row.
        QTest::newRow("a week: the date") << qint64(7 * 86400) << u"26/02"_s;
        QTest::newRow("seeded rows of an earlier year") << qint64(651 * 86400) << u"24/05/2023"_s;
        // A time ahead of the clock gives a negative age, which reads as just now.
        QTest::newRow("in the future") << qint64(-3600) << u"Vừa xong"_s;
    }

    void timeAgo()
    {
        QFETCH(qint64, elapsedSeconds);
        QFETCH(QString, text);
        const QDateTime now(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC);
        // The event is passed in local time and now in UTC, so the age has to come from the
        // instants, not from the clock fields.
        QCOMPARE(notifrow::timeAgo(now.addSecs(-elapsedSeconds).toLocalTime(), now), text);
    }

    void tapOpens_data()
    {
        QTest::addColumn<QJsonObject>("ids");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QStringList>("navigation");
        QTest::addColumn<QStringList>("selected");
        // Carries both ids to fix the order: the leave request wins and the task is neither opened
        // nor selected.
        const QJsonObject both{{u"leave_request_id"_s, u"L1"_s}, {u"task_id"_s, u"T1"_s}};
        const QJsonObject task{{u"task_id"_s, u"T1"_s}};
        QTest::newRow("leave and task") << both << true << QStringList{u"push /leaves/L1"_s} << QStringList{};
        // A wide window goes to the task list and hands the id over through selectedTasks; a
        // narrow one pushes the task's own page and selects nothing.
        QTest::newRow("task, wide") << task << true << QStringList{u"go /tasks"_s} << QStringList{u"T1"_s};
        QTest::newRow("task, narrow") << task << false << QStringList{u"push /tasks/T1"_s} << QStringList{};
        // An empty task id counts as none, so the tap falls through to the group.
        QTest::newRow("empty task id, group")
            << QJsonObject{{u"task_id"_s, u""_s}, {u"group_id"_s, u"G1"_s}} << false << QStringList{u"go /chat/G1"_s}
            << QStringList{};
        QTest::newRow("no id") << QJsonObject{} << true << QStringList{} << QStringList{};
    }

    void tapOpens()
    {
        QFETCH(QJsonObject, ids);
        QFETCH(bool, wide);
        QFETCH(QStringList, navigation);
        QFETCH(QStringList, selected);
        SystemNotifsNotifier store{Ref{}, QString{}};
        QJsonObject r = row(u"n1"_s, u"task:"_s);
        // The ids are laid over a plain row without a task, so it holds just the targets the data
        // row names.
        for (auto it = ids.begin(); it != ids.end(); ++it)
            r.insert(it.key(), it.value());
        SystemNotifsProbe::insert(store, r);
        // Built after the insert, so the run must come from what the store already holds;
        // tapOnAReadRunMarksNothing() covers inserts made later.
        InboxRunsModel runs{Ref{}, &store};
        QCOMPARE(runs.count(), 1);
        RecordingNavigator nav;
        Ref ref;
        openNotifRun(runs.items().first(), wide, store, &nav, ref);
        QCOMPARE(nav.calls, navigation);
        QCOMPARE(pendingTaskHooks().selectedTasks, selected);
        QVERIFY(!store.list().first().isUnread()); // marked read, whatever it opens
    }

    void tapOnAReadRunMarksNothing()
    {
        SystemNotifsNotifier store{Ref{}, QString{}};
        SystemNotifsProbe::insert(store, row(u"a"_s, u"comment:A:read"_s));
        const AppNotification before = store.list().first();
        InboxRunsModel runs{Ref{}, &store};
        QAbstractItemModelTester tester(&runs, QAbstractItemModelTester::FailureReportingMode::QtTest);
        runs.tap(0, true);
        QCOMPARE(store.list().first(), before); // the read time stays the stored one
        // A comment arriving on top grows the run.
        SystemNotifsProbe::insert(store, row(u"b"_s, u"comment:A"_s));
        SystemNotifsProbe::insert(store, row(u"c"_s, u"comment:A"_s));
        QCOMPARE(runs.count(), 1);
        // The run now holds c, b and a, but a is read, so the grouped count is 2.
        QCOMPARE(runs.data(runs.index(0), InboxRunsModel::GroupedCountRole).toInt(), 2);
    }
};

// Needs only an event loop and no GUI application, as nothing here opens a window.
QTEST_GUILESS_MAIN(TestInboxRows)
#include "tst_inbox_rows.moc"
