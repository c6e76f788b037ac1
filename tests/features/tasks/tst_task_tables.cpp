// The local backend's task tables and procedures, tried as their members and as outsiders: who reads and
// writes tasks, subtasks, comments and read marks, the array "contains" filter, and the comment meta.
#include "devbackend_process.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace tst_task_tables {

using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives a local backend process over HTTP as different signed-in users and compares the outcome
// with what each role is expected to get. One process serves the whole run, and its data is reset
// before each test and each data row, so cases do not build on each other. Reads are judged by the
// number of rows returned. Writes go out with the user's token and are mostly judged by a second
// read with service access, since the stored row shows whether a rule held. The id helpers build
// the fixed ids that the paths and bodies name.
QString taskId(int n)
{
    return u"d2000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}
// The number is padded to two digits, so 3 ends the id in 000000000003. Above 99 the last group
// would grow to thirteen digits and no longer form a UUID.
QString subtaskId(int n)
{
    return u"d3000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}
// Follows the same two-digit pattern under the d4 prefix, so n must stay between 0 and 99 here
// too.
QString commentId(int n)
{
    return u"d4000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}
// Ids that the cases write into assignee_id or created_by to name somebody other than the caller.
const QString kDucId = u"a0000000-0000-4000-8000-000000000005"_s;
const QString kLanId = u"a0000000-0000-4000-8000-000000000008"_s;

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each test from the slot
// of the same name ending in _data. A test with such a table runs once for each row, with init()
// before each run.
class TestTaskTables : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests in the class, which is why init() has to restore the data between them.
    DevBackendProcess m_backend;

    // The user whose token is sent is the one the backend applies its rules to, so the choice of
    // name here decides what a case tests.
    QString token(const QString &user) { return m_backend.tokenOf(user); }
    // Looks at the stored data apart from the tested user's rights. Read with that user's own
    // token, a row hidden from them would look the same as a row that was never written.
    QJsonValue asService(const QString &path) { return m_backend.getAsService(path); }

private Q_SLOTS:
    // A failed check here makes Qt Test skip the remaining tests, so none of them runs against a
    // backend that did not start.
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // The reset is needed between data rows as well as between tests. Several rows change or
    // delete subtask 3, and a later one would otherwise find it claimed, renamed or gone.
    void init() { QVERIFY(m_backend.resetData()); }

    // Each row pairs a reader and a path with the number of rows expected back. A reader without
    // rights gets an empty list, not an error, so refusals are written as 0.
    void readsReachOnlyTheTasksMembers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("rows");
        // lan.vo works only on the banner task; the report's people are An, Bình and Cường.
        QTest::newRow("outsider, task") << u"lan.vo"_s << u"/rest/v1/tasks?id=eq."_s + taskId(2) << 0;
        QTest::newRow("outsider, subtasks") << u"lan.vo"_s << u"/rest/v1/task_checklist?task_id=eq."_s + taskId(3) << 0;
        QTest::newRow("outsider, comments") << u"lan.vo"_s << u"/rest/v1/task_comments?task_id=eq."_s + taskId(2) << 0;
        // The query has no filter, so the single row is what the rules themselves leave for this
        // user.
        QTest::newRow("outsider, all tasks") << u"lan.vo"_s << u"/rest/v1/tasks?select=id"_s << 1;
        QTest::newRow("assignee through the list") << u"cuong.le"_s << u"/rest/v1/tasks?id=eq."_s + taskId(2) << 1;
        // This is the path the outsider reads above with 0 rows. The three rows found here show
        // that the 0 comes from the reader and not from an empty table.
        QTest::newRow("owner through the list") << u"an.nguyen"_s << u"/rest/v1/task_checklist?task_id=eq."_s + taskId(3) << 3;
        // The query names no user, so it is the rules that narrow the answer to one mark.
        QTest::newRow("others' read marks") << u"an.nguyen"_s << u"/rest/v1/task_comment_reads?select=user_id"_s << 1;
        // %7B and %7D are the encoded braces, so the filter reads cs.{id}: the array column must
        // contain that id, whatever else it holds.
        QTest::newRow("contains filter")
            << u"an.nguyen"_s << u"/rest/v1/tasks?select=id&assigned_to_ids=cs.%7B"_s + seed::kAdminId + u"%7D"_s << 3;
    }
    void readsReachOnlyTheTasksMembers()
    {
        QFETCH(QString, user);
        QFETCH(QString, path);
        QFETCH(int, rows);
        QJsonValue answer;
        // The status is checked before the rows. An error answer is no array and would count as 0
        // rows, which the outsider cases would otherwise accept.
        QCOMPARE(m_backend.call("GET", path, token(user), QJsonValue::Undefined, &answer), 200);
        QCOMPARE(answer.toArray().size(), rows);
    }

    // Each row gives a write, whether it should take effect, and how to look for its trace: the
    // check path, the column in its first row, and the value the write would have left there.
    void writesFollowTheRules_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("check"); // a service read whose first row must (not) show the write
        QTest::addColumn<QString>("column");
        // Compared as a JSON value, so type and content must both match; for likes that means the
        // whole array.
        QTest::addColumn<QJsonValue>("written");
        const QString report = taskId(2);
        const QString reportRow = u"/rest/v1/tasks?id=eq."_s + report;
        QTest::newRow("outsider renames") << u"lan.vo"_s << QByteArray("PATCH") << reportRow
                                          << QJsonObject{{u"title"_s, u"X"_s}} << false << reportRow << u"title"_s
                                          << QJsonValue(u"X"_s);
        QTest::newRow("assignee renames") << u"binh.tran"_s << QByteArray("PATCH") << reportRow
                                           << QJsonObject{{u"title"_s, u"X"_s}} << false << reportRow << u"title"_s
                                           << QJsonValue(u"X"_s);
        // Same user and same task as the refused rename above. Only the column differs, so the
        // pair shows that an assignee's rights depend on which field is changed.
        QTest::newRow("assignee finishes") << u"binh.tran"_s << QByteArray("PATCH") << reportRow
                                            << QJsonObject{{u"status"_s, u"done"_s}} << true << reportRow << u"status"_s
                                            << QJsonValue(u"done"_s);
        QTest::newRow("owner renames") << u"an.nguyen"_s << QByteArray("PATCH") << reportRow
                                        << QJsonObject{{u"title"_s, u"X"_s}} << true << reportRow << u"title"_s
                                        << QJsonValue(u"X"_s);
        // For a DELETE the test counts the rows left and does not look at the column or the value,
        // so the null value is just a filler.
        QTest::newRow("outsider deletes") << u"lan.vo"_s << QByteArray("DELETE") << reportRow << QJsonObject{} << false
                                          << reportRow << u"id"_s << QJsonValue();
        // A refused insert leaves no id to look up, so the check searches by the text that was
        // sent.
        QTest::newRow("outsider comments")
            << u"lan.vo"_s << QByteArray("POST") << u"/rest/v1/task_comments"_s
            << QJsonObject{{u"task_id"_s, report}, {u"content"_s, u"chen"_s}} << false
            << u"/rest/v1/task_comments?content=eq.chen"_s << u"content"_s << QJsonValue(u"chen"_s);
        // Bình may comment on this task, so the name in user_id is what is refused. The check
        // compares that column: no comment with this text may stand under Cường's id.
        QTest::newRow("member comments as another")
            << u"binh.tran"_s << QByteArray("POST") << u"/rest/v1/task_comments"_s
            << QJsonObject{{u"task_id"_s, report}, {u"user_id"_s, seed::kCuongId}, {u"content"_s, u"giả"_s}} << false
            << u"/rest/v1/task_comments?content=eq.gi%E1%BA%A3"_s << u"user_id"_s << QJsonValue(seed::kCuongId);
        QTest::newRow("outsider adds a subtask")
            << u"lan.vo"_s << QByteArray("POST") << u"/rest/v1/task_checklist"_s
            << QJsonObject{{u"task_id"_s, report}, {u"title"_s, u"lạ"_s}} << false
            << u"/rest/v1/task_checklist?title=eq.l%E1%BA%A1"_s << u"title"_s << QJsonValue(u"lạ"_s);
        // The workshop (Bình's, owned by Bình and An, worked on by Dung and Đức): its subtasks are managed by its
        // owners, worked on and claimed by its people.
        const QString workshop = u"/rest/v1/tasks?id=eq."_s + taskId(3);
        // This subtask has no assignee in the seed data, which the claim case below depends on.
        const QString unassigned = u"/rest/v1/task_checklist?id=eq."_s + subtaskId(3);
        // A subtask that already has an assignee, for the case where a colleague tries to take it
        // over.
        const QString ducs = u"/rest/v1/task_checklist?id=eq."_s + subtaskId(2);
        QTest::newRow("assignee renames a subtask") << u"dung.pham"_s << QByteArray("PATCH") << unassigned
                                                    << QJsonObject{{u"title"_s, u"X"_s}} << false << unassigned << u"title"_s
                                                    << QJsonValue(u"X"_s);
        QTest::newRow("assignee gives a subtask to someone") << u"dung.pham"_s << QByteArray("PATCH") << unassigned
                                                             << QJsonObject{{u"assignee_id"_s, kLanId}} << false << unassigned
                                                             << u"assignee_id"_s << QJsonValue(kLanId);
        QTest::newRow("assignee takes a colleague's subtask") << u"dung.pham"_s << QByteArray("PATCH") << ducs
                                                              << QJsonObject{{u"assignee_id"_s, seed::kDungId}} << false << ducs
                                                              << u"assignee_id"_s << QJsonValue(seed::kDungId);
        // The same user and subtask as the refused hand-over to Lan. An assignee may fill the
        // empty place with their own id but not with another's.
        QTest::newRow("assignee claims an unassigned subtask") << u"dung.pham"_s << QByteArray("PATCH") << unassigned
                                                               << QJsonObject{{u"assignee_id"_s, seed::kDungId}} << true << unassigned
                                                               << u"assignee_id"_s << QJsonValue(seed::kDungId);
        // The data has been reset since the claim above, so Dung finishes a subtask that is still
        // unassigned. Claiming it first is not required.
        QTest::newRow("assignee finishes a subtask") << u"dung.pham"_s << QByteArray("PATCH") << unassigned
                                                     << QJsonObject{{u"status"_s, u"done"_s}, {u"done"_s, true}} << true << unassigned
                                                     << u"status"_s << QJsonValue(u"done"_s);
        QTest::newRow("assignee deletes a subtask") << u"dung.pham"_s << QByteArray("DELETE") << unassigned << QJsonObject{} << false
                                                    << unassigned << u"id"_s << QJsonValue();
        QTest::newRow("co-owner renames a subtask") << u"an.nguyen"_s << QByteArray("PATCH") << unassigned
                                                    << QJsonObject{{u"title"_s, u"X"_s}} << true << unassigned << u"title"_s
                                                    << QJsonValue(u"X"_s);
        QTest::newRow("co-owner deletes a subtask") << u"an.nguyen"_s << QByteArray("DELETE") << unassigned << QJsonObject{} << true
                                                    << unassigned << u"id"_s << QJsonValue();
        // An may edit this task, yet may not move created_by to Lan, so the right to edit does not
        // reach the task's creator field.
        QTest::newRow("co-owner hands the task to an outsider") << u"an.nguyen"_s << QByteArray("PATCH") << workshop
                                                                << QJsonObject{{u"created_by"_s, kLanId}} << false << workshop
                                                                << u"created_by"_s << QJsonValue(kLanId);
        // An may change this task's fields, so the refusal here concerns the value and not the
        // caller.
        QTest::newRow("owner gives a status of no meaning") << u"an.nguyen"_s << QByteArray("PATCH") << reportRow
                                                            << QJsonObject{{u"status"_s, u"archived"_s}} << false << reportRow
                                                            << u"status"_s << QJsonValue(u"archived"_s);
        // Likes: the caller's own id comes and goes, nobody else's.
        const QString cuongsComment = u"/rest/v1/task_comments?id=eq."_s + commentId(3);
        QTest::newRow("member likes a comment") << u"binh.tran"_s << QByteArray("PATCH") << cuongsComment
                                                << QJsonObject{{u"likes"_s, QJsonArray{seed::kBinhId}}} << true << cuongsComment
                                                << u"likes"_s << QJsonValue(QJsonArray{seed::kBinhId});
        // The PATCH sends the whole array, not a single like, so the backend has to compare the
        // ids in it with the caller.
        QTest::newRow("member likes for a colleague") << u"binh.tran"_s << QByteArray("PATCH") << cuongsComment
                                                      << QJsonObject{{u"likes"_s, QJsonArray{seed::kAdminId}}} << false << cuongsComment
                                                      << u"likes"_s << QJsonValue(QJsonArray{seed::kAdminId});
        // The likes rule holds on insert too. The check looks for the text, so the whole comment
        // must be missing, not merely stored without the like.
        QTest::newRow("member comments liked by a colleague")
            << u"binh.tran"_s << QByteArray("POST") << u"/rest/v1/task_comments"_s
            << QJsonObject{{u"task_id"_s, report}, {u"content"_s, u"thích"_s}, {u"likes"_s, QJsonArray{seed::kAdminId}}} << false
            << u"/rest/v1/task_comments?content=eq.th%C3%ADch"_s << u"content"_s << QJsonValue(u"thích"_s);
        // Texts are bounded: a title a line, a description or comment some pages, an activity entry a note.
        QTest::newRow("owner gives a title of 300") << u"an.nguyen"_s << QByteArray("PATCH") << reportRow
                                                    << QJsonObject{{u"title"_s, QString(300, u't')}} << true << reportRow << u"title"_s
                                                    << QJsonValue(QString(300, u't'));
        // One letter more than the accepted title before it. Together the two rows fix the limit
        // at exactly 300.
        QTest::newRow("owner gives a longer title") << u"an.nguyen"_s << QByteArray("PATCH") << reportRow
                                                    << QJsonObject{{u"title"_s, QString(301, u't')}} << false << reportRow << u"title"_s
                                                    << QJsonValue(QString(301, u't'));
        QTest::newRow("owner gives a description over 20000")
            << u"an.nguyen"_s << QByteArray("PATCH") << reportRow << QJsonObject{{u"description"_s, QString(20001, u'd')}} << false
            << reportRow << u"description"_s << QJsonValue(QString(20001, u'd'));
        // The check reads the newest comment instead of filtering by text, which would put 20001
        // letters into the URL. Had the insert passed, its row would come first.
        QTest::newRow("member comments over 20000")
            << u"binh.tran"_s << QByteArray("POST") << u"/rest/v1/task_comments"_s
            << QJsonObject{{u"task_id"_s, report}, {u"content"_s, QString(20001, u'c')}} << false
            << u"/rest/v1/task_comments?order=created_at.desc&limit=1"_s << u"content"_s << QJsonValue(QString(20001, u'c'));
        // Uses the newest-row check as well. With the insert refused, an empty log and an older
        // entry with another detail both count as not written.
        QTest::newRow("member logs an activity over 4000")
            << u"binh.tran"_s << QByteArray("POST") << u"/rest/v1/task_activity_log"_s
            << QJsonObject{{u"task_id"_s, report}, {u"action"_s, u"task_edited"_s}, {u"detail"_s, QString(4001, u'a')}} << false
            << u"/rest/v1/task_activity_log?order=created_at.desc&limit=1"_s << u"detail"_s << QJsonValue(QString(4001, u'a'));
        // The mark names Lan's own id, so it is the direct insert that is refused and not the name
        // on it. Marks are made through mark_task_read, which is tried further down.
        QTest::newRow("a read mark written directly")
            << u"lan.vo"_s << QByteArray("POST") << u"/rest/v1/task_comment_reads"_s
            << QJsonObject{{u"task_id"_s, taskId(6)}, {u"user_id"_s, u"a0000000-0000-4000-8000-000000000008"_s}} << false
            << u"/rest/v1/task_comment_reads?task_id=eq."_s + taskId(6) << u"task_id"_s << QJsonValue(taskId(6));
    }
    // The status of the write is deliberately left unchecked: an update that matches no permitted
    // row can still answer with success. The verdict comes from the stored data alone.
    void writesFollowTheRules()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(bool, allowed);
        QFETCH(QString, check);
        QFETCH(QString, column);
        QFETCH(QJsonValue, written);
        // An empty body object stands for no body at all, which is how the DELETE cases are sent.
        m_backend.call(method, path, token(user), body.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(body));
        const QJsonArray rows = asService(check).toArray();
        if (method == "DELETE") {
            // The check path names one row by its id, so a refused delete leaves 1 and an allowed
            // one leaves 0.
            QCOMPARE(rows.size(), allowed ? 0 : 1);
            return;
        }
        // The emptiness test must come first, because first() needs a non-empty array. A refused
        // insert finds no row, so shows is false and equals allowed; an accepted status change
        // finds "done" and both are true.
        const bool shows = !rows.isEmpty() && rows.first().toObject().value(column) == written;
        QCOMPARE(shows, allowed);
    }

    // A subtask's creator manages it as the task's owners do; another assignee only works on it.
    void aSubtaskIsManagedByItsCreator()
    {
        // Both work on task 3, so the difference in what they may do to the new subtask comes from
        // who created it.
        const QString dung = token(u"dung.pham"_s), duc = token(u"duc.hoang"_s);
        QJsonValue made;
        // The Prefer header makes the backend answer with the new row. Its generated id is needed
        // to address the subtask in the steps that follow.
        QCOMPARE(m_backend.call("POST", u"/rest/v1/task_checklist"_s, dung,
                                QJsonObject{{u"task_id"_s, taskId(3)}, {u"title"_s, u"Của Dung"_s}, {u"created_by"_s, seed::kDungId}},
                                &made, {{"Prefer", "return=representation"}}),
                 201);
        const QString row = u"/rest/v1/task_checklist?id=eq."_s + made.toArray().at(0)[u"id"_s].toString();
        // Reads the row afresh on each call. If the row is gone the result is an empty string, so
        // comparing the title also proves that the subtask still exists.
        const auto title = [&] { return asService(row).toArray().at(0)[u"title"_s].toString(); };
        m_backend.call("PATCH", row, duc, QJsonObject{{u"title"_s, u"Của Đức"_s}});
        QCOMPARE(title(), u"Của Dung"_s);
        // Đức's delete must leave the row in place. The title check after it would get an empty
        // string if the subtask had been removed.
        m_backend.call("DELETE", row, duc);
        QCOMPARE(title(), u"Của Dung"_s);
        QCOMPARE(m_backend.call("PATCH", row, dung, QJsonObject{{u"title"_s, u"Đã sửa"_s}}), 204);
        QCOMPARE(title(), u"Đã sửa"_s);
        // The creator's delete comes last, since the earlier steps need the row.
        QCOMPARE(m_backend.call("DELETE", row, dung), 204);
        QVERIFY(asService(row).toArray().isEmpty());
        // Nobody adds a subtask in someone else's name, to manage it through them.
        QCOMPARE(m_backend.call("POST", u"/rest/v1/task_checklist"_s, dung,
                                QJsonObject{{u"task_id"_s, taskId(3)}, {u"title"_s, u"Mượn tên"_s}, {u"created_by"_s, kDucId}}),
                 403);
    }

    // Counts are read first, then a mark is tried by an outsider and made by a member, and then
    // the counts are read again for that member and for a colleague.
    void commentMetaAndReadMarksAreTheCallers()
    {
        QJsonValue meta;
        // The parameters are empty, so the token is what tells the procedure whose counts to
        // return.
        QCOMPARE(m_backend.call("POST", u"/rest/v1/rpc/get_task_comment_meta"_s, token(u"an.nguyen"_s), QJsonObject{}, &meta),
                 200);
        QHash<QString, int> unread;
        for (const QJsonValue &v : meta.toArray())
            unread.insert(v.toObject().value(u"task_id"_s).toString(), v.toObject().value(u"unread_count"_s).toInt());
        QCOMPARE(unread.value(taskId(2)), 3);
        QCOMPARE(unread.value(taskId(5)), 1);
        QCOMPARE(unread.value(taskId(1)), 0);
        // Uses contains() because value() gives 0 for an absent task too and could not tell a task
        // left out from one fully read.
        QVERIFY(!unread.contains(taskId(6))); // not An's

        // An outsider's mark is refused and changes nothing; the member's clears only their own count.
        QVERIFY(m_backend.call("POST", u"/rest/v1/rpc/mark_task_read"_s, token(u"lan.vo"_s),
                               QJsonObject{{u"p_task_id"_s, taskId(2)}})
                >= 400);
        // Any success status is accepted here; the effect of the mark is checked through the
        // counts below.
        const int marked = m_backend.call("POST", u"/rest/v1/rpc/mark_task_read"_s, token(u"an.nguyen"_s),
                                          QJsonObject{{u"p_task_id"_s, taskId(2)}});
        QVERIFY(marked >= 200 && marked < 300);
        QCOMPARE(m_backend.call("POST", u"/rest/v1/rpc/get_task_comment_meta"_s, token(u"an.nguyen"_s), QJsonObject{}, &meta),
                 200);
        for (const QJsonValue &v : meta.toArray())
            if (v.toObject().value(u"task_id"_s).toString() == taskId(2))
                QCOMPARE(v.toObject().value(u"unread_count"_s).toInt(), 0);
        // An's mark on the same task must not touch Cường's count, which therefore stays at 3
        // after An's has gone to 0.
        QCOMPARE(m_backend.call("POST", u"/rest/v1/rpc/get_task_comment_meta"_s, token(u"cuong.le"_s), QJsonObject{}, &meta),
                 200);
        for (const QJsonValue &v : meta.toArray())
            if (v.toObject().value(u"task_id"_s).toString() == taskId(2))
                QCOMPARE(v.toObject().value(u"unread_count"_s).toInt(), 3); // Bình ×2 and An
    }
};

} // namespace tst_task_tables

// The class is declared in this source file, so the moc output has to be included after it;
// without that the signal and slot tables would be missing at link time.
QTEST_MAIN(tst_task_tables::TestTaskTables)
#include "tst_task_tables.moc"
