// A task's comment thread against the local backend: the first load, the live events merged by id, the
// reload after a dropped channel, the optimistic edit, like and delete with their undo, the edit history,
// the composer's send, and the tables' rules tried by an outsider.
#include "task_actions_fixture.h"
#include "test_env.h"
#include "features/tasks/comments/comment_composer_state.h"
#include "features/tasks/comments/comment_state_providers.h"
#include "features/tasks/comments/task_comments_notifier.h"
#include "services/media/pasted_image.h"
#include "utils/async.h"

#include <QCoro/QCoroTimer>
#include "supabase/realtime/realtime_client.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_task_comments_live {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Pads n to two digits so the last group keeps twelve characters: 2 gives "…000000000002" and 90
// gives "…000000000090". An n of 100 or more would make the group one character too long for a
// UUID.
QString commentId(int n)
{
    return u"d4000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// An upload that finishes on a later turn; a free coroutine, so that it outlives the composer that started it.
QCoro::Task<Result<FileMetadata>> laterUpload(PendingCommentFile file, QString name, bool fail)
{
    // The parameters are taken by value, so they live in the coroutine's own frame and can still
    // be read after this suspension.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (fail)
        co_return Error::other(u"mạng"_s);
    // The metadata keeps the picked file's own name; the upload name appears only in the URL.
    co_return FileMetadata(file.name, file.size, file.mime, u"https://files.test/"_s + name);
}

// Keeps the thread's order, so comparing with a literal list checks the order as well as the
// members.
QStringList ids(const TaskCommentsNotifier &n)
{
    QStringList out;
    for (const TaskComment &c : n.items())
        out << c.id();
    return out;
}

} // namespace

// Runs the notifier, the composer and the table rules against one local backend shared by the
// whole class. Tests that need a thread call m.open() first and then open(), which returns only
// when the list is loaded and its channel joined; after that, a write made from outside reaches
// the list as a live event. Expected counts start from the four seeded comments of task 2.
class TestTaskCommentsLive : public QObject
{
    Q_OBJECT

private:
    TaskActionsFixture m;
    // Owns the client that goOffline() installs as a raw pointer. It borrows the fixture's store
    // and http, so it is declared after m and destroyed before it.
    std::unique_ptr<supabase::SupabaseClient> m_dead;

    // A loaded list is not enough for the live tests: a row written before the channel has joined
    // would not arrive as an event.
    bool joined(const QString &task) const
    {
        for (supabase::RealtimeChannel *ch : m.fx.client->getChannels())
            if (ch->name() == u"task_comments:"_s + task && ch->state() == supabase::RealtimeChannel::State::Joined)
                return true;
        return false;
    }
    // Counts reads of a whole thread, recognised by the task_id filter. Reads of a single comment
    // filter on id and are not counted, so a live event does not disturb the number.
    int loads(const QString &task) const
    {
        return m.fx.http->count(u"GET /rest/v1/task_comments"_s, u"task_id=eq."_s + task);
    }
    // The thread of a task, loaded and live.
    std::shared_ptr<TaskCommentsNotifier> open(const QString &task, ProviderSubscription &sub)
    {
        auto [thread, s] = m.fx.container->watch(taskCommentsProvider(task));
        // The subscription goes to the caller, whose local variable keeps the provider watched
        // until the test ends.
        sub = std::move(s);
        // A timeout is reported as null because QVERIFY can only be used in a function returning
        // void; callers check the pointer themselves.
        if (!m.fx.settleUntil([&] { return thread->state() == TaskCommentsNotifier::Loaded && joined(task); }))
            return nullptr;
        return thread;
    }
    // Makes the process-wide client one whose server is gone, for failures.
    void goOffline()
    {
        // Only the process-wide client is swapped. The fixture's client and its joined channels
        // stay as they are, so a test can make one write fail without losing the live thread. The
        // http object is shared, so requests made offline pass through the same recorder.
        m_dead = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{QUrl(u"http://127.0.0.1:9"_s), m.backend.anonKey(), m.fx.store.get(), m.fx.http, false});
        supabase::setSupabaseClient(m_dead.get());
    }
    // Has to follow each goOffline() once the failure has been seen; later writes through the
    // process-wide client would fail too.
    void goOnline() { supabase::setSupabaseClient(m.fx.client.get()); }
    // Asks the table, not the notifier, so a test can tell an optimistic change from a written
    // one. A row that does not exist gives an empty object.
    QJsonObject storedComment(const QString &id) const
    {
        return m.stored(u"/rest/v1/task_comments?id=eq."_s + id).at(0).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        // If the backend does not start, QtTest skips the test functions, since initTestCase() has
        // failed.
        QVERIFY(m.backend.start());
    }
    // Runs before each test function and each data row, so edits, likes and deletes made by one
    // never change the seeded counts of the next.
    void init() { QVERIFY(m.backend.resetData()); }
    // QtTest calls this after a failed test as well, so an early return from QVERIFY still tears
    // the fixture down.
    void cleanup()
    {
        m.fx.tearDown();
        m_dead.reset();
    }

    void theThreadLoadsAndFollowsTheTable()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        // The four seeded comments of task 2, in list order. Comment 6 is not among them, which
        // the unlisted UPDATE below relies on.
        QCOMPARE(ids(*thread), (QStringList{commentId(2), commentId(3), commentId(4), commentId(5)}));
        QVERIFY(!thread->items().first().profiles().displayName().isEmpty());
        // "Người dùng" just means "user"; the author must carry a real name, so the profile has to
        // be read along with the comment.
        QVERIFY(thread->items().first().profiles().displayName() != u"Người dùng"_s);

        // Another member's comment arrives through its INSERT.
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_comments"_s,
                               QJsonObject{{u"id"_s, commentId(90)}, {u"task_id"_s, taskId(2)}, {u"user_id"_s, seed::kBinhId},
                                           {u"content"_s, u"Mới"_s}}) < 300);
        // The write's answer says only that the row is stored. The event comes later, so the test
        // waits for the list to go from 4 to 5.
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 5; }));
        QCOMPARE(ids(*thread).last(), commentId(90));

        // A replayed INSERT adds nothing; an UPDATE of a comment not listed adds nothing.
        QVERIFY(awaitTask(finished(thread->onInsert(commentId(90)))));
        QVERIFY(awaitTask(finished(thread->onUpdate(commentId(6)))));
        QCOMPARE(thread->rowCount(), 5);

        // An update and a delete follow.
        QVERIFY(m.serviceWrite("PATCH", u"/rest/v1/task_comments?id=eq."_s + commentId(90), QJsonObject{{u"content"_s, u"Đã sửa"_s}}) < 300);
        // The comment is known to be listed at this point (five rows, the last one 90), so find()
        // can be dereferenced without a null check.
        QVERIFY(m.fx.settleUntil([&] { return thread->find(commentId(90))->content() == u"Đã sửa"_s; }));
        QVERIFY(m.serviceWrite("DELETE", u"/rest/v1/task_comments?id=eq."_s + commentId(90)) < 300);
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 4; }));
    }

    void aFailedFirstLoadIsTriedAgainWhenTheChannelJoins()
    {
        QVERIFY(m.open());
        // Must come before watch(): the first load starts there and has to meet the dead server.
        goOffline();
        auto [thread, sub] = m.fx.container->watch(taskCommentsProvider(taskId(2)));
        QVERIFY(m.fx.settleUntil([&] { return thread->state() == TaskCommentsNotifier::Failed; }));
        // The working client is back before the status is reported, since the retry is started by
        // that report and would otherwise fail again.
        goOnline();
        // Reports the join by hand, so the retry does not depend on when the real channel gets
        // there.
        thread->onStatus(supabase::ChannelStatus::Subscribed);
        QVERIFY(m.fx.settleUntil([&] { return thread->state() == TaskCommentsNotifier::Loaded; }));
        QCOMPARE(thread->rowCount(), 4);
    }

    void anUnreadableRowIsSkipped()
    {
        // Row b has no user_id and is dropped; a and c have the three fields and stay. One bad row
        // must not cost the rest of the list, so the result is 2 rows ending in c.
        const QByteArray body = R"([{"id":"a","task_id":"t","user_id":"u"},{"id":"b","task_id":"t"},{"id":"c","task_id":"t","user_id":"u"}])";
        const QList<TaskComment> rows = TaskCommentsNotifier::readRows(body);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last().id(), u"c"_s);
    }

    void myOwnCommentAppearsOnceThroughItsInsert()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        // Written through the task actions, not the notifier, so the list can learn of it only
        // from the table's INSERT event.
        KV_VERIFY_DONE(m.actions().addComment(taskId(2), seed::kAdminId, u"Của tôi"_s, std::nullopt, std::nullopt));
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 5; }));
        // Reaching 5 once is not proof: a second copy could still arrive. The pause gives it time
        // to show before the count is taken again.
        QTest::qWait(300);
        QCOMPARE(thread->rowCount(), 5);
        QCOMPARE(thread->items().last().content(), u"Của tôi"_s);
    }

    void aRejoinReloadsOnceWithoutDuplicates()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        // Taken after the first load, so the reload is measured as a difference and not as an
        // absolute count.
        const int before = loads(taskId(2));
        QVERIFY(m.backend.request("POST", u"/__test/realtime/drop"_s) < 300);
        // Missed while the channel is down.
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_comments"_s,
                               QJsonObject{{u"id"_s, commentId(91)}, {u"task_id"_s, taskId(2)}, {u"user_id"_s, seed::kBinhId},
                                           {u"content"_s, u"Lúc mất mạng"_s}}) < 300);
        // Asks for exactly one more load. The row written during the outage has no event to bring
        // it, so only this reload can.
        QVERIFY(m.fx.advanceUntil([&] { return loads(taskId(2)) == before + 1 && joined(taskId(2)); }, 60000));
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 5; }));
        // Leaves time for a second reload or a late event; either would change the load count or
        // the rows checked next.
        QTest::qWait(300);
        QCOMPARE(loads(taskId(2)), before + 1);
        QCOMPARE(ids(*thread).count(commentId(91)), 1);
        QCOMPARE(thread->rowCount(), 5);
    }

    // The thread read again after a drop answers with what it was when the read began: what the list
    // took in meanwhile (an edit of ours, a comment added, one removed) is newer and stays.
    void aReloadOvertakenByLiveChangesKeepsThem()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 4; }));
        // Matches the read of the whole thread by its task_id filter, so reads of single comments
        // go through while this one is held.
        const auto readsThread = [](const supabase::HttpRequest &r) {
            return r.method == "GET" && r.url.query(QUrl::FullyDecoded).contains(u"task_id=eq."_s + taskId(2));
        };
        bool held = false;
        // The assignment at the end of the condition is deliberate: the first match sets held and
        // returns true, and from then on !held is false. Exactly one answer is kept back.
        m.fx.http->holdAnswerIf = [&](const supabase::HttpRequest &r) { return !held && readsThread(r) && (held = true); };
        QVERIFY(m.backend.request("POST", u"/__test/realtime/drop"_s) < 300);
        // Both are needed: the reload must already have its old answer, and the channel must be up
        // again for the insert and delete below to arrive live.
        QVERIFY(m.fx.advanceUntil([&] { return held && joined(taskId(2)); }, 60000));

        // Three changes are made while the old answer waits: comment 4 edited, 92 added, 3
        // removed. Each is seen in the list before the next step, so the answer is stale in three
        // ways when it is released.
        KV_VERIFY_DONE(thread->editComment(commentId(4), u"Sửa lúc đang tải lại"_s));
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_comments"_s,
                               QJsonObject{{u"id"_s, commentId(92)}, {u"task_id"_s, taskId(2)}, {u"user_id"_s, seed::kBinhId},
                                           {u"content"_s, u"Mới thêm"_s}}) < 300);
        QVERIFY(m.fx.settleUntil([&] { return thread->find(commentId(92)) != nullptr; }));
        QVERIFY(m.serviceWrite("DELETE", u"/rest/v1/task_comments?id=eq."_s + commentId(3)) < 300);
        QVERIFY(m.fx.settleUntil([&] { return thread->find(commentId(3)) == nullptr; }));

        // The released answer still holds comment 3 and the old text of 4, and lacks 92. Taking it
        // over as it is would undo all three changes.
        m.fx.http->release();
        QVERIFY(m.fx.settleUntil([&] { return m.fx.http->inFlight() == 0; }));
        QCOMPARE(thread->find(commentId(4))->content(), u"Sửa lúc đang tải lại"_s);
        QVERIFY(thread->find(commentId(92)));
        QVERIFY(!thread->find(commentId(3)));
        // 4 + 1 - 1 = 4. The stale answer has four rows too, so the count alone would prove
        // nothing; the three lookups above do.
        QCOMPARE(thread->rowCount(), 4);
    }

    void editsAreOptimisticAndUndoneOnFailure()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        // An's own comment: the edit shows at once and is written, with its old text kept in the history.
        KV_VERIFY_DONE(thread->editComment(commentId(4), u"Chiều mai mình xem"_s));
        QCOMPARE(thread->find(commentId(4))->content(), u"Chiều mai mình xem"_s);
        QVERIFY(thread->find(commentId(4))->edited());
        QCOMPARE(storedComment(commentId(4)).value(u"content"_s).toString(), u"Chiều mai mình xem"_s);
        auto [history, hs] = m.fx.container->watch(commentEditHistoryProvider(commentId(4)));
        QVERIFY(m.fx.settleUntil([&] { return history->state() == CommentEditHistory::Loaded; }));
        // The seeded comment had no earlier edits, so one edit leaves one entry, holding the text
        // from before it.
        QCOMPARE(history->list().size(), 1);
        QCOMPARE(history->list().first().oldContent, u"Mình xem chiều nay."_s);

        // Offline: the old text comes back and the caller gets the error.
        goOffline();
        // awaitTask gives an empty result if the task does not finish in time, so the check below
        // asks first that it ended and then that it ended in an error.
        const auto failed = awaitTask(thread->editComment(commentId(4), u"Không lưu"_s));
        goOnline();
        QVERIFY(failed && !failed->ok());
        // The undo returns to the last saved text, not to the seeded one.
        QCOMPARE(thread->find(commentId(4))->content(), u"Chiều mai mình xem"_s);

        // Somebody else's comment cannot be edited: refused, and undone.
        const auto refused = awaitTask(thread->editComment(commentId(2), u"Không phải của tôi"_s));
        QVERIFY(refused && !refused->ok());
        QCOMPARE(thread->find(commentId(2))->content(), u"Đã gửi bản nháp đầu tiên."_s);
    }

    void anEditBeforeTheListArrivesOnlyWrites()
    {
        QVERIFY(m.open());
        auto [thread, sub] = m.fx.container->watch(taskCommentsProvider(taskId(2)));
        // No event loop has run since watch(), so the first load cannot have been answered yet.
        QCOMPARE(thread->state(), int(TaskCommentsNotifier::Loading));
        // The task starts running at the call, before it is awaited. The list is still empty, and
        // the edit must not put a row in it.
        auto edit = thread->editComment(commentId(4), u"Sớm"_s);
        QCOMPARE(thread->rowCount(), 0);
        KV_VERIFY_DONE(std::move(edit));
        QCOMPARE(storedComment(commentId(4)).value(u"content"_s).toString(), u"Sớm"_s);
    }

    void likesToggleAndKeepConcurrentLikes()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        const QString c = commentId(3);
        // Twice: back where it started.
        KV_VERIFY_DONE(thread->toggleLike(c, seed::kAdminId));
        QCOMPARE(thread->find(c)->likes(), QStringList{seed::kAdminId});
        KV_VERIFY_DONE(thread->toggleLike(c, seed::kAdminId));
        QVERIFY(thread->find(c)->likes().isEmpty());
        // The table is checked too: a toggle that cleared only the list would pass the line above.
        QVERIFY(m.fx.settleUntil([&] { return storedComment(c).value(u"likes"_s).toArray().isEmpty(); }));

        // An unknown comment writes nothing.
        const int patches = m.sent(u"PATCH /rest/v1/task_comments"_s);
        KV_VERIFY_DONE(thread->toggleLike(u"nope"_s, seed::kAdminId));
        QCOMPARE(m.sent(u"PATCH /rest/v1/task_comments"_s), patches);

        // Bình liked meanwhile (not seen here yet): An's like keeps both ids.
        const QString binh = m.backend.signIn(u"binh.tran"_s, seed::kPassword);
        QVERIFY(m.backend.call("PATCH", u"/rest/v1/task_comments?id=eq."_s + c, binh,
                               QJsonObject{{u"likes"_s, QJsonArray{seed::kBinhId}}}) < 300);
        // The table holds [Bình] while the list may still show no likes. The new value has to be
        // built on the table's: [Bình] becomes [Bình, An]. Built on the list, it would be [An] and
        // Bình's like would be lost.
        KV_VERIFY_DONE(thread->toggleLike(c, seed::kAdminId));
        QCOMPARE(storedComment(c).value(u"likes"_s).toArray(), (QJsonArray{seed::kBinhId, seed::kAdminId}));
        QVERIFY(m.fx.settleUntil([&] { return thread->find(c)->likes() == QStringList({seed::kBinhId, seed::kAdminId}); }));

        // An id listed twice goes with one toggle.
        QVERIFY(m.serviceWrite("PATCH", u"/rest/v1/task_comments?id=eq."_s + c,
                               QJsonObject{{u"likes"_s, QJsonArray{seed::kAdminId, seed::kAdminId}}}) < 300);
        // The size alone is not enough, as the list already had two likes, [Bình, An]. Checking
        // that the first is An's tells the new [An, An] from the old value.
        QVERIFY(m.fx.settleUntil([&] { return thread->find(c)->likes().size() == 2 && thread->find(c)->likes().first() == seed::kAdminId; }));
        KV_VERIFY_DONE(thread->toggleLike(c, seed::kAdminId));
        // One toggle removes each copy of the id: [An, An] becomes [], not [An].
        QVERIFY(thread->find(c)->likes().isEmpty());

        // Offline: the likes come back.
        goOffline();
        const auto failed = awaitTask(thread->toggleLike(c, seed::kAdminId));
        goOnline();
        QVERIFY(failed && !failed->ok());
        QVERIFY(thread->find(c)->likes().isEmpty());
    }

    // A read of the row that answers late (after our like was written and its own event was read) changes
    // nothing: the thread keeps the likes the table holds, whatever order the answers come in.
    void aLateReadDoesNotUndoALike()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        const QString c = commentId(3);
        // Matches reads of this one comment. A thread read also contains "id=eq." inside
        // "task_id=eq.", but a task's id follows it there, so it does not match.
        const auto readsRow = [c](const supabase::HttpRequest &r) {
            return r.method == "GET" && r.url.query(QUrl::FullyDecoded).contains(u"id=eq."_s + c);
        };
        bool held = false;
        m.fx.http->holdAnswerIf = [&](const supabase::HttpRequest &r) { return !held && readsRow(r) && (held = true); };
        // The lists sent and queries run in parallel: entry i of both describes the same request.
        // Each comparison adds 0 or 1.
        const auto rowReads = [&] {
            int n = 0;
            for (qsizetype i = 0; i < m.fx.http->sent.size(); ++i)
                n += m.fx.http->sent.at(i) == u"GET /rest/v1/task_comments"_s && m.fx.http->queries.at(i).contains(u"id=eq."_s + c);
            return n;
        };

        // Bình likes: the read that follows its event is answered (with Bình alone) only at the end.
        const QString binh = m.backend.signIn(u"binh.tran"_s, seed::kPassword);
        QVERIFY(m.backend.call("PATCH", u"/rest/v1/task_comments?id=eq."_s + c, binh,
                               QJsonObject{{u"likes"_s, QJsonArray{seed::kBinhId}}}) < 300);
        // The held answer was read after Bình's like and before An's, so it says [Bình] however
        // late it is delivered.
        QVERIFY(m.fx.settleUntil([&] { return held; }));
        KV_VERIFY_DONE(thread->toggleLike(c, seed::kAdminId));
        const QStringList both{seed::kBinhId, seed::kAdminId};
        QCOMPARE(storedComment(c).value(u"likes"_s).toArray(), QJsonArray::fromStringList(both));
        QCOMPARE(thread->find(c)->likes(), both);
        // Our write's event was read as well: the late answer is all that is left.
        QVERIFY(m.fx.settleUntil([&] { return rowReads() >= 3 && m.fx.http->inFlight() == 1; }));
        m.fx.http->release();
        QVERIFY(m.fx.settleUntil([&] { return m.fx.http->inFlight() == 0; }));
        // Applied blindly, the late [Bình] would drop An's like from the list although the table
        // has both.
        QCOMPARE(thread->find(c)->likes(), both);
    }

    void aFailedDeleteBringsTheCommentBack()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        QSignalSpy shown(thread.get(), &TaskCommentsNotifier::errorShown);
        goOffline();
        // Returns nothing to wait for: the row is gone at once, and a failure is told through
        // errorShown. deleteComment(), used below, hands its result to the caller.
        thread->removeComment(commentId(4));
        QCOMPARE(thread->rowCount(), 3);
        QVERIFY(m.fx.settleUntil([&] { return shown.size() == 1; }));
        goOnline();
        // The comment returns to its old place, third of four, and not to the end.
        QCOMPARE(ids(*thread), (QStringList{commentId(2), commentId(3), commentId(4), commentId(5)}));
        // Only the beginning is compared; the text after the colon is the cause, which depends on
        // the network error.
        QVERIFY(shown.first().first().toString().startsWith(u"Xoá bình luận thất bại: "_s));
        // Online it goes.
        KV_VERIFY_DONE(thread->deleteComment(commentId(4)));
        QCOMPARE(thread->rowCount(), 3);
        QVERIFY(m.stored(u"/rest/v1/task_comments?id=eq."_s + commentId(4)).isEmpty());
    }

    void anOutsiderCanNeitherLikeNorReadTheHistory()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        // Makes a history entry first. Without one, the outsider's empty answer would prove
        // nothing.
        KV_VERIFY_DONE(thread->editComment(commentId(4), u"Bản mới"_s));
        const QString dung = m.backend.signIn(u"dung.pham"_s, seed::kPassword);
        QJsonValue answer;
        m.backend.call("GET", u"/rest/v1/task_comment_edit_history?comment_id=eq."_s + commentId(4), dung,
                       QJsonValue::Undefined, &answer);
        QVERIFY(answer.toArray().isEmpty());
        // The request's status is ignored on purpose: a row hidden by the table's rules can simply
        // match nothing without an error. What counts is that the stored likes are still empty.
        m.backend.call("PATCH", u"/rest/v1/task_comments?id=eq."_s + commentId(4), dung,
                       QJsonObject{{u"likes"_s, QJsonArray{seed::kDungId}}});
        QVERIFY(storedComment(commentId(4)).value(u"likes"_s).toArray().isEmpty());
        // A member may like but not rewrite another's text.
        const QString binh = m.backend.signIn(u"binh.tran"_s, seed::kPassword);
        m.backend.call("PATCH", u"/rest/v1/task_comments?id=eq."_s + commentId(4), binh, QJsonObject{{u"content"_s, u"x"_s}});
        QCOMPARE(storedComment(commentId(4)).value(u"content"_s).toString(), u"Bản mới"_s);
    }

    void theComposerSendsFilesAndKeepsWhatArrivedMeanwhile()
    {
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        QTemporaryDir dir;
        QStringList paths;
        for (const QString &name : {u"a.pdf"_s, u"b.png"_s, u"c.m4a"_s}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Four bytes, which come back below as the attachment's size "4".
            f.write("data");
            paths << f.fileName();
        }
        CommentComposerState composer;
        composer.attach(m.fx.container.get());
        composer.setTaskId(taskId(2));
        QList<std::pair<QString, QString>> started; // upload name, folder
        int inFlight = 0;
        int maxInFlight = 0;
        bool fail = false;
        // This lambda is itself a coroutine and reads its captures after the co_await, so the
        // composer holding it must stay alive until the uploads end. The test that destroys its
        // composer uses laterUpload() instead.
        composer.setUploader([&](PendingCommentFile file, QString name, QString folder) -> QCoro::Task<Result<FileMetadata>> {
            started.append({name, folder});
            ++inFlight;
            // The 50 ms pause makes uploads overlap if they are started together: three at once
            // reach 3, one after another would never pass 1.
            maxInFlight = std::max(maxInFlight, inFlight);
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            --inFlight;
            if (fail)
                co_return Error::other(u"mạng"_s);
            co_return FileMetadata(file.name, file.size, file.mime, u"https://files.test/"_s + name);
        });
        // Answering comment 2.
        auto replying = m.fx.container->read(replyingToCommentProvider(taskId(2)));
        // The reply is set through the provider of the task, not on the composer, which has to
        // notice it by itself.
        replying->setFrom(thread.get(), commentId(2));
        QVERIFY(composer.replying());
        composer.addPickedFiles({paths.at(0), paths.at(1), paths.at(2)});
        composer.textEdited(u"Tệp đây"_s, 7);

        // A failed upload writes nothing and keeps everything.
        fail = true;
        QSignalSpy errors(&composer, &CommentComposerState::errorToast);
        QVERIFY(awaitTask(finished(composer.send()), 20000));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), u"Gửi bình luận thất bại. Thử lại."_s);
        QCOMPARE(composer.pending().size(), 3);
        QCOMPARE(composer.text(), u"Tệp đây"_s);
        QVERIFY(composer.replying());
        // Still the four seeded comments: the row is written only after the uploads have
        // succeeded.
        QCOMPARE(m.stored(u"/rest/v1/task_comments?task_id=eq."_s + taskId(2)).size(), 4);

        // Sent: three uploads at once, one stamp, entries in order; a file added meanwhile stays.
        fail = false;
        started.clear();
        maxInFlight = 0;
        auto send = composer.send();
        // Added while the three uploads are waiting. The send works on the files it began with, so
        // this fourth one is neither uploaded nor cleared.
        composer.addPastedImages({QVariant::fromValue(PastedImage{QByteArray("\x89PNG"), u"png"_s, u"image/png"_s})});
        QVERIFY(awaitTask(finished(std::move(send)), 20000));
        QCOMPARE(started.size(), 3);
        QCOMPARE(maxInFlight, 3);
        const QString stamp = started.at(0).first.section(u'_', 1, 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(started.at(i).first, u"comment_%1_%2_%3"_s.arg(stamp).arg(i).arg(QFileInfo(paths.at(i)).fileName()));
            QCOMPARE(started.at(i).second, u"task_comments"_s);
        }
        QCOMPARE(composer.pending().size(), 1);
        QCOMPARE(composer.pending().first().name, u"image.png"_s);
        QCOMPARE(composer.text(), QString());
        QVERIFY(!composer.replying());
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 5; }));
        const TaskComment &sent = thread->items().last();
        QCOMPARE(sent.content(), u"Tệp đây"_s);
        QCOMPARE(sent.parentId(), std::optional<QString>(commentId(2)));
        // All attachments travel in the comment's single image url field as one text, which is
        // parsed back into a list here.
        const QList<CommentAttachment> files = parseCommentAttachments(sent.imageUrl().value_or(QString()));
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.at(0).value(u"name"_s), u"a.pdf"_s);
        // The kind follows from the file: a.pdf is a plain "file", b.png an "image", and c.m4a
        // gets the type audio/m4a.
        QCOMPARE(files.at(0).value(u"type"_s), u"file"_s);
        QCOMPARE(files.at(1).value(u"type"_s), u"image"_s);
        QCOMPARE(files.at(2).value(u"mime"_s), u"audio/m4a"_s);
        QCOMPARE(files.at(2).value(u"size"_s), u"4"_s);

        // Reply, then close the banner: the next comment has no parent.
        replying->setFrom(thread.get(), commentId(3));
        composer.closeReplyBanner();
        // Removes the pasted image left over from the last send, so that this comment is text
        // only.
        composer.removeFile(composer.pending().first().key);
        composer.textEdited(u"Không trả lời"_s, 13);
        QVERIFY(awaitTask(finished(composer.send()), 20000));
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 6; }));
        QVERIFY(!thread->items().last().parentId().has_value());

        // Dropped files reach the composer; an empty drop changes nothing.
        auto dropped = m.fx.container->read(taskDroppedFilesProvider(taskId(2)));
        const int before = int(composer.pending().size());
        dropped->drop({});
        QCOMPARE(int(composer.pending().size()), before);
        dropped->drop({QUrl::fromLocalFile(paths.at(0)).toString()});
        QCOMPARE(int(composer.pending().size()), before + 1);
        // The composer takes the files out of the provider; left there, they could be added a
        // second time.
        QVERIFY(dropped->isEmpty());
        // Leaves no pending file behind for the edits that follow.
        composer.removeFile(composer.pending().last().key);

        // An edit saves even an empty text, and a failed one says so.
        auto editing = m.fx.container->read(editingCommentProvider(taskId(2)));
        editing->setFrom(thread.get(), commentId(4));
        // Choosing a comment to edit loads its present text into the field.
        QCOMPARE(composer.text(), u"Mình xem chiều nay."_s);
        composer.textEdited(QString(), 0);
        QVERIFY(composer.handleKey(Qt::Key_Return, 0));
        // handleKey() only says whether the key was used and returns no task, so the end of the
        // save is awaited through sending().
        QVERIFY(m.fx.settleUntil([&] { return !composer.sending(); }));
        // An empty text is a valid edit: the row stays and its content is empty.
        QCOMPARE(storedComment(commentId(4)).value(u"content"_s).toString(), QString());
        QVERIFY(!composer.editing());
        editing->setFrom(thread.get(), commentId(2)); // not An's
        composer.textEdited(u"x"_s, 1);
        QVERIFY(awaitTask(finished(composer.send()), 20000));
        QCOMPARE(errors.last().first().toString(), u"Chỉnh sửa bình luận thất bại. Thử lại."_s);
        // After a refusal, the edit mode and the typed text both stay, so the user can try again.
        QVERIFY(composer.editing());
        QCOMPARE(composer.text(), u"x"_s);
    }

    // A sent comment is written whatever the screen does while its files upload: the composer shows
    // another task, or is gone. A failure it can no longer show in its field is told app-wide.
    void aSentCommentOutlivesItsComposer_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<bool>("fail");
        QTest::newRow("composer gone") << true << false;
        QTest::newRow("another task shown") << false << false;
        QTest::newRow("composer gone, upload failed") << true << true;
    }
    void aSentCommentOutlivesItsComposer()
    {
        QFETCH(bool, destroyed);
        QFETCH(bool, fail);
        QVERIFY(m.open());
        ProviderSubscription sub;
        const auto thread = open(taskId(2), sub);
        QVERIFY(thread);
        auto composer = std::make_unique<CommentComposerState>();
        composer->attach(m.fx.container.get());
        composer->setTaskId(taskId(2));
        // A plain lambda that copies fail and passes it on by value. The running upload then needs
        // nothing from the lambda, which goes away with the composer.
        composer->setUploader([fail](PendingCommentFile file, QString name, QString) { return laterUpload(file, name, fail); });
        auto replying = m.fx.container->read(replyingToCommentProvider(taskId(2)));
        replying->setFrom(thread.get(), commentId(2));
        composer->addPastedImages({QVariant::fromValue(PastedImage{QByteArray("\x89PNG"), u"png"_s, u"image/png"_s})});
        composer->textEdited(u"Gửi rồi đi"_s, 10);
        // The spy watches the process-wide object, since a destroyed composer can no longer emit a
        // signal of its own.
        QSignalSpy told(CommentSendFailures::instance(), &CommentSendFailures::failed);
        auto send = composer->send();
        // Shows that the upload is still waiting, so what follows really happens in the middle of
        // the send.
        QVERIFY(composer->sending());
        if (destroyed) {
            composer.reset();
        } else {
            composer->setTaskId(taskId(3));
            composer->textEdited(u"Nháp việc khác"_s, 14);
        }
        // The task is held by the test, so it can be awaited after the composer has been deleted.
        QVERIFY(awaitTask(finished(std::move(send)), 20000));
        if (fail) {
            QCOMPARE(told.size(), 1);
            QCOMPARE(told.first().first().toString(), u"Gửi bình luận thất bại: mạng"_s);
            // The failed upload stops the send before its row is written, so the four seeded
            // comments remain.
            QCOMPARE(m.stored(u"/rest/v1/task_comments?task_id=eq."_s + taskId(2)).size(), 4);
            return;
        }
        QVERIFY(m.fx.settleUntil([&] { return thread->rowCount() == 5; }));
        const TaskComment &sent = thread->items().last();
        QCOMPARE(sent.content(), u"Gửi rồi đi"_s);
        QCOMPARE(sent.parentId(), std::optional<QString>(commentId(2)));
        QCOMPARE(parseCommentAttachments(sent.imageUrl().value_or(QString())).size(), 1);
        // The reply belongs to the task's provider, so a successful send ends it even if the
        // composer is gone or shows another task.
        QVERIFY(!replying->active());
        QVERIFY(told.isEmpty());
        if (!destroyed) {
            // The field now belongs to the other task and keeps its draft.
            QVERIFY(!composer->sending());
            QCOMPARE(composer->text(), u"Nháp việc khác"_s);
        }
    }
};

} // namespace tst_task_comments_live

// The Q_OBJECT class is defined in this source file, so the .moc include below is needed to link
// it and to let QtTest find its slots.
QTEST_MAIN(tst_task_comments_live::TestTaskCommentsLive)
#include "tst_task_comments_live.moc"
