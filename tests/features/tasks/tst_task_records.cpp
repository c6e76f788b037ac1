// The task record, the description text, the list's order and its list model, the join of a load's
// answers, and the texts of the task notifications: pure data, no backend.
#include "features/tasks/models/task.h"
#include "features/tasks/models/task_list_model.h"
#include "features/tasks/providers/task_list_loader.h"
#include "features/tasks/providers/task_notifications.h"
#include "utils/clock.h"
#include "utils/text/task_description.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

// Lets these types be used as test data columns. The declarations stand outside all namespaces, as
// the macro demands, and before the first addColumn() that needs them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<std::optional<QString>>)
Q_DECLARE_METATYPE(kv::TaskNotice)

namespace tst_task_records {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// A complete, readable row. Tests insert over its fields to bring in the one value they are about.
QJsonObject row(const QString &id, const QString &createdBy = u"u1"_s)
{
    return QJsonObject{{u"id"_s, id}, {u"created_by"_s, createdBy}, {u"status"_s, u"in_progress"_s},
                       {u"created_at"_s, u"2025-03-01T00:00:00+00:00"_s}};
}

// For rows that must be readable. A helper that returns a value cannot use QVERIFY, so a bad row
// here ends the run; tests of unreadable rows call Task::fromJson themselves.
Task task(QJsonObject r)
{
    const std::optional<Task> t = Task::fromJson(r);
    if (!t)
        qFatal("row not read");
    return *t;
}

// Sets the fields that decide the order. Without a comment time the field is left out entirely, as
// opposed to being stored as an empty text.
Task taskAt(const QString &id, const QString &createdAt, const QString &status = u"in_progress"_s,
            const QString &lastCommentAt = {})
{
    QJsonObject r = row(id);
    r.insert(u"created_at"_s, createdAt);
    r.insert(u"status"_s, status);
    if (!lastCommentAt.isEmpty())
        r.insert(u"last_comment_at"_s, lastCommentAt);
    return task(r);
}

// Keeps the order, so comparing the result checks both which tasks are there and where they stand.
QStringList idsOf(const QList<Task> &tasks)
{
    QStringList out;
    for (const Task &t : tasks)
        out << t.id();
    return out;
}

} // namespace

// Tasks are made the way a load makes them, from JSON rows through Task::fromJson, so each test
// also covers the reading of the fields it sets. The later tests build on that: lists of such
// tasks go through the sort, the join and the list model.
class TestTaskRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty "assigned_by" counts as no owner at all, and both the single and the list form then
    // name the creator.
    void ownersFallBackToTheCreator()
    {
        QJsonObject r = row(u"t1"_s, u"creator"_s);
        r.insert(u"assigned_by"_s, u""_s);
        const Task t = task(r);
        QCOMPARE(t.ownerId(), u"creator"_s);
        QCOMPARE(t.ownerIds(), QStringList{u"creator"_s});
    }

    // The number 5 is dropped without spoiling the column, and the texts keep their order. The
    // owners come from the same list, so the creator is not added to them.
    void listColumnsKeepOnlyTheirTexts()
    {
        QJsonObject r = row(u"t1"_s);
        r.insert(u"assigned_by_ids"_s, QJsonArray{u"a"_s, 5, u"b"_s});
        QCOMPARE(task(r).assignedByIds(), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(task(r).ownerIds(), (QStringList{u"a"_s, u"b"_s}));
    }

    // Rows may carry one assignee with a joined profile instead of a list; readers of
    // assigneeList() need not tell the two apart.
    void aSingleAssigneeIsTheAssigneeList()
    {
        QJsonObject r = row(u"t1"_s);
        r.insert(u"assigned_to"_s, u"p1"_s);
        r.insert(u"assignee"_s, QJsonObject{{u"id"_s, u"p1"_s}, {u"display_name"_s, u"Bình"_s}});
        const QList<MiniProfile> list = task(r).assigneeList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().displayName(), u"Bình"_s);
    }

    // Only the exact text "done" closes a task. Null, a number or an unknown word reads as in
    // progress, so a task with an odd status stays among the open ones.
    void statusReadsAsInProgressUnlessDone_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("null") << QJsonValue() << u"in_progress"_s << u"Đang làm"_s;
        QTest::newRow("todo") << QJsonValue(u"todo"_s) << u"in_progress"_s << u"Đang làm"_s;
        QTest::newRow("number") << QJsonValue(3) << u"in_progress"_s << u"Đang làm"_s;
        QTest::newRow("done") << QJsonValue(u"done"_s) << u"done"_s << u"Đã xong"_s;
    }
    void statusReadsAsInProgressUnlessDone()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, status);
        QFETCH(QString, label);
        QJsonObject r = row(u"t1"_s);
        r.insert(u"status"_s, stored);
        QCOMPARE(task(r).status(), status);
        // toString() gives an empty text for null and for the number, so the label must cope with
        // that as well as with unknown words.
        QCOMPARE(TaskStatus::label(stored.toString()), label);
    }

    // A mistyped value never makes the row unreadable; it only costs that field. An unknown
    // priority passes through unchanged, while a null one becomes "medium".
    void otherFieldsTakeTheirDefaultsOrStayAsStored()
    {
        QJsonObject r = row(u"t1"_s);
        r.insert(u"priority"_s, u"urgent"_s);
        r.insert(u"title"_s, 42);              // mistyped: the missing value
        r.insert(u"checklist_total"_s, u"3"_s); // mistyped: 0
        // A fraction is cut, not rounded: 2.9 reads as 2.
        r.insert(u"checklist_done"_s, 2.9);
        // This action alone, with no other field about it, does not make a pending action.
        r.insert(u"pending_action"_s, u"extend"_s);
        const Task t = task(r);
        QCOMPARE(t.priority(), u"urgent"_s);
        QCOMPARE(t.title(), QString());
        QCOMPARE(t.checklistTotal(), 0);
        QCOMPARE(t.checklistDone(), 2);
        QVERIFY(!t.pendingAction());
        QJsonObject noPriority = row(u"t2"_s);
        noPriority.insert(u"priority"_s, QJsonValue());
        QCOMPARE(task(noPriority).priority(), u"medium"_s);
    }

    // Two spellings of the same instant. Microseconds are cut to milliseconds, so .123456 becomes
    // 123 ms, and "+00" with a blank before the time is accepted as well. Unreadable text means no
    // due time.
    void dueTimesAreLocalOrNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime utc(QDate(2025, 3, 9), QTime(0, 5), Qt::UTC);
        QTest::newRow("iso, micros") << u"2025-03-09T00:05:00.123456+00:00"_s << utc.addMSecs(123).toLocalTime();
        QTest::newRow("blank, short zone") << u"2025-03-09 00:05:00+00"_s << utc.toLocalTime();
        QTest::newRow("garbage") << u"x"_s << QDateTime();
    }
    void dueTimesAreLocalOrNone()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, expected);
        QJsonObject r = row(u"t1"_s);
        r.insert(u"due_date"_s, stored);
        const Task t = task(r);
        QCOMPARE(t.dueDate().value_or(QDateTime()), expected);
        // Comparing two QDateTimes compares instants only, so 00:05 UTC equals 07:05 at UTC+7.
        // That the time is also held as local needs its own check.
        if (t.dueDate())
            QCOMPARE(t.dueDate()->timeSpec(), Qt::LocalTime);
    }

    void onlyOpenTasksAreOverdue()
    {
        // Now is 10 March 08:00 UTC and the task was due exactly one day earlier, so only the
        // status can make the difference between the two checks.
        FakeClock fake(QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC));
        setClock(&fake);
        QJsonObject r = row(u"t1"_s);
        r.insert(u"due_date"_s, u"2025-03-09T08:00:00Z"_s);
        QVERIFY(task(r).isOverdue());
        r.insert(u"status"_s, u"done"_s);
        QVERIFY(!task(r).isOverdue());
        // The clock is shared by the process and points at a local object, so it is taken back
        // before that object goes.
        setClock(nullptr);
    }

    // Both the stored list and the question hold an empty id here; without the rule, someone with
    // no user id would match and count as an owner.
    void anEmptyIdIsNeverAnOwner()
    {
        QJsonObject r = row(u"t1"_s);
        r.insert(u"assigned_by_ids"_s, QJsonArray{u""_s, u"a"_s});
        QVERIFY(!task(r).isOneOfOwners(u""_s));
        QVERIFY(task(r).isOneOfOwners(u"a"_s));
    }

    // An id that is a number is as unreadable as a missing one: ids are not converted to text.
    void rowsWithoutIdOrCreatorAreNotRead_data()
    {
        QTest::addColumn<QJsonObject>("bad");
        QTest::newRow("no id") << QJsonObject{{u"created_by"_s, u"u1"_s}};
        QTest::newRow("number id") << QJsonObject{{u"id"_s, 7}, {u"created_by"_s, u"u1"_s}};
        QTest::newRow("no creator") << QJsonObject{{u"id"_s, u"t9"_s}};
    }
    void rowsWithoutIdOrCreatorAreNotRead()
    {
        QFETCH(QJsonObject, bad);
        QVERIFY(!Task::fromJson(bad));
        // A load skips the row and keeps the others.
        TaskListAnswers answers;
        // The bad row stands between two good ones, so the load must go on after it. The skipped
        // row is counted, not silently lost.
        answers.taskRows = QJsonArray{row(u"t1"_s), bad, row(u"t2"_s)};
        const TaskListLoad load = buildTaskList(answers, {});
        QCOMPARE(load.skippedRows, 1);
        QCOMPARE(load.tasks.size(), 2);
    }

    // Zero is a value and is applied, but std::nullopt means "not given": it keeps the author
    // "An". So copyWith() cannot be used to clear such a field.
    void copyWithKeepsWhatIsNotGiven()
    {
        QJsonObject r = row(u"t1"_s);
        r.insert(u"comment_unread"_s, 4);
        r.insert(u"last_comment_author"_s, u"An"_s);
        const Task t = task(r);
        QCOMPARE(t.copyWith({.commentUnread = 0}).commentUnread(), 0);
        QCOMPARE(t.copyWith({.lastCommentAuthor = std::nullopt}).lastCommentAuthor(), std::optional<QString>(u"An"_s));
        QCOMPARE(t.copyWith({.checklistTotal = 3}).commentUnread(), 4);
    }

    // An empty list gives false, though "all of none" could be read as true: a task without
    // subtasks is not finished by them. A null status counts as not done.
    void allSubtasksDone_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("statuses");
        QTest::addColumn<bool>("done");
        QTest::newRow("none") << QList<std::optional<QString>>{} << false;
        QTest::newRow("done and null") << QList<std::optional<QString>>{u"done"_s, std::nullopt} << false;
        QTest::newRow("both done") << QList<std::optional<QString>>{u"done"_s, u"done"_s} << true;
    }
    void allSubtasksDone()
    {
        QFETCH(QList<std::optional<QString>>, statuses);
        QFETCH(bool, done);
        QCOMPARE(TaskStatus::allSubtasksDone(statuses), done);
    }

    // The text is trimmed; two line breaks part it from the images and one parts the images from
    // each other. A single image without text gets no leading breaks, and with neither text nor
    // image there is no description, which is not the same as an empty one.
    void composesDescriptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("none");
        QTest::newRow("blanks, no url") << u" "_s << QStringList{} << QString() << true;
        QTest::newRow("one url alone") << u""_s << QStringList{u"u1"_s} << u"![](u1)"_s << false;
        QTest::newRow("text and two") << u" T "_s << QStringList{u"u1"_s, u"u2"_s} << u"T\n\n![](u1)\n![](u2)"_s << false;
    }
    void composesDescriptions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QFETCH(QString, expected);
        QFETCH(bool, none);
        const std::optional<QString> composed = composeTaskDescription(text, urls);
        QCOMPARE(!composed, none);
        if (composed)
            QCOMPARE(*composed, expected);
    }

    void parsesDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        // Taking out both images leaves six line breaks, which shrink to two. The URL is trimmed,
        // so " u " and "u" are the same image and are listed once.
        QTest::newRow("tidied, one url")
            << u"A\n\n\n\n![x]( u )\n![](u)\nB "_s << u"A\n\nB"_s << QStringList{u"u"_s};
        QTest::newRow("round trip") << u"T\n\n![](u1)\n![](u2)"_s << u"T"_s << QStringList{u"u1"_s, u"u2"_s};
        // A line break inside the square brackets means this is no image, and the text stays as
        // typed.
        QTest::newRow("alt stops at line end") << u"![a\nb](u)"_s << u"![a\nb](u)"_s << QStringList{};
        // An opening parenthesis within the URL also rules out a match, so nothing is cut in half.
        QTest::newRow("parenthesis in url") << u"![](a(b))"_s << u"![](a(b))"_s << QStringList{};
        // The square brackets may hold another "![", so everything from the first one to the
        // closing parenthesis goes as one image. The two blanks left around it are not joined.
        QTest::newRow("reference inside alt") << u"x ![a![b](u) y"_s << u"x  y"_s << QStringList{u"u"_s};
        // Lines that hold only spaces count as blank, so the whole gap shrinks to one empty line.
        QTest::newRow("blank lines with spaces") << u"a\n  \n \n\nb"_s << u"a\n\nb"_s << QStringList{};
        // References whose pieces meet only once the one between them is taken out are taken out too.
        QTest::newRow("bang before a reference") << u"!![](a)[](b)"_s << u""_s << QStringList{u"a"_s, u"b"_s};
        // Taking out ![](a) leaves "x ![y](b) z", a new reference, so the search runs again and
        // finds b. URLs are listed in the order they are found.
        QTest::newRow("alt before a reference") << u"x ![y]![](a)(b) z"_s << u"x  z"_s << QStringList{u"a"_s, u"b"_s};
        // The inner image goes first, which leaves "![y](  u)"; its trimmed URL is u.
        QTest::newRow("url around a reference") << u"![y]( ![](a) u)"_s << u""_s << QStringList{u"a"_s, u"u"_s};
        // Each removal uncovers the next: "!![](b)[](c)!", then "![](c)!", then "!". Two passes
        // would not be enough.
        QTest::newRow("three deep") << u"!!![](a)[](b)[](c)!"_s << u"!"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // A repeated URL keeps the place where it first appeared.
        QTest::newRow("repeated url once") << u"![](a)![](b)![](a)"_s << u""_s << QStringList{u"a"_s, u"b"_s};
    }

    // What the form saves reads back as the parts it was given.
    void descriptionsSurviveASave_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("bang before a reference") << u"!![](a)[](b)"_s;
        QTest::newRow("alt before a reference") << u"T ![y]![](a)(b)"_s;
        // The text keeps an unclosed "![y](x". Saving puts ![](a) behind it again, and the closing
        // parenthesis of that image must not complete the open one.
        QTest::newRow("open bracket at text end") << u"T ![y](x\n\n![](a)"_s;
        QTest::newRow("reference inside alt") << u"x ![a![b](u) y"_s;
        QTest::newRow("bangs and brackets") << u"!![!](a)[(](b) ![]( c )!"_s;
    }
    void descriptionsSurviveASave()
    {
        QFETCH(QString, description);
        const TaskDescriptionParts parts = parseTaskDescription(description);
        // Parsing, composing and parsing again must give the same text and the same images, or a
        // task would change just by being opened and saved.
        QCOMPARE(parseTaskDescription(composeTaskDescription(parts.text, parts.imageUrls)), parts);
        // The text alone must hold no image either. Otherwise a later save without images would
        // turn a piece of the text into one.
        QVERIFY2(parseTaskDescription(parts.text).imageUrls.isEmpty(), qPrintable(parts.text));
    }
    void parsesDescriptions()
    {
        QFETCH(QString, description);
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        const TaskDescriptionParts parts = parseTaskDescription(description);
        QCOMPARE(parts.text, text);
        QCOMPARE(parts.imageUrls, urls);
    }

    // Text wins over images: they are counted only when no text is left, and the line break inside
    // the text is kept. No description gives an empty preview.
    void previews_data()
    {
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<QString>("preview");
        QTest::newRow("three images") << std::optional<QString>(u"![](a)\n![](b)\n![](c)"_s) << u"🖼 3 hình ảnh"_s;
        QTest::newRow("one image") << std::optional<QString>(u"![](a)"_s) << u"🖼 1 hình ảnh"_s;
        QTest::newRow("null") << std::optional<QString>() << QString();
        QTest::newRow("text kept whole") << std::optional<QString>(u"Dòng 1\nDòng 2\n\n![](a)"_s) << u"Dòng 1\nDòng 2"_s;
    }
    void previews()
    {
        QFETCH(std::optional<QString>, description);
        QFETCH(QString, preview);
        QCOMPARE(taskDescriptionPreview(description), preview);
    }

    void sortsOpenByLatestActivityThenDone()
    {
        // Created a week ago but commented on 8 March at 07:00, which beats the task created on 7
        // March: the latest of both times decides.
        const Task weekOldCommented = taskAt(u"a"_s, u"2025-03-01T00:00:00Z"_s, u"in_progress"_s, u"2025-03-08T07:00:00Z"_s);
        const Task yesterday = taskAt(u"b"_s, u"2025-03-07T08:00:00Z"_s);
        // Has the newest activity of all, yet goes last, because open tasks come before done ones
        // whatever their times.
        const Task doneRecent = taskAt(u"c"_s, u"2025-03-08T07:59:00Z"_s, u"done"_s, u"2025-03-08T07:59:30Z"_s);
        // No times at all: it sorts behind the open tasks that have one, but still ahead of the
        // done task.
        const Task noTimes = task(QJsonObject{{u"id"_s, u"d"_s}, {u"created_by"_s, u"u"_s}});
        QList<Task> list{doneRecent, noTimes, yesterday, weekOldCommented};
        std::sort(list.begin(), list.end(), &Task::sortsBefore);
        QCOMPARE(idsOf(list), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"c"_s}));
    }

    void joinsAnswersIntoTasks()
    {
        TaskListAnswers a;
        QJsonObject r = row(u"t1"_s, u"p1"_s);
        // One known person, one id without a profile and one number; only the known person becomes
        // an assignee.
        r.insert(u"assigned_to_ids"_s, QJsonArray{u"p2"_s, u"ghost"_s, 7});
        QJsonObject active = row(u"t2"_s, u"p1"_s);
        a.taskRows = {r, active};
        a.profileRows = {QJsonObject{{u"id"_s, u"p1"_s}, {u"display_name"_s, u"An"_s}},
                         QJsonObject{{u"id"_s, u"p2"_s}, {u"display_name"_s, QJsonValue()}}};
        // The second row's "done" is a text and not true, so it adds to the total but not to the
        // finished ones: 2 and 1.
        a.subtaskRows = {QJsonObject{{u"id"_s, u"s1"_s}, {u"task_id"_s, u"t1"_s}, {u"done"_s, true}},
                         QJsonObject{{u"id"_s, u"s2"_s}, {u"task_id"_s, u"t1"_s}, {u"done"_s, u"yes"_s}}};
        // Both tasks have unread comments, but t2 is passed below as the task on screen, so its 5
        // become 0 while t1 keeps its 2.
        a.commentMetaRows = {QJsonObject{{u"task_id"_s, u"t1"_s}, {u"last_content"_s, u"Chào"_s}, {u"unread_count"_s, 2}},
                             QJsonObject{{u"task_id"_s, u"t2"_s}, {u"unread_count"_s, 5}}};
        const TaskListLoad load = buildTaskList(a, u"t2"_s);
        QCOMPARE(load.tasks.size(), 2);
        // Both rows carry the same creation time, so the test finds the tasks by id and does not
        // rely on their order.
        const Task &t1 = load.tasks.first().id() == u"t1"_s ? load.tasks.first() : load.tasks.last();
        const Task &t2 = load.tasks.first().id() == u"t2"_s ? load.tasks.first() : load.tasks.last();
        QCOMPARE(t1.assignees().size(), 1); // the id without a profile is not among them
        QCOMPARE(t1.creator()->displayName(), u"An"_s);
        QCOMPARE(t1.checklistTotal(), 2);
        QCOMPARE(t1.checklistDone(), 1);
        QCOMPARE(t1.commentUnread(), 2);
        QCOMPARE(t1.lastCommentContent(), std::optional<QString>(u"Chào"_s));
        QCOMPARE(t2.commentUnread(), 0); // on screen
        // value() gives an empty text for a null name and for an unknown person alike, so
        // contains() must follow to show that p2 is known.
        QCOMPARE(load.names.value(u"p2"_s), QString());
        QVERIFY(load.names.contains(u"p2"_s));
    }

    void theModelAppliesDifferencesWithoutReset()
    {
        TaskListModel model;
        // Watches the model's signals throughout and fails the test when they do not fit its rows,
        // such as a removal that is announced wrongly.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Task> first;
        for (int i = 0; i < 6; ++i)
            first << taskAt(u"t%1"_s.arg(i), u"2025-03-0%1T00:00:00Z"_s.arg(9 - i));
        model.applyList(first);
        QCOMPARE(model.rowCount(), 6);

        // The spies are set up after the first fill, so they count only what the later lists
        // cause.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QList<Task> one = first;
        QJsonObject renamed = row(u"t3"_s);
        // The same creation time t3 had before (9 - 3 = 6 March), so only the title differs and
        // the row has no reason to move.
        renamed.insert(u"created_at"_s, u"2025-03-06T00:00:00Z"_s);
        renamed.insert(u"title"_s, u"Mới"_s);
        one[3] = task(renamed);
        model.applyList(one);
        // One changed row gives one signal, for row 3 and no other. A view keeps its scroll
        // position and selection, which a reset would cost.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().toModelIndex().row(), 3);
        QCOMPARE(inserts.size() + removes.size() + moves.size() + resets.size(), 0);

        // Removal, insertion and a move at once.
        QList<Task> next{taskAt(u"t5"_s, u"2025-03-10T00:00:00Z"_s), first[0], first[1], first[2], taskAt(u"n"_s, u"2025-03-05T12:00:00Z"_s)};
        // applyList() is given a list already in order. Here that is t5, t0, t1, t2, n: t3 and t4
        // are gone, n is new, and t5 moves from the last row to the first.
        std::sort(next.begin(), next.end(), &Task::sortsBefore);
        model.applyList(next);
        QCOMPARE(idsOf(model.tasks().toList()), idsOf(next));
        // The lookup by id must follow every shift of the rows, so it is checked for all of them,
        // not just for the moved one.
        for (int i = 0; i < next.size(); ++i)
            QCOMPARE(model.rowOf(next[i].id()), i);
        QCOMPARE(resets.size(), 0);
    }

    void aPatchMovesOneRowToItsPlace()
    {
        TaskListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Task> list;
        for (int i = 0; i < 5; ++i)
            list << taskAt(u"t%1"_s.arg(i), u"2025-03-0%1T00:00:00Z"_s.arg(9 - i));
        model.applyList(list);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        // A comment on 20 March is newer than everything else, so t3 goes from row 3 to row 0,
        // with a single move and not a removal and an insertion.
        QVERIFY(model.patch(list[3].copyWith({.lastCommentAt = QDateTime(QDate(2025, 3, 20), QTime(0, 0), Qt::UTC)})));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(model.rowOf(u"t3"_s), 0);
        // The unread count has no part in the order, so the row is updated in place and the number
        // of moves stays at one.
        QVERIFY(model.patch(model.tasks().first().copyWith({.commentUnread = 2}))); // stays
        QCOMPARE(moves.size(), 1);
        // Closing t0 sends it behind the open tasks. The rows are then t3, t1, t2, t4, t0, so it
        // is found at row 4.
        const Task closed = task(QJsonObject{{u"id"_s, u"t0"_s}, {u"created_by"_s, u"u"_s}, {u"status"_s, u"done"_s}});
        QVERIFY(model.patch(closed));
        QCOMPARE(model.rowOf(u"t0"_s), 4);
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.rowOf(model.tasks()[i].id()), i);
        // Removing the first row pulls the others up by one, and the lookup has to follow: t0 goes
        // from 4 to 3.
        QVERIFY(model.removeTask(u"t3"_s));
        QCOMPARE(model.rowOf(u"t0"_s), 3);
    }

    // The texts on their own, without a session or a daemon. The last argument of statusChange()
    // tells whether the reader is an owner, which changes the title for a started task but not the
    // body.
    void notificationTexts_data()
    {
        QTest::addColumn<TaskNotice>("notice");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        const QDateTime due(QDate(2025, 3, 9), QTime(10, 30), Qt::UTC);
        QTest::newRow("new task with a due")
            << task_notice::newTask(u"T"_s, QJsonValue(due.toString(Qt::ISODate)))
            << u"Bạn có nhiệm vụ"_s << u"T · Hết hạn: "_s + due.toLocalTime().toString(u"HH:mm dd/MM/yyyy"_s);
        // A due time that cannot be read is left out together with its label, and the notification
        // is still made.
        QTest::newRow("new task, bad due") << task_notice::newTask(u"T"_s, QJsonValue(u"x"_s)) << u"Bạn có nhiệm vụ"_s << u"T"_s;
        QTest::newRow("closed, to an assignee") << task_notice::statusChange(u"T"_s, u"done"_s, false)
                                                 << u"Nhiệm vụ đã hoàn thành"_s << u"[T] Đã xong"_s;
        QTest::newRow("started, to an owner") << task_notice::statusChange(u"T"_s, u"in_progress"_s, true)
                                               << u"Người nhận bắt đầu làm"_s << u"[T] Đang làm"_s;
        QTest::newRow("started, to an assignee") << task_notice::statusChange(u"T"_s, u"in_progress"_s, false)
                                                  << u"Nhiệm vụ cập nhật"_s << u"[T] Đang làm"_s;
        QTest::newRow("back to todo") << task_notice::statusChange(u"T"_s, u"todo"_s, true)
                                       << u"Nhiệm vụ đặt về Chờ làm"_s << u"[T] Đang làm"_s;
        QTest::newRow("subtask, no title") << task_notice::newSubtask(std::nullopt, QJsonValue()) << u"Bạn có việc con"_s
                                            << u"Việc con"_s;
        const QString long200 = u"x"_s.repeated(200);
        QTest::newRow("long comment") << task_notice::newComment(u"T"_s, u"A"_s, long200) << u"[T] A bình luận"_s
                                       << u"x"_s.repeated(80) + u"…"_s;
        // All three parts are missing, so each falls back: a general word for the task, "Ai đó"
        // for the author and the picture text for the content.
        QTest::newRow("picture, unknown author") << task_notice::newComment(u""_s, std::nullopt, u""_s)
                                                  << u"[Nhiệm vụ] Ai đó bình luận"_s << u"📷 Ảnh"_s;
        // 90 emoji are 180 UTF-16 units. The limit counts whole characters, so 80 emoji remain and
        // none is split into half a pair.
        QTest::newRow("90 emoji") << task_notice::newComment(u"T"_s, u"A"_s, u"😀"_s.repeated(90)) << u"[T] A bình luận"_s
                                   << u"😀"_s.repeated(80) + u"…"_s;
        // The edge of the limit: 80 characters fit, so there is no cut and no ellipsis, although
        // they take 160 units.
        QTest::newRow("exactly 80") << task_notice::newComment(u"T"_s, u"A"_s, u"😀"_s.repeated(80)) << u"[T] A bình luận"_s
                                     << u"😀"_s.repeated(80);
    }
    void notificationTexts()
    {
        QFETCH(TaskNotice, notice);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.body, body);
    }
};

} // namespace tst_task_records

// Needs only a core application: records, texts and list models work without a window or a
// display.
QTEST_GUILESS_MAIN(tst_task_records::TestTaskRecords)
#include "tst_task_records.moc"
