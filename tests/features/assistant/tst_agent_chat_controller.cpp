// The assistant chat controller against a scripted channel on a fake clock, with its configuration in
// the real preferences and secret store and its sessions in real files: events filed under their
// sessions, replays, permission cards, the stream's retries, sends and their failures, time-outs,
// titles, deletion and the debounced save.
#include "await_task.h"
#include "test_env.h"

#include "features/assistant/chat/agent_chat_controller.h"
#include "features/assistant/chat/agent_config_controller.h"
#include "utils/clock.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_agent_chat_controller {

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;

namespace {

// Drives the chat controller through its Parts: a channel factory, a session store in a temporary
// directory and a user id. The scripted channels record in one Script what the controller asks and
// answer from its flags, while the tests play the server by calling the stored stream callbacks.
// Debounce, retry and time-out run on the fake clock, but the secret store and file work need real
// waiting, hence the mix of advance, QTRY macros and waitForWrites. This service name goes to each
// configuration controller here, so one can read back the secret another stored.
const QString kSecretService = QStringLiteral("kestrovane-test-assistant");

// What the controller did to the bridge, and what the bridge answers.
struct Script
{
    // One opening of the event stream. Entries stay after the stream has ended, so the length of
    // `streams` counts openings and a retry shows as growth.
    struct Stream
    {
        qint64 since = 0;
        AgentChatChannel::OnEvent onEvent;
        AgentChatChannel::OnEnded onEnded;
        QPointer<QObject> handle;
    };
    struct Sent
    {
        QString text;
        QString conv;
        bool withImage = false;
        QString imageName;
        bool resume = false;
    };
    QList<Stream> streams;
    QList<Sent> sent;
    QList<std::pair<QString, bool>> answers;
    // Counts constructions and does not fall when a channel is destroyed, so a rebuild shows as
    // one more.
    int channels = 0;
    // Both flags are read when a call is made, so a test can change them after start().
    bool sendOk = true;
    bool answerOk = true;

    // Needs at least one opened stream; QList::last must not be called on an empty list.
    Stream &last() { return streams.last(); }
};

class ScriptedChannel final : public AgentChatChannel
{
public:
    explicit ScriptedChannel(Script *script) : m_script(script) { ++script->channels; }
    QObject *openEvents(qint64 since, OnEvent onEvent, OnEnded onEnded, QObject *parent) override
    {
        // The callbacks are only stored here and run when a test calls them. The plain QObject
        // stands for the open stream and belongs to the parent the controller passed in.
        auto *handle = new QObject(parent);
        m_script->streams.append({since, std::move(onEvent), std::move(onEnded), handle});
        return handle;
    }
    QCoro::Task<Result<void>> send(QString text, QString conv, std::optional<QByteArray> imageBytes, QString imageName,
                                   bool resume) override
    {
        // Recorded before the result is chosen, so `sent` holds failed sends too.
        m_script->sent.append({text, conv, imageBytes.has_value(), imageName, resume});
        if (m_script->sendOk)
            co_return Result<void>();
        co_return Error::timeout();
    }
    QCoro::Task<Result<void>> respondPermission(QString requestId, bool allow) override
    {
        m_script->answers.append({requestId, allow});
        if (m_script->answerOk)
            co_return Result<void>();
        co_return Error::network(QStringLiteral("down"));
    }
    QString fileUrl(const QString &id) const override { return QStringLiteral("http://127.0.0.1:5/file?t=tok&id=") + id; }

private:
    // Not owned. It points to the fixture's own member, which init resets by assignment, so the
    // address stays valid across channels and rebuilds.
    Script *m_script;
};

// A seq of 0 stands for an event without a number, and an empty conv leaves the choice of session
// to the controller.
AgentReply reply(qint64 seq, std::optional<QString> conv, const QString &text)
{
    AgentReply r;
    r.seq = seq;
    r.conv = std::move(conv);
    r.text = text;
    return r;
}

AgentPermission permission(qint64 seq, std::optional<QString> conv, const QString &id)
{
    AgentPermission p;
    p.seq = seq;
    p.conv = std::move(conv);
    p.requestId = id;
    p.toolName = QStringLiteral("Bash");
    return p;
}

// Keeps message order and includes notices and the user's own messages, so one comparison checks
// content, order and count.
QStringList texts(const AgentSession &s)
{
    QStringList out;
    for (const AgentMessage &m : s.messages)
        out.append(m.text);
    return out;
}

} // namespace

class TestAgentChatController : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AgentConfigController> m_config;
    std::unique_ptr<AgentChatController> m_chat;
    Script m_script;

    // Gives a task without a value a result that awaitTask can return. True says only that the
    // task ended; whether the action succeeded has to be read from the controller's state.
    static bool run(QCoro::Task<> task)
    {
        // The task is a parameter and not a capture, because a coroutine moves its parameters into
        // its frame, while captures stay in the lambda object.
        auto wrap = [](QCoro::Task<> t) -> QCoro::Task<bool> {
            co_await std::move(t);
            co_return true;
        };
        return awaitTask(wrap(std::move(task))).value_or(false);
    }
    // Saving counts as a change even when the values are the ones already stored, so tests call
    // this again to force a rebuild.
    bool configure()
    {
        return awaitTask(m_config->save(QStringLiteral("http://127.0.0.1:5"), QStringLiteral("tok"))).value_or(false);
    }
    // A controller on a configured bridge whose stream is open.
    [[nodiscard]] bool start(const QString &user = QStringLiteral("u1"))
    {
        if (!configure())
            return false;
        AgentChatController::Parts parts;
        // A rebuild calls the factory again, and the new channel writes to the same script, so the
        // record runs on across rebuilds.
        parts.channels = [this](const QString &, const QString &) { return std::make_shared<ScriptedChannel>(&m_script); };
        parts.store = AgentSessionStore(m_dir->path());
        parts.userId = user;
        m_chat = std::make_unique<AgentChatController>(m_config.get(), std::move(parts));
        // Taken after construction, so the wait relies on the controller opening its stream later,
        // from the event loop. A stream opened inside the constructor would already be counted and
        // the wait would run out.
        const qsizetype before = m_script.streams.size();
        return QTest::qWaitFor([&] { return m_script.streams.size() > before; }, 5000);
    }
    const AgentChatState &state() const { return m_chat->state(); }
    // Dereferences the active session, so one must exist; an unconfigured controller has no
    // sessions at all.
    const AgentSession &active() const { return *state().active(); }
    // Goes to the newest stream and calls the controller directly, so its effect can be checked on
    // the next line without waiting.
    void deliver(const AgentEvent &e) { m_script.last().onEvent(e); }
    // Lets the debounced save fire and reach the disk.
    void flushSave()
    {
        // The clock must move first: that fires the timer which starts the write, and only then is
        // there something to wait for.
        m_clock->advance(AgentChatController::kSaveDelayMs);
        AgentSessionStore::waitForWrites();
    }
    // Follows the current sessionsKey, so a test that changes the user has to take the path of the
    // old one beforehand.
    QString storedPath() const { return AgentSessionStore(m_dir->path()).pathFor(m_chat->sessionsKey()); }

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }
    void init()
    {
        // Without this, a URL saved by one test would carry over into the next.
        QSettings().clear();
        m_clock = std::make_unique<FakeClock>();
        // Installed before the configuration and the controller exist, so that what they schedule
        // runs on fake time.
        setClock(m_clock.get());
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<AgentConfigController>(kSecretService);
        m_script = Script{};
    }
    void cleanup()
    {
        // The order matters. The controller goes first because it holds a pointer to the
        // configuration; writes under way finish while their directory still exists; and the clock
        // is uninstalled before it is destroyed, so no dangling pointer stays behind.
        m_chat.reset();
        AgentSessionStore::waitForWrites();
        m_config.reset();
        setClock(nullptr);
        m_clock.reset();
    }

    void configurationStoredAndReadBack()
    {
        QVERIFY(configure());
        // A second instance starts with nothing in memory, so its values can only come from the
        // preferences and the secret store.
        AgentConfigController fresh(kSecretService);
        QVERIFY(run(fresh.load()));
        QCOMPARE(fresh.url(), u"http://127.0.0.1:5"_qs);
        QCOMPARE(fresh.token(), u"tok"_qs);
        QVERIFY(fresh.configured());
        // Blank URL: stored empty, not configured.
        QVERIFY(awaitTask(m_config->save(u"   "_qs, u"tok"_qs)).value_or(false));
        QCOMPARE(m_config->url(), QString());
        QVERIFY(!m_config->configured());
    }

    void loadFinishingAfterSetConfigIsDropped()
    {
        QVERIFY(configure());
        AgentConfigController fresh(kSecretService);
        auto loading = fresh.load(); // waits for the secret store
        QVERIFY(awaitTask(fresh.save(u"http://other:9"_qs, u"new"_qs)).value_or(false));
        QVERIFY(run(std::move(loading)));
        QCOMPARE(fresh.url(), u"http://other:9"_qs);
        QCOMPARE(fresh.token(), u"new"_qs);
    }

    void storedUrlWithoutTokenIsNotConfigured()
    {
        QSettings().setValue(AgentConfigController::kUrlKey, u"http://h:1"_qs);
        // Saving an empty token overwrites the secret. init clears only the preferences, so a
        // token from an earlier test could still be there under the same service name.
        QVERIFY(awaitTask(m_config->save(u"http://h:1"_qs, QString())).value_or(false));
        AgentConfigController fresh(kSecretService);
        QVERIFY(run(fresh.load()));
        QCOMPARE(fresh.url(), u"http://h:1"_qs);
        QVERIFY(!fresh.configured());
    }

    void sameValuesAgainRebuild()
    {
        QVERIFY(start());
        const int builds = m_chat->buildCount();
        // The address and token stay equal, so comparing them would show nothing; the generation
        // goes up by one all the same, and that comes with a rebuild.
        const quint64 generation = m_config->generation();
        QVERIFY(configure());
        QCOMPARE(m_config->generation(), generation + 1);
        QCOMPARE(m_chat->buildCount(), builds + 1);
        // The build count has already risen by now, while the new stream needs further turns of
        // the event loop.
        QTRY_COMPARE(m_script.streams.size(), 2);
        QCOMPARE(m_script.channels, 2);
    }

    void unconfiguredDoesNothing()
    {
        AgentChatController::Parts parts;
        parts.channels = [this](const QString &, const QString &) { return std::make_shared<ScriptedChannel>(&m_script); };
        parts.store = AgentSessionStore(m_dir->path());
        // Built by hand because start() would configure the bridge first and then wait for a
        // stream.
        m_chat = std::make_unique<AgentChatController>(m_config.get(), std::move(parts));
        QVERIFY(!m_chat->configured());
        QVERIFY(state().sessions.isEmpty());
        run(m_chat->sendMessage(u"hi"_qs));
        m_chat->newSession();
        m_chat->reconnect();
        run(m_chat->respondPermission(u"r"_qs, true));
        QVERIFY(state().sessions.isEmpty());
        // Not even the factory was called, so none of the actions above got as far as building a
        // channel.
        QCOMPARE(m_script.channels, 0);
    }

    void seqOrdersEvents()
    {
        QVERIFY(start());
        const QString id = active().id;
        // The second 7 is not above the last number seen, so its text is dropped as a repeat.
        // Events with 0 skip that check, so both identical ones stay, which makes three messages.
        deliver(reply(7, id, u"bảy"_qs));
        deliver(reply(7, id, u"bảy lại"_qs));
        deliver(reply(0, id, u"không số"_qs));
        deliver(reply(0, id, u"không số"_qs));
        QCOMPARE(texts(active()), QStringList({u"bảy"_qs, u"không số"_qs, u"không số"_qs}));
        QCOMPARE(active().messages.at(0).seq, 7);
        // An unknown conversation is dropped, but its number counts.
        deliver(reply(8, u"nobody"_qs, u"lạc"_qs));
        // The dropped event has already moved the last number to 8, so this one counts as a repeat
        // and the session stays at three messages.
        deliver(reply(8, id, u"tám"_qs));
        QCOMPARE(active().messages.size(), 3);
        QCOMPARE(m_chat->lastSeq(), 8);
        // Without a conversation: the active session.
        deliver(reply(9, std::nullopt, u"chín"_qs));
        QCOMPARE(texts(active()).last(), u"chín"_qs);
        QVERIFY(!active().hasUnread);
    }

    void oneCardPerRequest()
    {
        QVERIFY(start());
        const QString first = active().id;
        m_chat->newSession();
        const QString second = active().id;
        deliver(permission(1, first, u"r1"_qs));
        // The rising numbers 1 and 2 let both events past the repeat check, so the single card can
        // only come from comparing request ids across sessions.
        deliver(permission(2, second, u"r1"_qs));
        int cards = 0;
        for (const AgentSession &s : state().sessions)
            cards += int(s.pending.size());
        QCOMPARE(cards, 1);
        QVERIFY(run(m_chat->respondPermission(u"r1"_qs, true)));
        QCOMPARE(m_script.answers.size(), 1);
        QCOMPARE(m_script.answers.at(0), std::make_pair(u"r1"_qs, true));
        // An answered request never comes back, even after a rebuild replays it.
        QVERIFY(configure());
        QTRY_COMPARE(m_script.streams.size(), 2);
        // A rebuild reads from 0 again, so the number 1 no longer marks this event as old; the
        // request id has to be remembered as answered.
        deliver(permission(1, std::nullopt, u"r1"_qs));
        for (const AgentSession &s : state().sessions)
            QVERIFY(s.pending.isEmpty());
    }

    void failedAnswerSetsItsError()
    {
        QVERIFY(start());
        deliver(permission(1, std::nullopt, u"r1"_qs));
        m_script.answerOk = false;
        // The task ends normally even though the channel reports a failure. The failure shows in
        // the state's error, and the card goes away all the same.
        QVERIFY(run(m_chat->respondPermission(u"r1"_qs, false)));
        QCOMPARE(state().error, AgentChatController::kPermissionError);
        QVERIFY(active().pending.isEmpty());
    }

    void lostContextNoticeComesFirst()
    {
        QVERIFY(start());
        AgentReply r = reply(3, active().id, u"xin chào"_qs);
        // One reply with this flag adds two messages: the notice, whose id starts with sys_, and
        // then the reply itself, whose id starts with a_.
        r.ctxLost = true;
        r.ctxUsed = 90000;
        r.ctxWindow = 200000;
        r.files = {AgentFile{u"f1"_qs}};
        deliver(r);
        QCOMPARE(texts(active()), QStringList({AgentChatController::kCtxLostNotice, u"xin chào"_qs}));
        QVERIFY(active().messages.at(0).id.startsWith(u"sys_"_qs));
        QVERIFY(active().messages.at(1).id.startsWith(u"a_"_qs));
        // File ids become addresses through the channel's fileUrl.
        QCOMPARE(active().messages.at(1).imageUrls, QStringList({u"http://127.0.0.1:5/file?t=tok&id=f1"_qs}));
        // 90000 used of 200000 gives 0.45.
        QCOMPARE(active().contextFraction().value(), 0.45);
    }

    void replyToAnotherSessionIsUnread()
    {
        QVERIFY(start());
        const QString first = active().id;
        m_chat->newSession();
        const QString second = active().id;
        // The second session is active here, so a reply for the first must be filed there without
        // taking the focus.
        deliver(reply(1, first, u"cho phiên đầu"_qs));
        QCOMPARE(*state().activeId, second);
        // A new session goes to the front of the list, which puts the first one at index 1.
        QVERIFY(state().sessions.at(1).hasUnread);
        m_chat->selectSession(first);
        QVERIFY(!active().hasUnread);
    }

    void wrongTokenStopsRetrying()
    {
        QVERIFY(start());
        Error refused;
        refused.kind = Error::Kind::Http;
        refused.httpStatus = 401;
        m_script.last().onEnded(refused);
        QVERIFY(!state().connected);
        QCOMPARE(state().error, AgentChatController::kTokenError);
        // A minute passes with no new stream, so the refusal left no retry timer behind. Only
        // reconnect opens one, at once, and clears the error with it.
        m_clock->advance(60000);
        QCOMPARE(m_script.streams.size(), 1);
        m_chat->reconnect();
        QCOMPARE(m_script.streams.size(), 2);
        QVERIFY(!state().error);
        QVERIFY(state().connected);
        // A second refusal brings the error back, so clearing it in reconnect does not switch the
        // check off.
        m_script.last().onEnded(refused);
        QCOMPARE(state().error, AgentChatController::kTokenError);
    }

    void otherFailuresRetryAfterThreeSeconds()
    {
        QVERIFY(start());
        m_script.last().onEnded(Error::network(u"reset"_qs));
        QVERIFY(!state().connected);
        // A lost connection shows only as not connected; no error is set, since a retry follows by
        // itself.
        QVERIFY(!state().error);
        // Pins the delay to the millisecond: nothing one short of it, a new stream exactly on it.
        m_clock->advance(AgentChatController::kReconnectMs - 1);
        QCOMPARE(m_script.streams.size(), 1);
        m_clock->advance(1);
        QCOMPARE(m_script.streams.size(), 2);
        QVERIFY(state().connected);
        // The server ending the stream: the same.
        deliver(reply(4, std::nullopt, u"x"_qs));
        m_script.last().onEnded(std::nullopt);
        m_clock->advance(AgentChatController::kReconnectMs);
        QCOMPARE(m_script.streams.size(), 3);
        // The retry asks from the last number seen, 4, and not from 0 as after a rebuild.
        QCOMPARE(m_script.last().since, 4);
    }

    void sendingAndTheReplyTimeout()
    {
        QVERIFY(start());
        QVERIFY(run(m_chat->sendMessage(u"  Xin chào\nabc  "_qs)));
        QCOMPARE(m_script.sent.size(), 1);
        // Outer spaces are trimmed but the inner line break is kept; the title takes only the
        // first line.
        QCOMPARE(m_script.sent.at(0).text, u"Xin chào\nabc"_qs);
        QCOMPARE(m_script.sent.at(0).conv, active().id);
        // The first message of a session goes out with resume false, the second with resume true.
        QVERIFY(!m_script.sent.at(0).resume);
        QCOMPARE(active().title, u"Xin chào"_qs);
        QVERIFY(active().awaitingReply);
        // `sending` falls as soon as the bridge has accepted the message, while awaitingReply
        // holds until a reply or the time-out.
        QVERIFY(!active().sending);
        QVERIFY(run(m_chat->sendMessage(u"lần hai"_qs)));
        QVERIFY(m_script.sent.at(1).resume);
        // The clock has not moved since the second send, so the full limit is still ahead: two
        // messages one millisecond before it, the notice as a third on it.
        m_clock->advance(AgentChatController::kReplyTimeoutMs - 1);
        QCOMPARE(active().messages.size(), 2);
        m_clock->advance(1);
        QCOMPARE(texts(active()).last(), AgentChatController::kTimeoutNotice);
        QVERIFY(!active().awaitingReply);
        // A reply before the limit cancels it.
        QVERIFY(run(m_chat->sendMessage(u"lần ba"_qs)));
        deliver(reply(1, std::nullopt, u"đây"_qs));
        // Had the timer outlived the reply, the notice would now be the last text.
        m_clock->advance(AgentChatController::kReplyTimeoutMs);
        QCOMPARE(texts(active()).last(), u"đây"_qs);
    }

    void failedSendKeepsTheMessage()
    {
        QVERIFY(start());
        m_script.sendOk = false;
        // The scripted failure is itself a time-out error, yet it shows as a send error and adds
        // no time-out notice to the session.
        QVERIFY(run(m_chat->sendMessage(u"hi"_qs)));
        QCOMPARE(state().error, AgentChatController::kSendError);
        QCOMPARE(texts(active()), QStringList({u"hi"_qs}));
        QVERIFY(!active().awaitingReply);
        QVERIFY(!active().sending);
        // The failed send must not leave a reply timer running, so the count stays at one after
        // the whole limit.
        m_clock->advance(AgentChatController::kReplyTimeoutMs);
        QCOMPARE(active().messages.size(), 1);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("first line") << u"Xin chào\nabc"_qs << u"Xin chào"_qs;
        // 39 letters, a space and 10 more make 50 characters. The title keeps the 39 and adds an
        // ellipsis with no space before it, so it is 40 long.
        QTest::newRow("50 characters") << (QString(39, u'a') + u" " + QString(10, u'b')) << (QString(39, u'a') + QChar(0x2026));
        // The limit is inclusive: 40 characters stay whole and get no ellipsis.
        QTest::newRow("exactly 40") << QString(40, u'c') << QString(40, u'c');
    }
    void titles()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(AgentChatController::snippet(text), title);
    }

    void imageOnlyMessage()
    {
        QVERIFY(start());
        // The hex escape ends before P, which is not a hex digit, so the array holds exactly four
        // bytes.
        QVERIFY(run(m_chat->sendMessage(QString(), QByteArray("\x89PNG", 4), u"anh_dan.png"_qs)));
        QCOMPARE(active().title, AgentChatController::kImageOnly);
        QCOMPARE(texts(active()), QStringList({AgentChatController::kImageOnly}));
        // The placeholder is for display only: title and message show it, while the bridge gets an
        // empty text.
        QCOMPARE(m_script.sent.at(0).text, QString());
        QVERIFY(m_script.sent.at(0).withImage);
        // With neither text nor image nothing is sent, so the count stays at one.
        QVERIFY(run(m_chat->sendMessage(u"   "_qs)));
        QCOMPARE(m_script.sent.size(), 1);
    }

    void deletingTheOnlySessionLeavesAFreshOne()
    {
        QVERIFY(start());
        QVERIFY(run(m_chat->sendMessage(u"hi"_qs)));
        const QString old = active().id;
        m_chat->deleteSession(old);
        QCOMPARE(state().sessions.size(), 1);
        QVERIFY(active().id != old);
        QVERIFY(active().messages.isEmpty());
        flushSave();
        // An empty session is not worth a file: none exists even after the save delay has passed.
        QVERIFY(!QFile::exists(storedPath()));
    }

    void saveIsDebouncedAndSurvivesARestart()
    {
        QVERIFY(start());
        QVERIFY(run(m_chat->sendMessage(u"hi"_qs)));
        deliver(reply(5, std::nullopt, u"chào"_qs));
        m_clock->advance(AgentChatController::kSaveDelayMs - 1);
        // Rules out a write still under way, so the missing file means that the save has not
        // begun.
        AgentSessionStore::waitForWrites();
        QVERIFY(!QFile::exists(storedPath()));
        flushSave();
        QVERIFY(QFile::exists(storedPath()));
        // A new controller for the same user finds the session, active.
        const QString id = active().id;
        m_chat.reset();
        // Drops the callbacks of the destroyed controller, so last() cannot return one of them.
        m_script.streams.clear();
        QVERIFY(start());
        QTRY_COMPARE(state().sessions.size(), 1);
        QCOMPARE(active().id, id);
        QCOMPARE(texts(active()), QStringList({u"hi"_qs, u"chào"_qs}));
        // Another user sees none of it.
        m_chat->setUserId(u"u2"_qs);
        // The list was cleared above, so start() opened the first stream and the change of user
        // the second.
        QTRY_COMPARE(m_script.streams.size(), 2);
        QVERIFY(active().messages.isEmpty());
    }

    // A message and a reply that came just before a rebuild (new configuration, other user) are stored
    // under the key they belong to, and come back after a new configuration.
    void rebuildKeepsThePendingSave_data()
    {
        QTest::addColumn<bool>("otherUser");
        QTest::newRow("new configuration") << false;
        QTest::newRow("other user") << true;
    }
    void rebuildKeepsThePendingSave()
    {
        QFETCH(bool, otherUser);
        QVERIFY(start());
        QVERIFY(run(m_chat->sendMessage(u"hi"_qs)));
        deliver(reply(3, std::nullopt, u"chào"_qs));
        const QString path = storedPath();
        // The save is one millisecond from due and the clock stands still until flushSave, so a
        // file found before then was written by the rebuild itself.
        m_clock->advance(AgentChatController::kSaveDelayMs - 1);
        if (otherUser)
            m_chat->setUserId(u"u2"_qs);
        else
            QVERIFY(configure());
        AgentSessionStore::waitForWrites();
        const auto read = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = read();
        const std::optional<QList<AgentSession>> stored = AgentSessionStore::decode(before, m_clock->now());
        // Decoding gives no value when it fails, so this has to hold before the first session is
        // read.
        QVERIFY(stored && stored->size() == 1);
        QCOMPARE(texts(stored->first()), QStringList({u"hi"_qs, u"chào"_qs}));
        if (otherUser) {
            QVERIFY(storedPath() != path);
            // The new user has only an empty fresh session, which gets no file.
            QVERIFY(!QFile::exists(storedPath()));
        } else {
            // The same configuration and user give the same key, so the rebuilt controller loads
            // these sessions back, a little later through the event loop.
            QTRY_COMPARE(texts(active()), QStringList({u"hi"_qs, u"chào"_qs}));
        }
        // The fresh state of the rebuild is never written over them.
        flushSave();
        QCOMPARE(read(), before);
    }

    void replaysAreNotAppliedTwice()
    {
        QVERIFY(start());
        const QString id = active().id;
        QVERIFY(run(m_chat->sendMessage(u"hi"_qs)));
        deliver(reply(7, id, u"trả lời"_qs));
        flushSave();
        // A snapshot of the exact bytes, so that the comparison further down catches a doubled
        // message as well as a changed flag.
        const QByteArray before = [&] {
            QFile f(storedPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // The same server replays from 0 after a rebuild.
        m_chat->newSession();
        QVERIFY(configure());
        QTRY_COMPARE(m_script.streams.size(), 2);
        // The empty session added just before was not stored, so only the saved one comes back.
        QTRY_COMPARE(state().sessions.size(), 1);
        QCOMPARE(m_script.last().since, 0);
        // The stream was opened from 0, so its own numbering does not mark 7 as old; the repeat
        // has to be recognised from what the stored session kept.
        deliver(reply(7, id, u"trả lời"_qs));
        QCOMPARE(texts(active()), QStringList({u"hi"_qs, u"trả lời"_qs}));
        QVERIFY(!active().hasUnread);
        flushSave();
        QFile f(storedPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // A reply that came while no stream was open (new number) is applied.
        deliver(reply(8, id, u"mới"_qs));
        QCOMPARE(texts(active()).last(), u"mới"_qs);
    }
};

} // namespace tst_agent_chat_controller

// The class lives in a named namespace, so it is qualified here. The generated moc file is
// included after it because the meta-object code needs the full class definition.
QTEST_GUILESS_MAIN(tst_agent_chat_controller::TestAgentChatController)
#include "tst_agent_chat_controller.moc"
