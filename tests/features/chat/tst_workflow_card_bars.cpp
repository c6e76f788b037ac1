// The workflow cards' action bars on the demo chat of the local backend: each answer patches the card
// at once (and a realtime update of the row replaces the patch), refusals show their text, a dismissed
// dialog or sheet sends nothing, and a bar that is gone before the answer shows nothing.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/workflow_cards/card_view.h"
#include "features/chat/workflow_cards/deadline_action_bar.h"
#include "features/chat/workflow_cards/duty_action_bar.h"
#include "features/chat/workflow_cards/leave_action_bar.h"
#include "feature/duty_roster_actions.h"
#include "feature/leave_actions.h"
#include "feature/task_actions.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "supabase/realtime/realtime_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"
#include "widgets/toast_controller.h"

#include <QtTest>

#include <QCoro/QCoroSignal>

namespace tst_workflow_card_bars {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Action bars are run against either the real local backend or recording fakes, and the outcome is
// read from the message list's metadata, the toast controller and the fakes' call log. init()
// resets the data, signs in, and waits until the chat is loaded and its realtime channel joined;
// cleanup() removes the fakes and tears down in reverse. A test builds a bar with bar(), starts a
// button by its index with run(), waits until busy() is false, then compares. This constant is the
// group whose messages the tests use.
const QString kCards = u"b0000000-0000-4000-8000-0000000000c0"_s;
// Pads the number to three digits, so 7 ends the id in "c007" and 13 in "c013". The results must
// match the ids of the demo data.
QString cardMessage(int n)
{
    return u"c0000000-0000-4000-8000-00000000c%1"_s.arg(n, 3, 10, QLatin1Char('0'));
}
// Same padding as cardMessage() with a different first block. A card and its record need not share
// a number: the swap card 24 belongs to record 21.
QString record(int n)
{
    return u"d0000000-0000-4000-8000-00000000c%1"_s.arg(n, 3, 10, QLatin1Char('0'));
}

// Holds a fake action's answer until the test opens it.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Resumes whoever is waiting on the signal at this moment. An opening is not remembered, so an
    // action that starts later waits for the next one.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// Task, leave and duty actions that note their calls and answer `code`, after the gate opens when one
// is set.
class FakeActions final : public TaskActions, public LeaveActions, public DutyRosterActions
{
public:
    // Read when the answer is given, not when the call is made, so a test can change it while an
    // action waits at the gate.
    QString code = u"ok"_s;
    // Not owned; null means that actions answer without waiting.
    Gate *gate = nullptr;
    // One line of text per call, in order, so that a test can compare the action and its arguments
    // in one go.
    QStringList calls;

    // Takes the text by value because it must live in the coroutine's frame across the wait. QCoro
    // tasks start running at once, so the call is noted before the caller gets its task back, even
    // with the gate closed.
    QCoro::Task<QString> answer(QString call)
    {
        calls << call;
        if (gate)
            co_await qCoro(gate, &Gate::opened);
        co_return QString(code); // a copy: the task's promise moves what it is given
    }
    QCoro::Task<QString> confirmDeadline(QString t, QString m, bool reportDone) override
    {
        // The flag becomes a word: true is logged as "done", false as "commit".
        return answer(u"confirm %1 %2 %3"_s.arg(t, m, reportDone ? u"done"_s : u"commit"_s));
    }
    QCoro::Task<QString> requestExtension(QString t, QDateTime due, QString reason, QString m) override
    {
        // The due time is converted to UTC and written without milliseconds, for example
        // 2025-03-20T09:30:00Z. The multi-argument arg() fills the places in one pass, so a
        // percent sign in the reason is not taken for a placeholder.
        return answer(u"extend %1 %2 %3 %4"_s.arg(t, due.toUTC().toString(Qt::ISODate), reason, m));
    }
    QCoro::Task<QString> decideExtension(QString t, bool approve, QString m) override
    {
        return answer(u"decide %1 %2 %3"_s.arg(t, approve ? u"yes"_s : u"no"_s, m));
    }
    QCoro::Task<QString> decideLeave(QString r, bool approve, std::optional<QString> note, QString m) override
    {
        // Brackets keep two cases apart: no note is logged as [null], an empty note as [].
        return answer(u"leave %1 %2 [%3] %4"_s.arg(r, approve ? u"yes"_s : u"no"_s, note ? *note : u"null"_s, m));
    }
    QCoro::Task<QString> reportDone(QString log, QString m) override { return answer(u"report %1 %2"_s.arg(log, m)); }
    QCoro::Task<QString> respondSwap(QString swap, bool accept) override
    {
        // Logs no message id, since this call is not given one.
        return answer(u"swap %1 %2"_s.arg(swap, accept ? u"yes"_s : u"no"_s));
    }
    QCoro::Task<QString> reviewCompletion(QString log, bool done, QString m) override
    {
        return answer(u"review %1 %2 %3"_s.arg(log, done ? u"done"_s : u"missed"_s, m));
    }
};

// Stands in for the extension sheet and answers at once with a preset result. An empty result
// means that the user closed it without sending.
class FakeSheet final : public ExtensionRequestSheet
{
public:
    std::optional<ExtensionRequest> result;
    int shown = 0;
    QCoro::Task<std::optional<ExtensionRequest>> show(QObject *, std::optional<QDateTime>) override
    {
        ++shown;
        // Hands out a copy, so the preset stays in place for a further showing.
        co_return std::optional<ExtensionRequest>(result);
    }
};

// Uses the action name as the label too and enables every button. The order matters: run() takes a
// position in this list.
QVariantList buttons(const QStringList &actions)
{
    QVariantList out;
    for (const QString &a : actions)
        out << QVariantMap{{u"action"_s, a}, {u"label"_s, a}, {u"enabled"_s, true}};
    return out;
}

} // namespace

class TestWorkflowCardBars : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // Declared before the client, which keeps a pointer to it, so it is destroyed after it.
    kv::test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    // Holds the user and message providers alive for the length of a test.
    std::vector<ProviderSubscription> m_keep;
    // Borrowed from the container: valid while the subscription in m_keep stands, and cleared with
    // it.
    MessagesNotifier *m_list = nullptr;
    FakeActions m_fake;
    FakeSheet m_sheet;

    // Returns the card's present metadata, with local patches included. An unknown message gives
    // an empty object, so a missing status reads as an empty string instead of failing here.
    QJsonObject meta(int n) const
    {
        const std::optional<Message> m = m_list->messageById(cardMessage(n));
        return m ? m->metadata() : QJsonObject();
    }

    // Builds a bar of the wanted kind for one card, as the chat would set it up. The target is
    // passed separately from the message because the two ids can differ; an empty one is allowed
    // and is tested below.
    template<typename Bar>
    std::unique_ptr<Bar> bar(int message, const QString &target, const QStringList &actions)
    {
        auto b = std::make_unique<Bar>();
        b->attach(m_container.get());
        b->setGroupId(kCards);
        b->setMessageId(cardMessage(message));
        b->setTarget(target);
        b->setButtons(buttons(actions));
        return b;
    }

    // The chat's live channel is up (realtime updates of its rows arrive).
    bool joined() const
    {
        for (supabase::RealtimeChannel *ch : m_client->getChannels())
            if (ch->name().startsWith(u"messages:"_s + kCards) && ch->state() == supabase::RealtimeChannel::State::Joined)
                return true;
        return false;
    }

    static ToastController *toasts() { return ToastController::instance(); }
    // Toast serial at the end of init(); shownSince() measures from it.
    int m_serial = 0;
    // The toast shown since the test began, or "".
    static QString shownSince(int serial)
    {
        return toasts()->serial() != serial ? toasts()->message() : QString();
    }

private Q_SLOTS:
    // The backend process starts once for the whole class; init() then resets its data before each
    // test.
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        toasts()->attachHost();
        QVERIFY(m_backend.start());
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, nullptr, false});
        // A task that yields no value is turned into an error, so it fails the check like a
        // refused initialisation.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"hoa.huynh@kestrovane.local"_s, u"kestrovane-demo"_s));
        QVERIFY(r && r->ok());
        // The client is published before the container is made, so that providers find it when
        // they are first read.
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        m_keep.push_back(m_container->listen(messagesProvider(kCards), {}));
        m_list = m_container->read(messagesProvider(kCards)).get();
        // Loaded messages are not enough: a row changed before the channel has joined might never
        // reach the list. All three conditions must hold within 15 seconds.
        QVERIFY(QTest::qWaitFor([&] { return !m_list->isLoading() && m_list->messageById(cardMessage(1)) && joined(); }, 15000));
        // Fresh fakes clear the answer code, the call log and the gate pointer left by the
        // previous test.
        m_fake = FakeActions();
        m_sheet = FakeSheet();
        // Taken last, so toasts raised during setup do not count.
        m_serial = toasts()->serial();
    }

    // Puts back the default actions first, then releases subscriptions, container and client in
    // that order, since each depends on the next. Clearing the kept session makes the next test
    // sign in anew.
    void cleanup()
    {
        setTaskActions(nullptr);
        setLeaveActions(nullptr);
        setDutyRosterActions(nullptr);
        setExtensionRequestSheet(nullptr);
        m_keep.clear();
        m_list = nullptr;
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        m_store.kept.clear();
    }

    // The demo chat's assignee commits to a deadline and approves a leave request: the cards change at
    // once; asked again, the backend calls the cards stale.
    void answersAgainstTheBackend()
    {
        auto deadline = bar<DeadlineActionBar>(7, record(7), {u"commit"_s, u"requestExtend"_s});
        deadline->run(0);
        // Busy must hold directly after run(), before the event loop turns. running() gives the
        // index of the button at work and -1 once it is idle.
        QVERIFY(deadline->busy());
        QCOMPARE(deadline->running(), 0);
        QTRY_VERIFY(!deadline->busy());
        QCOMPARE(deadline->running(), -1);
        QCOMPARE(meta(7).value(u"status"_s).toString(), u"confirmed"_s);
        // Answering changes the status but leaves the other metadata, here the due date, in the
        // card.
        QCOMPARE(meta(7).value(u"due_at"_s).toString(), u"2025-03-11T09:00:00+00:00"_s);

        auto leave = bar<LeaveActionBar>(13, record(13), {u"approve"_s, u"reject"_s});
        leave->run(0);
        QTRY_VERIFY(!leave->busy());
        QCOMPARE(meta(13).value(u"status"_s).toString(), u"approved"_s);

        // A new bar with the same target still offers the button, so the refusal has to come from
        // the backend and not from the bar's own state.
        auto again = bar<DeadlineActionBar>(7, record(7), {u"commit"_s});
        again->run(0);
        QTRY_VERIFY(!again->busy());
        QCOMPARE(toasts()->message(), u"Yêu cầu này không còn hiệu lực"_s);
        auto leaveAgain = bar<LeaveActionBar>(13, record(13), {u"approve"_s});
        leaveAgain->run(0);
        QTRY_VERIFY(!leaveAgain->busy());
        QCOMPARE(toasts()->message(), u"Thẻ đã cũ — hãy mở đơn để xem trạng thái mới nhất."_s);
        QCOMPARE(toasts()->type(), ToastController::Success); // the words decide the look
    }

    // The swap answer finds its card by the swap alone; the review and the report by the message.
    void dutyAgainstTheBackend()
    {
        auto swap = bar<DutyActionBar>(24, record(21), {u"swapAccept"_s, u"swapDecline"_s});
        // Index 1 is the second action, swapDecline.
        swap->run(1);
        QTRY_VERIFY(!swap->busy());
        QCOMPARE(meta(24).value(u"status"_s).toString(), u"declined"_s);
        auto review = bar<DutyActionBar>(22, record(20), {u"reviewDone"_s, u"reviewMissed"_s});
        review->run(1);
        QTRY_VERIFY(!review->busy());
        QCOMPARE(meta(22).value(u"status"_s).toString(), u"confirmed_missed"_s);
        // The same bar is used again with the opposite verdict. The backend refuses it, and the
        // card must keep the first one.
        review->run(0);
        QTRY_VERIFY(!review->busy());
        QCOMPARE(toasts()->message(), u"Yêu cầu này không còn hiệu lực."_s);
        QCOMPARE(meta(22).value(u"status"_s).toString(), u"confirmed_missed"_s);
    }

    // One row per combination of button and answer code. An empty note or toast means that none is
    // expected, and "pending" means that the card was left as it was.
    void deadlineAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("toast");
        const QString task = record(8), msg = cardMessage(8);
        QTest::newRow("report done, owner to confirm") << u"reportDone"_s << u"await_confirm"_s
            << u"confirm %1 %2 done"_s.arg(task, msg) << u"done_reported"_s << u"Chờ chủ xác nhận"_s
            << u"Đã báo xong — chờ chủ nhiệm vụ xác nhận"_s;
        QTest::newRow("report done") << u"reportDone"_s << u"ok"_s << u"confirm %1 %2 done"_s.arg(task, msg) << u"done_reported"_s
            << u""_s << u""_s;
        QTest::newRow("approve") << u"approve"_s << u"ok"_s << u"decide %1 yes %2"_s.arg(task, msg) << u"approved"_s << u""_s << u""_s;
        QTest::newRow("reject") << u"reject"_s << u"ok"_s << u"decide %1 no %2"_s.arg(task, msg) << u"rejected"_s << u""_s << u""_s;
        QTest::newRow("already pending") << u"commit"_s << u"already_pending"_s << u"confirm %1 %2 commit"_s.arg(task, msg)
            << u"pending"_s << u""_s << u"Đã có người xin gia hạn, đang chờ duyệt"_s;
        // A code the bar does not know falls back to the general error text, without touching the
        // card.
        QTest::newRow("unknown code") << u"commit"_s << u"boom"_s << u"confirm %1 %2 commit"_s.arg(task, msg) << u"pending"_s
            << u""_s << u"Có lỗi, thử lại"_s;
    }
    void deadlineAnswers()
    {
        QFETCH(QString, action);
        QFETCH(QString, code);
        QFETCH(QString, call);
        QFETCH(QString, status);
        QFETCH(QString, note);
        QFETCH(QString, toast);
        setTaskActions(&m_fake);
        m_fake.code = code;
        auto b = bar<DeadlineActionBar>(8, record(8), {action});
        b->run(0);
        QTRY_VERIFY(!b->busy());
        QCOMPARE(m_fake.calls, QStringList{call});
        QCOMPARE(meta(8).value(u"status"_s).toString(), status);
        QCOMPARE(meta(8).value(u"note"_s).toString(), note);
        // Measured from m_serial, so a row that expects no toast fails if one was shown.
        QCOMPARE(shownSince(m_serial), toast);
        // When the answer was taken, in UTC.
        const QString when = action == u"approve" || action == u"reject" ? u"decided_at"_s : u"responded_at"_s;
        // Decisions and replies are stamped under different keys. A refused action leaves no
        // stamp, and the missing value reads as an empty string without the "Z", so one comparison
        // covers both cases.
        QCOMPARE(meta(8).value(when).toString().endsWith(u'Z'), status != u"pending");
        // For this code the patched metadata also goes through the card's view function, with the
        // signed-in user as viewer, to show that the patch is enough to draw the reported state:
        // the done pill and the faded card.
        if (code == u"await_confirm") {
            CardInput in;
            in.metadata = meta(8);
            in.viewerId = *m_container->read(currentUserIdProvider);
            const WorkflowCardView v = workflowCardView(u"task_deadline"_s, in);
            QCOMPARE(v.pill ? v.pill->text : QString(), u"✅ Đã báo hoàn thành"_s);
            QCOMPARE(v.opacity, 0.7);
        }
    }

    // An empty target ends run() before anything starts: the bar is never busy and the fake logs
    // no call.
    void deadlineWithoutTaskCallsNothing()
    {
        setTaskActions(&m_fake);
        auto b = bar<DeadlineActionBar>(8, QString(), {u"commit"_s});
        b->run(0);
        QVERIFY(!b->busy());
        QVERIFY(m_fake.calls.isEmpty());
    }

    void extensionSheet()
    {
        setTaskActions(&m_fake);
        setExtensionRequestSheet(&m_sheet);
        const int serial = toasts()->serial();

        // Closed unsent: both buttons back, nothing sent or shown.
        auto b = bar<DeadlineActionBar>(7, record(7), {u"commit"_s, u"requestExtend"_s});
        // Index 1 is requestExtend, which opens the sheet. The fake's result is still empty here,
        // which stands for closing it.
        b->run(1);
        QTRY_VERIFY(!b->busy());
        QCOMPARE(m_sheet.shown, 1);
        QVERIFY(m_fake.calls.isEmpty());
        QCOMPARE(toasts()->serial(), serial);

        // Sent: the new due in UTC and the reason go out and into the card.
        const QDateTime due(QDate(2025, 3, 20), QTime(9, 30), Qt::UTC);
        m_sheet.result = ExtensionRequest{due, u"Chờ số liệu"_s};
        b->run(1);
        QTRY_VERIFY(!b->busy());
        // The two forms of the due time differ: the fake logs it without milliseconds, while the
        // card stores it with ".000Z".
        QCOMPARE(m_fake.calls, QStringList{u"extend %1 2025-03-20T09:30:00Z Chờ số liệu %2"_s.arg(record(7), cardMessage(7))});
        QCOMPARE(meta(7).value(u"status"_s).toString(), u"extend_requested"_s);
        QCOMPARE(meta(7).value(u"extend_new_due"_s).toString(), u"2025-03-20T09:30:00.000Z"_s);
        QCOMPARE(meta(7).value(u"extend_reason"_s).toString(), u"Chờ số liệu"_s);
    }

    // A bar gone before the answer patches nothing and shows nothing; one bar runs one action at a time.
    void goneBeforeTheAnswer()
    {
        Gate gate;
        m_fake.gate = &gate;
        m_fake.code = u"no_pending"_s;
        setTaskActions(&m_fake);
        auto b = bar<DeadlineActionBar>(7, record(7), {u"commit"_s});
        b->run(0);
        // The first action is still held at the gate, so this second press is ignored and the log
        // stays at one call.
        b->run(0);
        QCOMPARE(m_fake.calls.size(), 1);
        const int serial = toasts()->serial();
        // Destroys the bar while its action is suspended.
        b.reset();
        // The waiting fake reads the code after the gate opens, so it now answers with success.
        // That would patch the card if the bar were still there, which makes the unchanged status
        // below meaningful.
        m_fake.code = u"ok"_s;
        gate.open();
        // Gives a late patch or toast time to show up before checking that there is none.
        QTest::qWait(50);
        QCOMPARE(meta(7).value(u"status"_s).toString(), u"pending"_s);
        QCOMPARE(toasts()->serial(), serial);
    }

    // The stored row, arriving by realtime, replaces what a card patched locally.
    void realtimeReplacesThePatch()
    {
        setTaskActions(&m_fake);
        m_fake.code = u"await_confirm"_s;
        auto b = bar<DeadlineActionBar>(8, record(8), {u"reportDone"_s});
        b->run(0);
        QTRY_VERIFY(!b->busy());
        QCOMPARE(meta(8).value(u"note"_s).toString(), u"Chờ chủ xác nhận"_s);
        // The fake changed just the local card, so the stored row is still unanswered. The real
        // backend action now commits to it, and the resulting row arrives through the joined
        // channel.
        BackendTaskActions backend;
        QCOMPARE(test::awaitTask(backend.confirmDeadline(record(8), cardMessage(8), false)).value_or(QString()), u"ok"_s);
        QTRY_COMPARE(meta(8).value(u"status"_s).toString(), u"confirmed"_s);
        // The note existed in the local patch alone. Its absence shows that the row's metadata
        // replaces the patched version instead of being merged into it.
        QVERIFY(!meta(8).contains(u"note"_s));
    }

    // Rejecting takes two steps: run() emits rejectNoteRequested and stays busy, and
    // answerRejectNote() then either cancels or sends. The fake accepts every answer, so one bar
    // can be used for several rounds.
    void leaveAnswers()
    {
        setLeaveActions(&m_fake);
        auto b = bar<LeaveActionBar>(13, record(13), {u"approve"_s, u"reject"_s});
        QSignalSpy asked(b.get(), &LeaveActionBar::rejectNoteRequested);

        // The dialog closed otherwise: nothing sent.
        b->run(1);
        QCOMPARE(asked.size(), 1);
        QVERIFY(b->busy());
        QCOMPARE(b->running(), 1);
        // False means that the dialog was dismissed. The bar is free again at once, without
        // waiting.
        b->answerRejectNote(false, QString());
        QVERIFY(!b->busy());
        QVERIFY(m_fake.calls.isEmpty());

        // An empty reason goes out empty and patches no note.
        b->run(1);
        // Blanks are trimmed away, so the log shows [], a note that is present but empty, and not
        // [null].
        b->answerRejectNote(true, u"   "_s);
        QTRY_VERIFY(!b->busy());
        QCOMPARE(m_fake.calls, QStringList{u"leave %1 no [] %2"_s.arg(record(13), cardMessage(13))});
        QCOMPARE(meta(13).value(u"status"_s).toString(), u"rejected"_s);
        QVERIFY(!meta(13).contains(u"note"_s));

        // A reason is kept; an approval has no note at all.
        m_fake.calls.clear();
        b->run(1);
        // The trimmed reason is what lands in the card.
        b->answerRejectNote(true, u" Thiếu người "_s);
        QTRY_VERIFY(!b->busy());
        QCOMPARE(meta(13).value(u"note"_s).toString(), u"Thiếu người"_s);
        b->run(0);
        QTRY_VERIFY(!b->busy());
        // The log holds the rejection as well, so the last entry is compared.
        QCOMPARE(m_fake.calls.last(), u"leave %1 yes [null] %2"_s.arg(record(13), cardMessage(13)));
    }

    // The fake merely echoes the record id, so record 19 serves for the cards 21, 22 and 24 alike.
    // The swap rows carry no message id in their call, yet the status of card 24 must still
    // change, so the bar has to patch its own card.
    void dutyAnswers_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("report, awaiting the manager") << 21 << u"reportDone"_s << u"await_confirm"_s
            << u"report %1 %2"_s.arg(record(19), cardMessage(21)) << u"done_reported"_s << u""_s;
        QTest::newRow("review done") << 22 << u"reviewDone"_s << u"ok"_s << u"review %1 done %2"_s.arg(record(19), cardMessage(22))
            << u"confirmed_done"_s << u""_s;
        // Card 22 has no status before it is reviewed, so after a refusal it reads as empty, while
        // the refused swap leaves "pending".
        QTest::newRow("review already done") << 22 << u"reviewMissed"_s << u"already_reviewed"_s
            << u"review %1 missed %2"_s.arg(record(19), cardMessage(22)) << u""_s << u"Buổi trực này đã được duyệt."_s;
        QTest::newRow("swap, no message id") << 24 << u"swapAccept"_s << u"ok"_s << u"swap %1 yes"_s.arg(record(19))
            << u"accepted"_s << u""_s;
        QTest::newRow("swap refused") << 24 << u"swapDecline"_s << u"already_decided"_s << u"swap %1 no"_s.arg(record(19))
            << u"pending"_s << u"Yêu cầu này đã được trả lời."_s;
    }
    // Same steps as deadlineAnswers(), with the card number taken from the row because the three
    // kinds of duty action sit on different cards.
    void dutyAnswers()
    {
        QFETCH(int, message);
        QFETCH(QString, action);
        QFETCH(QString, code);
        QFETCH(QString, call);
        QFETCH(QString, status);
        QFETCH(QString, toast);
        setDutyRosterActions(&m_fake);
        m_fake.code = code;
        auto b = bar<DutyActionBar>(message, record(19), {action});
        b->run(0);
        QTRY_VERIFY(!b->busy());
        QCOMPARE(m_fake.calls, QStringList{call});
        QCOMPARE(meta(message).value(u"status"_s).toString(), status);
        QCOMPARE(shownSince(m_serial), toast);
    }
};

} // namespace tst_workflow_card_bars

QTEST_MAIN(tst_workflow_card_bars::TestWorkflowCardBars)
#include "tst_workflow_card_bars.moc"
