// The per-task providers and the detail channel against the local backend, and the delivery of task
// invitations: through the procedure, or as direct messages when it fails or stalls.
#include "task_actions_fixture.h"
#include "test_env.h"

#include "features/tasks/messages/task_invite_message.h"
#include "features/tasks/providers/deadline_ack_providers.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "providers/current_user.h"
#include "supabase/realtime/realtime_client.h"

#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the data behind one task's details without any window: what the providers load, how many
// requests that takes, and which events make them load again. The cases share one fixture, opened
// at their start and torn down after them; its HTTP layer counts requests and can fail or hold
// them, and its clock is moved by hand. Provider cases take a request count, cause a change on the
// backend and compare the difference. The invitation cases steer the HTTP layer instead and
// compare the number of people reached with the messages sent and stored.
template<typename T>
bool loaded(const std::shared_ptr<AsyncValue<T>> &v)
{
    return v && !v->isLoading();
}

} // namespace

class TestTaskDetailData : public QObject
{
    Q_OBJECT

private:
    TaskActionsFixture m;

    // Counts the list requests for this one task, told by the task_id filter in the query. The
    // cases mostly compare differences, as opening already causes reads.
    int reads(const QString &table, const QString &task) const
    {
        return m.fx.http->count(u"GET /rest/v1/"_s + table, u"task_id=eq."_s + task);
    }
    bool channelJoined(const QString &task) const
    {
        // Being in the client's list is not enough: until the channel has joined, a change on the
        // backend would not reach it, and a case would wait for an event that never comes.
        for (supabase::RealtimeChannel *ch : m.fx.client->getChannels())
            if (ch->name() == u"task_detail:"_s + task && ch->state() == supabase::RealtimeChannel::State::Joined)
                return true;
        return false;
    }
    // The provider's value once loaded, watched meanwhile as a screen would.
    template<typename T>
    std::shared_ptr<T> settled(const Provider<T> &p)
    {
        // The subscription lasts until the function returns, so the provider has a listener for as
        // long as it loads.
        const ProviderSubscription watching = m.fx.container->listen<T>(p, {});
        std::shared_ptr<T> v;
        m.fx.settleUntil([&] {
            v = m.fx.container->read(p);
            // An error ends the wait just as a value does, and after a timeout the last state seen
            // is returned. Callers therefore check hasValue or the contents.
            return loaded(v);
        });
        return v;
    }
    int invitesFrom(const QString &sender) const
    {
        int n = 0;
        // Looks at the stored rows, so invitations written by the procedure count the same as
        // those sent as direct messages.
        for (const QJsonValue &v : m.stored(u"/rest/v1/messages?select=metadata&sender_id=eq."_s + sender))
            n += v.toObject().value(u"metadata"_s).toObject().value(u"kind"_s) == u"task_invite"_s ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m.backend.start());
    }
    void init() { QVERIFY(m.backend.resetData()); }
    void cleanup() { m.fx.tearDown(); }

    void subtasksComeWithTheirAssigneesProfiles()
    {
        QVERIFY(m.open());
        const int profileReads = m.fx.http->count(u"GET /rest/v1/profiles"_s);
        const auto list = settled(taskChecklistProvider(taskId(3)));
        QVERIFY(list->hasValue());
        const QList<TaskChecklistItem> &items = list->value();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).assignee()->displayName(), u"Phạm Thị Dung"_s);
        QVERIFY(!items.at(2).assignee());
        // One request fetches the profiles for the whole list, not one per subtask.
        QCOMPARE(m.fx.http->count(u"GET /rest/v1/profiles"_s), profileReads + 1);
        // A task whose subtasks have no assignee asks for no profile.
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_checklist"_s, QJsonObject{{u"task_id"_s, taskId(7)}, {u"title"_s, u"A"_s}}) < 300);
        const auto bare = settled(taskChecklistProvider(taskId(7)));
        QCOMPARE(bare->value().size(), 1);
        // Still only the one read from before: with no assignee there is nothing to ask for.
        QCOMPARE(m.fx.http->count(u"GET /rest/v1/profiles"_s), profileReads + 1);
    }

    void attachmentsAndActivityLoadInTheirOrders()
    {
        QVERIFY(m.open());
        const QString t = taskId(2);
        // The newer file is written first and, further down, the older activity first. Each list
        // has to come back in the opposite order, so the order of writing cannot pass for sorting.
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_attachments"_s,
                               QJsonArray{QJsonObject{{u"task_id"_s, t}, {u"user_id"_s, seed::kBinhId}, {u"file_name"_s, u"moi.pdf"_s},
                                                      {u"created_at"_s, u"2025-03-02T00:00:00Z"_s}},
                                          QJsonObject{{u"task_id"_s, t}, {u"user_id"_s, seed::kBinhId}, {u"file_name"_s, u"cu.pdf"_s},
                                                      {u"created_at"_s, u"2025-03-01T00:00:00Z"_s}}})
                < 300);
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_activity_log"_s,
                               QJsonArray{QJsonObject{{u"task_id"_s, t}, {u"user_id"_s, seed::kBinhId}, {u"action"_s, u"task_edited"_s},
                                                      {u"created_at"_s, u"2025-03-01T00:00:00Z"_s}},
                                          QJsonObject{{u"task_id"_s, t}, {u"user_id"_s, QJsonValue()}, {u"action"_s, u"await_confirm"_s},
                                                      {u"created_at"_s, u"2025-03-02T00:00:00Z"_s}}})
                < 300);
        const auto files = settled(taskAttachmentsProvider(t));
        QCOMPARE(files->value().size(), 2);
        // Files come oldest first: cu.pdf is from 1 March, moi.pdf from 2 March.
        QCOMPARE(files->value().at(0).fileName(), u"cu.pdf"_s);
        const auto log = settled(taskActivityProvider(t));
        QCOMPARE(log->value().size(), 2);
        // Activity comes newest first, so the entry of 2 March leads.
        QCOMPARE(log->value().at(0).action(), u"await_confirm"_s);
        // An entry without a user still has a profile to show, under the general name.
        QCOMPARE(log->value().at(0).profiles().displayName(), u"Người dùng"_s);
        QCOMPARE(log->value().at(1).profiles().displayName(), u"Trần Thị Bình"_s);
    }

    void theTaskByIdFollowsTheList()
    {
        QVERIFY(m.open());
        auto [task, sub] = m.fx.container->watch(taskByIdProvider(taskId(2)));
        // Two levels: the provider's value has to be there, and the optional inside it has to hold
        // a task. An unknown id gives a value with an empty optional, as the check below shows.
        QVERIFY(task && *task);
        QCOMPARE((*task)->title(), u"Báo cáo quý I"_s);
        QVERIFY(!*m.fx.container->read(taskByIdProvider(u"khong-co"_s)));
        KV_VERIFY_DONE(m.actions().changeStatus(taskId(2), u"done"_s));
        // Read again, because the value taken at the start is not what the provider holds after
        // the change.
        QCOMPARE((*m.fx.container->read(taskByIdProvider(taskId(2))))->status(), u"done"_s);
    }

    void acknowledgementsAreReadForTheCurrentDue()
    {
        QVERIFY(m.open(u"binh.tran"_s));
        QCOMPARE(*awaitTask(m.actions().confirmDeadline(taskId(2))), u"ok"_s);
        // Held to the end of the case, so the acknowledgements keep a listener while they are read
        // and compared.
        auto [acks, sub] = m.fx.container->watch(taskDeadlineAcksProvider(taskId(2)));
        const auto value = settled(taskDeadlineAcksProvider(taskId(2)));
        QCOMPARE(value->value().size(), 1);
        const std::optional<QDateTime> due = (*m.fx.container->read(taskByIdProvider(taskId(2))))->dueDate();
        QCOMPARE(confirmedAckUserIds(value->value(), due), QStringList{seed::kBinhId});
        // An acknowledgement counts for the due date it was given for. Moved on by one day, the
        // same stored row confirms nobody.
        QVERIFY(confirmedAckUserIds(value->value(), due->addDays(1)).isEmpty());
    }

    void theDetailChannelReloadsOnlyTheTasksOwnLists()
    {
        QVERIFY(m.open());
        const QString t = taskId(3);
        // The channel and all three lists keep a listener throughout. A list that is not in use
        // would not be read again, as the next case shows, and the counts would stay still for the
        // wrong reason.
        auto channel = m.fx.container->watch(taskDetailRealtimeProvider(t));
        auto checklist = m.fx.container->listen<ChecklistValue>(taskChecklistProvider(t), {});
        auto files = m.fx.container->listen<AttachmentsValue>(taskAttachmentsProvider(t), {});
        auto log = m.fx.container->listen<ActivityValue>(taskActivityProvider(t), {});
        QVERIFY(settled(taskChecklistProvider(t))->hasValue());
        QVERIFY(m.fx.settleUntil([&] { return channelJoined(t); }));
        // Taken after the join, so that what loading and joining cause is not counted as a reload.
        const int checklistReads = reads(u"task_checklist"_s, t);
        const int fileReads = reads(u"task_attachments"_s, t);
        // Another task's subtask deleted, another task's attachment added: nothing reloads.
        QVERIFY(m.serviceWrite("DELETE", u"/rest/v1/task_checklist?id=eq."_s + subtaskId(4)) < 300);
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_attachments"_s,
                               QJsonObject{{u"task_id"_s, taskId(2)}, {u"user_id"_s, seed::kAdminId}, {u"file_name"_s, u"x"_s}})
                < 300);
        // This task's subtask added: its list reloads.
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_checklist"_s, QJsonObject{{u"task_id"_s, t}, {u"title"_s, u"Mới"_s}}) < 300);
        // The change that must cause a reload is written last, so its arrival also gives the two
        // foreign ones before it time to show an effect. Exactly one more read means they had
        // none.
        QVERIFY(m.fx.settleUntil([&] { return reads(u"task_checklist"_s, t) == checklistReads + 1; }));
        QTest::qWait(200);
        QCOMPARE(reads(u"task_checklist"_s, t), checklistReads + 1);
        QCOMPARE(reads(u"task_attachments"_s, t), fileReads);
        // After a drop, the rejoin reloads each list once.
        const int activityReads = reads(u"task_activity_log"_s, t);
        // Cuts the realtime connection from the backend's side.
        QVERIFY(m.backend.request("POST", u"/__test/realtime/drop"_s) < 300);
        // Rejoining waits on timers, so the clock is moved on here, by up to a minute, where
        // settleUntil would leave it still.
        QVERIFY(m.fx.advanceUntil([&] { return reads(u"task_activity_log"_s, t) == activityReads + 1 && channelJoined(t); }, 60000));
        // Each list's reload is waited for, not given a fixed time; then none comes twice.
        QVERIFY(m.fx.settleUntil([&] {
            // The subtasks are at +2, one read for the added row and one for the rejoin; the
            // attachments are at +1, as the rejoin alone concerned them.
            return reads(u"task_checklist"_s, t) == checklistReads + 2 && reads(u"task_attachments"_s, t) == fileReads + 1;
        }));
        QTest::qWait(200);
        QCOMPARE(reads(u"task_checklist"_s, t), checklistReads + 2);
        QCOMPARE(reads(u"task_attachments"_s, t), fileReads + 1);
        QCOMPARE(reads(u"task_activity_log"_s, t), activityReads + 1);
    }

    void aDeleteWhileTheListIsNotLoadedReloadsNothing()
    {
        QVERIFY(m.open());
        const QString t = taskId(3);
        auto channel = m.fx.container->watch(taskDetailRealtimeProvider(t));
        // Without the join the delete would go unheard, and the 0 below would prove nothing.
        QVERIFY(m.fx.settleUntil([&] { return channelJoined(t); }));
        QVERIFY(m.serviceWrite("DELETE", u"/rest/v1/task_checklist?id=eq."_s + subtaskId(3)) < 300);
        // There is no event to wait for when nothing should happen, so a fixed time has to do.
        QTest::qWait(300);
        QCOMPARE(reads(u"task_checklist"_s, t), 0);
    }

    void invitationsAreDelivered_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("failing"); // requests answered with a network error: "invite", "dm <user>", ""
        QTest::addColumn<bool>("stall");      // the procedure never answers
        QTest::addColumn<int>("reached");
        QTest::addColumn<int>("directMessages");
        const QStringList both{seed::kBinhId, seed::kCuongId};
        // The sender is left out even when named twice: nobody is reached and nothing is sent.
        QTest::newRow("only myself") << QStringList{seed::kAdminId, seed::kAdminId} << u""_s << false << 0 << 0;
        // Bình is listed twice but counted once, so three entries reach two people.
        QTest::newRow("procedure answers ok") << (both + QStringList{seed::kBinhId}) << u""_s << false << 2 << 0;
        // The procedure does answer here, so there is no fallback: a person it does not reach gets
        // no direct message either.
        QTest::newRow("not a member") << QStringList{userId(8)} << u""_s << false << 0 << 0;
        QTest::newRow("procedure missing") << both << u"invite"_s << false << 2 << 2;
        QTest::newRow("procedure stalls") << QStringList{seed::kBinhId} << u""_s << true << 1 << 1;
        // Bình's chat cannot be created, yet Cường, who comes after, still gets his message: one
        // reached, one sent.
        QTest::newRow("first direct chat fails") << both << u"dm"_s << false << 1 << 1;
    }
    void invitationsAreDelivered()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, failing);
        QFETCH(bool, stall);
        QFETCH(int, reached);
        QFETCH(int, directMessages);
        QVERIFY(m.open());
        const QString binh = seed::kBinhId;
        // Captures copies, as the HTTP layer keeps the function and calls it for later requests.
        // In the "dm" row only a chat request whose body names Bình fails.
        m.fx.http->failIf = [failing, binh](const supabase::HttpRequest &r) {
            if (failing == u"invite")
                return r.url.path() == u"/rest/v1/rpc/send_task_invite";
            if (failing == u"dm")
                return r.url.path() == u"/rest/v1/rpc/create_dm_group" && r.body.contains(binh.toUtf8());
            return false;
        };
        if (stall) {
            m.fx.http->holdIf = [](const supabase::HttpRequest &r) { return r.url.path() == u"/rest/v1/rpc/send_task_invite"; };
            if (failing.isEmpty())
                m.fx.http->failIf = nullptr;
        }
        if (failing == u"dm") // the procedure's answer never comes, so each member falls back
            m.fx.http->holdIf = [](const supabase::HttpRequest &r) { return r.url.path() == u"/rest/v1/rpc/send_task_invite"; };
        const int before = m.sent(u"POST /rest/v1/messages"_s);
        // A QCoro task starts running at the call, so the failing and holding rules have to be in
        // place by now, and so does the count of messages before.
        QCoro::Task<int> send = sendTaskInviteMessages(QDateTime::currentDateTime().addDays(1), u"high"_s, members, taskId(2),
                                                       u"Báo cáo quý I"_s);
        std::optional<int> count;
        // A named local, because a coroutine lambda reads its captures from the closure, which has
        // to live until the coroutine ends. The count stays empty until then, and that is how the
        // end is noticed.
        auto done = [&count](QCoro::Task<int> t) -> QCoro::Task<> { count = co_await std::move(t); };
        done(std::move(send));
        // Answers that come are waited for on a still clock; only a call that never answers (one per member)
        // is then let run into its 10 s limit, and the calls that follow it again get the time they need
        // (moving the clock on while they are under way would time them out on a loaded machine).
        const auto finished = [&count] { return count.has_value(); };
        // Each round gives answers two seconds to come and then moves the clock just past the 10 s
        // limit. The "dm" row needs this twice, once per member; four rounds leave some to spare.
        for (int stalled = 0; stalled < 4 && !m.fx.settleUntil(finished, 2000); ++stalled)
            m.fx.advance(10250);
        QVERIFY(m.fx.settleUntil(finished, 15000));
        QCOMPARE(*count, reached);
        // Counts what the client posted itself. When the procedure answers ok, two people are
        // reached with 0 posts, and the two stored rows checked next come from the procedure.
        QCOMPARE(m.sent(u"POST /rest/v1/messages"_s) - before, directMessages);
        // Checked before the held calls are let go, as their late writes would add to the stored
        // invitations.
        QCOMPARE(invitesFrom(seed::kAdminId), reached);
        // The stalled calls go out now; their late answers are dropped. They are waited for, so that what they
        // write lands before the next case starts from fresh data.
        m.fx.http->holdIf = nullptr;
        // The rule is cleared first, so that a released request is not held once more.
        m.fx.http->release();
        QVERIFY(m.fx.settleUntil([this] { return m.fx.http->inFlight() == 0; }));
    }
};

QTEST_MAIN(TestTaskDetailData)
#include "tst_task_detail_data.moc"
