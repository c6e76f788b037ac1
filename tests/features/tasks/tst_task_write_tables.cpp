// The local backend's task detail tables and task procedures, tried as members and as outsiders: who reads
// and writes attachments, the activity log and deadline acknowledgements; the result codes of the deadline
// procedures and what they store; the invitation procedure; conditional updates that return their rows.
#include "devbackend_process.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace tst_task_write_tables {

using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Calls a local backend over HTTP as owners, assignees and outsiders of seeded tasks, and checks
// both the answers and the rows left behind. The process starts once and its data is reset before
// each test and data row, so exact row counts can be expected. Direct table writes are judged by
// status and stored rows, while the task procedures are judged by the code field in their answer.
// Longer tests follow a sequence, such as acknowledging a deadline, requesting an extension and
// deciding it, where each step depends on the state the one before it left.
QString taskId(int n)
{
    return u"d2000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// userId(8) gives the id ending in 08, used below as a person who has no part in task 2.
QString userId(int n)
{
    return u"a0000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Asks a write to answer with the rows it touched. The tests take a new row's id from that answer,
// or count how many rows an update really changed.
const QList<QPair<QByteArray, QByteArray>> kReturnRows{{"Prefer", "return=representation"}};

} // namespace

// Each slot ending in _data supplies the rows for the test it is named after, and init() runs
// before each of those rows.
class TestTaskWriteTables : public QObject
{
    Q_OBJECT

private:
    // One process for the whole class; state carried from test to test is cleared by init() and
    // not by a restart.
    DevBackendProcess m_backend;

    QString token(const QString &user) { return m_backend.tokenOf(user); }
    // Reads the stored rows apart from the tested user's rights, so a refused write can be told
    // from a row that user merely cannot see. An answer that is no array comes back as an empty
    // one.
    QJsonArray asService(const QString &path) { return m_backend.getAsService(path).toArray(); }

    // Runs a procedure as the user and returns the code from its JSON answer. The HTTP status is
    // not looked at: an answer without a text code yields "(none)", which matches no expected code
    // and shows up plainly in the failure message.
    QString code(const QString &user, const QString &procedure, const QJsonObject &params)
    {
        QJsonValue answer;
        m_backend.call("POST", u"/rest/v1/rpc/"_s + procedure, token(user), params, &answer);
        return answer.toObject().value(u"code"_s).toString(u"(none)"_s);
    }

private Q_SLOTS:
    // If the backend does not start, the failed check keeps Qt Test from running the tests that
    // need it.
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // Restores the seed rows. Without it the counts of exactly 1 or 0 below would depend on which
    // cases ran earlier.
    void init() { QVERIFY(m_backend.resetData()); }

    // Each row is one insert for task 2 and whether it should be accepted.
    void detailRowsFollowTheRules_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("allowed");
        const QString report = taskId(2); // An owns it; Bình and Cường do it; Lan is an outsider
        // The body names no user, and the member's insert with it is accepted, so user_id may be
        // left out.
        const QJsonObject file{{u"task_id"_s, report}, {u"file_name"_s, u"a.pdf"_s}, {u"url"_s, u"https://x/a.pdf"_s}};
        // A copy of the accepted body with just user_id added, so a refusal of this one can only
        // be due to the name it carries.
        QJsonObject asOther = file;
        asOther.insert(u"user_id"_s, seed::kCuongId);
        const QJsonObject entry{{u"task_id"_s, report}, {u"action"_s, u"task_edited"_s}, {u"detail"_s, u"d"_s}};
        QTest::newRow("member attaches") << u"binh.tran"_s << QByteArray("POST") << u"/rest/v1/task_attachments"_s << file << true;
        QTest::newRow("member attaches as another")
            << u"binh.tran"_s << QByteArray("POST") << u"/rest/v1/task_attachments"_s << asOther << false;
        QTest::newRow("outsider attaches") << u"lan.vo"_s << QByteArray("POST") << u"/rest/v1/task_attachments"_s << file << false;
        QTest::newRow("member logs") << u"cuong.le"_s << QByteArray("POST") << u"/rest/v1/task_activity_log"_s << entry << true;
        QTest::newRow("outsider logs") << u"lan.vo"_s << QByteArray("POST") << u"/rest/v1/task_activity_log"_s << entry << false;
        // Bình writes under his own id and is still refused: acknowledgements are not inserted
        // directly but come from confirm_task_deadline, as the next test shows.
        QTest::newRow("member writes an acknowledgement")
            << u"binh.tran"_s << QByteArray("POST") << u"/rest/v1/task_deadline_acks"_s
            << QJsonObject{{u"task_id"_s, report}, {u"user_id"_s, seed::kBinhId}, {u"status"_s, u"confirmed"_s}} << false;
    }
    void detailRowsFollowTheRules()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(bool, allowed);
        // Here the status and the stored rows must agree: an accepted insert answers in the 200s
        // and leaves one row, a refused one does neither.
        const int status = m_backend.call(method, path, token(user), body);
        QCOMPARE(status >= 200 && status < 300, allowed);
        // Takes the path from its fourth field on. "/rest/v1/task_attachments" splits into an
        // empty field, "rest", "v1" and the table name, so the check reads the table just written
        // to.
        const QString table = path.section(u'/', 3);
        // The counts are exact because task 2 starts without rows in these three tables after a
        // reset.
        QCOMPARE(asService(u"/rest/v1/"_s + table + u"?task_id=eq."_s + taskId(2)).size(), allowed ? 1 : 0);
    }

    // First puts one row for the task into each detail table as Bình, then reads them as outsider
    // and owner, and finally tries the removals. The order matters, since the last removal takes
    // the attachment away.
    void detailRowsAreReadAndRemovedByMembersOnly()
    {
        const QString report = taskId(2);
        QJsonValue row;
        QVERIFY(m_backend.call("POST", u"/rest/v1/task_attachments"_s, token(u"binh.tran"_s),
                               QJsonObject{{u"task_id"_s, report}, {u"file_name"_s, u"a.pdf"_s}}, &row, kReturnRows)
                < 300);
        // The id addresses the attachment in the delete attempts below. An empty one would make
        // those filters match nothing, hence the check that follows.
        const QString id = row.toArray().at(0).toObject().value(u"id"_s).toString();
        QVERIFY(!id.isEmpty());
        QVERIFY(m_backend.call("POST", u"/rest/v1/task_activity_log"_s, token(u"binh.tran"_s),
                               QJsonObject{{u"task_id"_s, report}, {u"action"_s, u"task_edited"_s}})
                < 300);
        // The acknowledgement has to be made through the procedure, as a direct insert into its
        // table is refused even to a member.
        QVERIFY(m_backend.call("POST", u"/rest/v1/rpc/confirm_task_deadline"_s, token(u"binh.tran"_s),
                               QJsonObject{{u"p_task_id"_s, report}})
                < 300);
        for (const QString &table : {u"task_attachments"_s, u"task_activity_log"_s, u"task_deadline_acks"_s}) {
            QJsonValue seen;
            // The outsider's read succeeds with status 200 and no rows, so the emptiness must be
            // checked separately from the status.
            QCOMPARE(m_backend.call("GET", u"/rest/v1/"_s + table + u"?task_id=eq."_s + report, token(u"lan.vo"_s),
                                    QJsonValue::Undefined, &seen),
                     200);
            // The table name goes into the message because the loop runs this same check for three
            // tables.
            QVERIFY2(seen.toArray().isEmpty(), qPrintable(table));
            QCOMPARE(m_backend.call("GET", u"/rest/v1/"_s + table + u"?task_id=eq."_s + report, token(u"an.nguyen"_s),
                                    QJsonValue::Undefined, &seen),
                     200);
            // The owner sees the one row Bình made, which shows that the outsider's empty answer
            // was not due to an empty table.
            QCOMPARE(seen.toArray().size(), 1);
        }
        // The activity log is never changed, by its author either; an outsider cannot remove an attachment.
        m_backend.call("DELETE", u"/rest/v1/task_activity_log?task_id=eq."_s + report, token(u"binh.tran"_s));
        // The delete's status is ignored; the entry still being there is the proof.
        QCOMPARE(asService(u"/rest/v1/task_activity_log?task_id=eq."_s + report).size(), 1);
        // The outsider tries first, while the attachment exists, so the surviving row means
        // something.
        m_backend.call("DELETE", u"/rest/v1/task_attachments?id=eq."_s + id, token(u"lan.vo"_s));
        QCOMPARE(asService(u"/rest/v1/task_attachments?id=eq."_s + id).size(), 1);
        // Cường removes a file that Bình attached, so removal is open to a fellow member and not
        // just to the one who added it.
        m_backend.call("DELETE", u"/rest/v1/task_attachments?id=eq."_s + id, token(u"cuong.le"_s));
        QCOMPARE(asService(u"/rest/v1/task_attachments?id=eq."_s + id).size(), 0);
        // The activity row embeds its author through the named key.
        QJsonValue log;
        // The part after the exclamation mark names the foreign key through which the profile is
        // joined. The entry was posted without a user_id, so finding Bình's name also shows that
        // the backend recorded the caller as author.
        QCOMPARE(m_backend.call("GET",
                                u"/rest/v1/task_activity_log?select=*,profiles!task_activity_log_user_id_fkey(display_name)&task_id=eq."_s
                                    + report,
                                token(u"an.nguyen"_s), QJsonValue::Undefined, &log),
                 200);
        QCOMPARE(log.toArray().at(0).toObject().value(u"profiles"_s).toObject().value(u"display_name"_s).toString(),
                 u"Trần Thị Bình"_s);
    }

    // Each row is one call and the code it must answer with. Most use task 2; tasks 3, 4 and 5
    // stand for the cases with subtasks, a finished task and no deadline.
    void deadlineProceduresAnswerTheirCodes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QString>("expected");
        // Dates are taken relative to the time of the run, so "later" stays in the future and
        // "earlier" in the past whenever the tests are executed.
        const QString later = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate);
        const QString earlier = QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODate);
        auto task = [](int n) { return QJsonObject{{u"p_task_id"_s, taskId(n)}}; };
        // Takes the object by value, so adding a key never alters the original. An existing key is
        // replaced, which lets the cases below swap one field of the shared extension request.
        auto with = [](QJsonObject o, const QString &k, const QJsonValue &v) {
            o.insert(k, v);
            return o;
        };
        const QJsonObject extend = with(with(task(2), u"p_new_due"_s, later), u"p_reason"_s, u"Cần thêm số liệu"_s);
        QTest::newRow("outsider confirms") << u"lan.vo"_s << u"confirm_task_deadline"_s << task(2) << u"not_member"_s;
        // Being the owner is not enough: this procedure answers to assignees, and the code for
        // anyone else is not_member.
        QTest::newRow("owner confirms as assignee") << u"an.nguyen"_s << u"confirm_task_deadline"_s << task(2) << u"not_member"_s;
        QTest::newRow("done task") << u"hoa.huynh"_s << u"confirm_task_deadline"_s << task(4) << u"task_done"_s;
        QTest::newRow("no due") << u"binh.tran"_s << u"confirm_task_deadline"_s << task(5) << u"no_due"_s;
        QTest::newRow("subtasks") << u"dung.pham"_s << u"confirm_task_deadline"_s << task(3) << u"has_subtasks"_s;
        QTest::newRow("commitment") << u"binh.tran"_s << u"confirm_task_deadline"_s << task(2) << u"ok"_s;
        // The same user and task as the row above. The added p_report_done flag alone turns the
        // answer from ok into await_confirm.
        QTest::newRow("done report") << u"binh.tran"_s << u"confirm_task_deadline"_s
                                     << with(task(2), u"p_report_done"_s, true) << u"await_confirm"_s;
        // The reason is two spaces, so a blank text counts as no reason at all.
        QTest::newRow("no reason") << u"binh.tran"_s << u"request_task_extension"_s
                                   << with(extend, u"p_reason"_s, u"  "_s) << u"reason_required"_s;
        // A valid request except for its date, thirty days before now.
        QTest::newRow("earlier due") << u"binh.tran"_s << u"request_task_extension"_s
                                     << with(extend, u"p_new_due"_s, earlier) << u"bad_due"_s;
        QTest::newRow("extension") << u"binh.tran"_s << u"request_task_extension"_s << extend << u"ok"_s;
        QTest::newRow("outsider asks") << u"lan.vo"_s << u"request_task_extension"_s << extend << u"not_member"_s;
        QTest::newRow("nothing to decide") << u"an.nguyen"_s << u"decide_task_extension"_s
                                           << with(task(2), u"p_approve"_s, true) << u"no_pending"_s;
        // Nothing is pending here either, yet Bình gets not_member where An gets no_pending. The
        // caller's right to decide is therefore reported ahead of the missing request.
        QTest::newRow("assignee decides") << u"binh.tran"_s << u"decide_task_extension"_s
                                          << with(task(2), u"p_approve"_s, true) << u"not_member"_s;
        QTest::newRow("nothing to cancel") << u"binh.tran"_s << u"cancel_task_extension"_s << task(2) << u"no_pending"_s;
        QTest::newRow("reminder") << u"an.nguyen"_s << u"remind_task_member"_s
                                  << with(task(2), u"p_member_id"_s, seed::kBinhId) << u"ok"_s;
        // An may send reminders for this task, so not_member refers here to the person being
        // reminded. In the next row it refers to the caller.
        QTest::newRow("reminder of an outsider") << u"an.nguyen"_s << u"remind_task_member"_s
                                                 << with(task(2), u"p_member_id"_s, userId(8)) << u"not_member"_s;
        QTest::newRow("reminder by an assignee") << u"binh.tran"_s << u"remind_task_member"_s
                                                 << with(task(2), u"p_member_id"_s, seed::kCuongId) << u"not_member"_s;
    }
    void deadlineProceduresAnswerTheirCodes()
    {
        QFETCH(QString, user);
        QFETCH(QString, procedure);
        QFETCH(QJsonObject, params);
        QFETCH(QString, expected);
        QCOMPARE(code(user, procedure, params), expected);
    }

    // Follows one request from start to end: acknowledge the old deadline, ask for a later one,
    // replace the request, fail to cancel it as a colleague, approve it, and find nothing left to
    // decide.
    void extensionRequestWaitsUntilDecidedAndAcknowledgementsKeepTheirDue()
    {
        const QString report = taskId(2);
        const QString row = u"/rest/v1/tasks?id=eq."_s + report;
        // Kept before any call, because approval overwrites the task's date and the
        // acknowledgement is later compared with this one.
        const QString oldDue = asService(row).at(0).toObject().value(u"due_date"_s).toString();
        // Must come before the extension, so that the acknowledgement records the old deadline.
        QCOMPARE(code(u"binh.tran"_s, u"confirm_task_deadline"_s, {{u"p_task_id"_s, report}}), u"ok"_s);
        const QString later = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate);
        const QJsonObject extend{{u"p_task_id"_s, report}, {u"p_new_due"_s, later}, {u"p_reason"_s, u"Chờ số liệu"_s}};
        QCOMPARE(code(u"binh.tran"_s, u"request_task_extension"_s, extend), u"ok"_s);
        // A task holds one waiting request at a time, so a second assignee is turned away while
        // Bình's waits.
        QCOMPARE(code(u"cuong.le"_s, u"request_task_extension"_s, extend), u"already_pending"_s);
        // The requester changes his own waiting request: it is replaced.
        const QString later2 = QDateTime::currentDateTimeUtc().addDays(40).toString(Qt::ISODate);
        QCOMPARE(code(u"binh.tran"_s, u"request_task_extension"_s,
                      {{u"p_task_id"_s, report}, {u"p_new_due"_s, later2}, {u"p_reason"_s, u"Đổi ngày"_s}}),
                 u"ok"_s);
        // The stored request carries the second reason, which shows that the new request took the
        // place of the first.
        const QJsonObject pending = asService(row).at(0).toObject().value(u"pending_action"_s).toObject();
        QCOMPARE(pending.value(u"reason"_s).toString(), u"Đổi ngày"_s);
        QCOMPARE(pending.value(u"type"_s).toString(), u"extend"_s);
        QCOMPARE(pending.value(u"requested_by"_s).toString(), seed::kBinhId);
        // The request does exist, but it is not Cường's, and he is told that there is none to
        // cancel.
        QCOMPARE(code(u"cuong.le"_s, u"cancel_task_extension"_s, {{u"p_task_id"_s, report}}), u"no_pending"_s);
        QCOMPARE(code(u"an.nguyen"_s, u"decide_task_extension"_s, {{u"p_task_id"_s, report}, {u"p_approve"_s, true}}), u"ok"_s);
        const QJsonObject after = asService(row).at(0).toObject();
        // Approval does two things at once: it clears the request and moves the deadline.
        QVERIFY(after.value(u"pending_action"_s).isNull());
        QVERIFY(after.value(u"due_date"_s).toString() != oldDue);
        QCOMPARE(code(u"an.nguyen"_s, u"decide_task_extension"_s, {{u"p_task_id"_s, report}, {u"p_approve"_s, true}}),
                 u"no_pending"_s);
        const QJsonArray acks = asService(u"/rest/v1/task_deadline_acks?task_id=eq."_s + report);
        // Still one row after a request, its replacement and an approval, so none of these steps
        // adds an acknowledgement.
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks.at(0).toObject().value(u"status"_s).toString(), u"confirmed"_s);
        QCOMPARE(acks.at(0).toObject().value(u"user_id"_s).toString(), seed::kBinhId);
        // The acknowledgement keeps the date Bình agreed to and does not follow the task to its
        // new deadline.
        QCOMPARE(acks.at(0).toObject().value(u"due_date"_s).toString(), oldDue);
    }

    // Both ends are varied: who sends the invitation and who receives it. The answer is not_member
    // whichever of the two does not fit.
    void invitationGoesFromAnOwnerToAnAssignee_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner to assignee") << u"an.nguyen"_s << seed::kBinhId << u"ok"_s;
        QTest::newRow("outsider") << u"lan.vo"_s << seed::kBinhId << u"not_member"_s;
        QTest::newRow("assignee to assignee") << u"cuong.le"_s << seed::kBinhId << u"not_member"_s;
        QTest::newRow("owner to an outsider") << u"an.nguyen"_s << userId(8) << u"not_member"_s;
    }
    // Checks the code and then the effect: an accepted invitation leaves one message card for the
    // task, a refused one leaves none.
    void invitationGoesFromAnOwnerToAnAssignee()
    {
        QFETCH(QString, user);
        QFETCH(QString, member);
        QFETCH(QString, expected);
        QCOMPARE(code(user, u"send_task_invite"_s, {{u"p_task_id"_s, taskId(2)}, {u"p_member_id"_s, member}}), expected);
        QJsonArray cards;
        // Reads messages from all conversations and picks the cards by their metadata, so a card
        // would be found wherever it was posted.
        for (const QJsonValue &m : asService(u"/rest/v1/messages?select=sender_id,metadata"_s)) {
            const QJsonObject meta = m.toObject().value(u"metadata"_s).toObject();
            if (meta.value(u"kind"_s) == u"task_invite"_s && meta.value(u"task_id"_s) == taskId(2))
                cards.append(m);
        }
        QCOMPARE(cards.size(), expected == u"ok" ? 1 : 0);
        if (!cards.isEmpty()) {
            // The accepted case is sent by An, whose id this is, so the card goes out in the
            // inviting owner's name.
            QCOMPARE(cards.at(0).toObject().value(u"sender_id"_s).toString(), seed::kAdminId);
            const QJsonObject meta = cards.at(0).toObject().value(u"metadata"_s).toObject();
            QCOMPARE(meta.value(u"assignee_id"_s).toString(), member);
            // The card carries what its due chip and deadline bar need, and the code and description.
            const QJsonObject task = asService(u"/rest/v1/tasks?id=eq."_s + taskId(2)).at(0).toObject();
            // Both dates are parsed and compared as moments, since the same instant can be written
            // in different ways in the two places.
            const auto instant = [](const QJsonValue &v) { return QDateTime::fromString(v.toString(), Qt::ISODateWithMs); };
            // Needed before the comparison: two texts that failed to parse would give two invalid
            // dates, which compare as equal.
            QVERIFY(instant(task.value(u"due_date"_s)).isValid());
            QCOMPARE(instant(meta.value(u"due_date"_s)), instant(task.value(u"due_date"_s)));
            QCOMPARE(meta.value(u"code"_s).toString(), u"NV-002"_s);
            QCOMPARE(meta.value(u"desc_preview"_s).toString(), u"Tổng hợp số liệu doanh thu quý I.\n\nGửi bản nháp trước thứ Sáu."_s);
        }
    }

    // The condition sits in the URL filter, so the test and the write are one request and no other
    // change can slip in between. The number of rows returned tells whether the condition still
    // held.
    void conditionalUpdatesReturnOnlyTheRowsTheyChanged()
    {
        // A subtask without an assignee is claimed once: the second claim changes nothing.
        const QString claim = u"/rest/v1/task_checklist?id=eq.d3000000-0000-4000-8000-000000000003&assignee_id=is.null&select=id"_s;
        QJsonValue rows;
        QCOMPARE(m_backend.call("PATCH", claim, token(u"dung.pham"_s), QJsonObject{{u"assignee_id"_s, seed::kDungId}}, &rows,
                                kReturnRows),
                 200);
        QCOMPARE(rows.toArray().size(), 1);
        // An owns this task and may assign its subtasks, so the empty result comes from the
        // filter: after Dung's claim, assignee_id is no longer null.
        QCOMPARE(m_backend.call("PATCH", claim, token(u"an.nguyen"_s), QJsonObject{{u"assignee_id"_s, seed::kAdminId}}, &rows,
                                kReturnRows),
                 200);
        // The status is 200 both times, so a caller must look at the rows to learn that the claim
        // failed.
        QCOMPARE(rows.toArray().size(), 0);
        // An update that holds while the assignee list is as read.
        const QString base = u"/rest/v1/tasks?id=eq."_s + taskId(2) + u"&select=id&assigned_to_ids=eq."_s;
        const QJsonObject patch{{u"assigned_to_ids"_s, QJsonArray{seed::kBinhId, seed::kCuongId, seed::kDungId}}};
        // The eq filter compares the whole array. Naming just Bình does not match a list that also
        // holds Cường, so nothing is changed. The braces are encoded for the URL.
        QCOMPARE(m_backend.call("PATCH", base + DevBackendProcess::encoded(u"{"_s + seed::kBinhId + u"}"_s),
                                token(u"an.nguyen"_s), patch, &rows, kReturnRows),
                 200);
        QCOMPARE(rows.toArray().size(), 0);
        // Now the filter gives the list as it is stored, and the update goes through. This case
        // must come second, because it changes the list that both filters are compared with.
        QCOMPARE(m_backend.call("PATCH", base + DevBackendProcess::encoded(u"{"_s + seed::kBinhId + u","_s + seed::kCuongId + u"}"_s),
                                token(u"an.nguyen"_s), patch, &rows, kReturnRows),
                 200);
        QCOMPARE(rows.toArray().size(), 1);
    }
};

} // namespace tst_task_write_tables

// Supplies main() for this test program, separate from the other one, so each starts and resets
// its own backend.
QTEST_MAIN(tst_task_write_tables::TestTaskWriteTables)
#include "tst_task_write_tables.moc"
