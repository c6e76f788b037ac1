// Calls end to end, on the local backend and its media stand-in: two signed-in program instances, each in a
// process of its own with its own session and call stack as the program builds it (the in-app notifier that
// announces a call, the incoming-call page's state, the call controller, and the call window bridge, which
// starts the real call window program with the stand-in engine), and a third participant, a headless page
// on the stand-in, that places the calls and joins them as the app of another platform would.
//
// The test program is its own client: run with "--client <user>" it is one program instance, driven over
// its standard input and answering on its standard output, one JSON object a line. Everything runs in a
// network namespace of its own, where the local backend takes the port the built-in deployment names, so
// that the call windows, which know no other address, meet its relay; long timers of the clients (the ring
// and connect time-outs) wait on a clock that the test moves on.
#include "devbackend_process.h"
#include "rtc_signal_client.h"
#include "rtc_standin_page.h"
#include "seed_ids.h"
#include "test_env.h"

#include "app/app_features.h"
#include "app/notifier/in_app_notifier.h"
#include "config/deployment.h"
#include "features/auth/providers/auth_controller.h"
#include "features/calls/engine/rtc_engine.h"
#include "features/calls/incoming/incoming_call_controller.h"
#include "features/calls/incoming/ring_timeouts.h"
#include "features/calls/log/call_debug_log.h"
#include "features/calls/providers/call_controller.h"
#include "features/calls/providers/call_providers.h"
#include "features/calls/window/call_window_bridge.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/file_session_storage.h"
#include "services/backend/realtime_guard.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <map>

#include <unistd.h>

using namespace kv;
using namespace Qt::StringLiterals;
using kv::test::kRtcEventWaitMs;
using kv::test::kRtcMediaWaitMs;
using kv::test::RtcStandinPages;

namespace {

// Real time for short waits (retries, the realtime client's own short timers); timers of 15 s and more
// (the ring time-out, the connect time-out, the token request's limit) run only when the test moves the
// clock on, so that a slow machine never runs into them and the test decides when a ring runs out.
class HoldingClock final : public Clock
{
public:
    static constexpr qint64 kHeldFromMs = 15000;

    QDateTime now() const override { return m_real.now().addMSecs(m_moved); }
    TimerId schedule(qint64 delayMs, std::function<void()> fn) override
    {
        const TimerId id = m_next++;
        if (delayMs < kHeldFromMs) {
            m_realIds[id] = m_real.schedule(delayMs, [this, id, fn = std::move(fn)] {
                m_realIds.erase(id);
                fn();
            });
        } else {
            m_held[id] = {m_moved + delayMs, std::move(fn)};
        }
        return id;
    }
    void cancel(TimerId id) override
    {
        if (const auto it = m_realIds.find(id); it != m_realIds.end()) {
            m_real.cancel(it->second);
            m_realIds.erase(it);
        }
        m_held.erase(id);
    }
    // Moves time on by ms and runs the held timers that fall due, in order of their due time.
    void advance(qint64 ms)
    {
        m_moved += ms;
        for (;;) {
            auto due = m_held.end();
            for (auto it = m_held.begin(); it != m_held.end(); ++it) {
                if (it->second.first <= m_moved && (due == m_held.end() || it->second.first < due->second.first))
                    due = it;
            }
            if (due == m_held.end())
                return;
            const std::function<void()> fn = std::move(due->second.second);
            m_held.erase(due);
            fn();
        }
    }

private:
    SystemClock m_real;
    qint64 m_moved = 0; // how far the test moved the clock on; held timers count only this
    TimerId m_next = 1;
    std::map<TimerId, TimerId> m_realIds;
    std::map<TimerId, std::pair<qint64, std::function<void()>>> m_held;
};

QJsonArray uidArray(const auto &uids)
{
    QJsonArray a;
    for (const qint64 uid : uids)
        a.append(double(uid));
    return a;
}

// ---- one program instance ("--client <user>")

class ClientInstance : public QObject
{
public:
    explicit ClientInstance(QString user) : m_user(std::move(user)) {}

    int run()
    {
        setClock(&m_clock);
        installAppFeatures();
        setAppVisibilitySource(&m_visibility);
        m_visibility.windowStateChanged(true, false, true); // the window is in front of the user
        setCallLogDirectoryForTesting(m_dir.path());
        CallWindowBridge::setDefaultHostFactory([] { return CallWindowBridge::processHost(QStringLiteral(KESTROVANE_CALL_WINDOW_PROGRAM)); });
        const QString url = deployment().backendUrl;
        m_store = std::make_unique<FileSessionStorage>(m_dir.path(), url);
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{QUrl(url), deployment().anonKey, m_store.get(), std::make_shared<supabase::PlainHttpClient>(), false});
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        // What the program keeps while someone is signed in, the call window's bridge among them.
        m_keep.push_back(m_container->listen(allGroupsProvider, {}));
        m_keep.push_back(m_container->listen(routerProvider, {}));
        m_keep.push_back(m_container->listen(inAppNotifierProvider, {}));
        m_keep.push_back(m_container->listen(activeCallProvider, {}));
        m_keep.push_back(m_container->listen(incomingCallProvider, {}));
        m_keep.push_back(m_container->listen(callEndedStateProvider, {}));
        m_keep.push_back(m_container->listen(ringTimeoutsProvider, {}));
        m_keep.push_back(m_container->listen(callWindowBridgeProvider, {}));

        m_input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        connect(m_input.get(), &QSocketNotifier::activated, this, [this] { readInput(); });
        m_out.open(stdout, QIODevice::WriteOnly);
        signIn();
        const int code = QCoreApplication::exec();
        m_pages.clear();
        m_keep.clear();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        setClock(nullptr);
        return code;
    }

private:
    QCoro::Task<> signIn()
    {
        AuthController *auth = m_container->read(authControllerProvider).get();
        QCoro::Task<Result<void>> initializing = m_client->initialize();
        (void)co_await initializing;
        QCoro::Task<std::optional<QString>> signingIn = auth->signIn(m_user, test::seed::kPassword, false);
        const std::optional<QString> failed = co_await signingIn;
        m_signedIn = !failed && !m_container->read(currentUserIdProvider)->isEmpty();
        if (AppRouter *router = m_container->read(routerProvider).get())
            connect(router, &AppRouter::pagesChanged, this, [this] { followRoute(); });
    }

    // The incoming-call page as the router opens it: its state starts (it rings and loads the call), and
    // it leaves the way the page does.
    void followRoute()
    {
        if (!m_signedIn)
            return;
        AppRouter *router = m_container->read(routerProvider).get();
        const QString prefix = u"/call/incoming/"_s;
        if (!router || !router->currentPath().startsWith(prefix))
            return;
        const QString callId = router->currentPath().mid(prefix.size());
        if (m_pages.contains(callId) && m_pages.value(callId))
            return;
        auto *page = new IncomingCallViewController(this);
        page->setCallId(callId);
        m_pages.insert(callId, page);
        connect(page, &IncomingCallViewController::acceptedRequested, this, [this, page] {
            m_outcomes.insert(page->callId(), u"accepted"_s);
            if (AppRouter *r = m_container->read(routerProvider).get()) {
                r->pop();
                r->push(u"/call"_s);
            }
        });
        connect(page, &IncomingCallViewController::dismissRequested, this, [this, page] {
            m_outcomes.insert(page->callId(), u"dismissed"_s);
            if (AppRouter *r = m_container->read(routerProvider).get(); r && r->canPop())
                r->pop();
            page->deleteLater();
        });
        page->start(m_container.get());
    }

    void readInput()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_input->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        m_pending.append(buffer, n);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QJsonObject command = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            handle(command);
        }
    }

    void reply(const QJsonObject &command, QJsonObject answer)
    {
        answer.insert(u"id"_s, command.value(u"id"_s));
        m_out.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
        m_out.flush();
    }

    void handle(const QJsonObject &command)
    {
        const QString what = command.value(u"cmd"_s).toString();
        const QString callId = command.value(u"call"_s).toString();
        if (what == u"status") {
            reply(command, status(callId));
        } else if (what == u"answer" || what == u"decline") {
            // The page's "Nghe" or "Từ chối"; the page must be open.
            QPointer<IncomingCallViewController> page = m_pages.value(callId);
            if (page && page->loaded()) {
                if (what == u"answer")
                    page->accept();
                else
                    page->decline();
            }
            reply(command, QJsonObject{{u"done"_s, bool(page && page->loaded())}});
        } else if (what == u"window") {
            // A button of the call window: the method the window sends over its channel.
            const std::shared_ptr<CallWindowBridge> bridge = m_container->read(callWindowBridgeProvider);
            press(QPointer<ClientInstance>(this), bridge,
                  WindowCall{bridge->windowId().value_or(0), command.value(u"method"_s).toString(), command.value(u"argument"_s)},
                  command);
        } else if (what == u"advance") {
            m_clock.advance(qint64(command.value(u"ms"_s).toDouble()));
            reply(command, {});
        } else if (what == u"log") {
            QFile log(QDir(m_dir.path()).filePath(u"call_debug_log.txt"_s));
            reply(command, QJsonObject{{u"log"_s, log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString()}});
        } else {
            reply(command, QJsonObject{{u"error"_s, u"unknown command"_s}});
        }
    }

    static QCoro::Task<> press(QPointer<ClientInstance> self, std::shared_ptr<CallWindowBridge> bridge, WindowCall call,
                               QJsonObject command)
    {
        QCoro::Task<Result<QJsonValue>> acting = bridge->handleAction(std::move(call));
        const Result<QJsonValue> done = co_await acting;
        QJsonObject answer;
        answer.insert(u"done"_s, done.ok());
        if (self)
            self->reply(command, answer);
    }

    // What this instance shows of the call `callId` (and of the call in progress).
    QJsonObject status(const QString &callId)
    {
        followRoute();
        QJsonObject s{{u"signedIn"_s, m_signedIn}};
        const std::shared_ptr<InAppNotifier> notifier = m_container->read(inAppNotifierProvider);
        s.insert(u"listening"_s, notifier && notifier->guard() && notifier->guard()->channel()
                                     && notifier->guard()->channel()->state() == supabase::RealtimeChannel::State::Joined);
        const std::shared_ptr<AllGroupsNotifier> groups = m_container->read(allGroupsProvider);
        s.insert(u"groupsLoaded"_s, groups && groups->hasList());
        if (AppRouter *router = m_container->read(routerProvider).get())
            s.insert(u"route"_s, router->currentPath());
        if (const std::shared_ptr<RingTimeouts> rings = m_container->read(ringTimeoutsProvider))
            s.insert(u"ringing"_s, rings->isArmed(callId));
        const QPointer<IncomingCallViewController> page = m_pages.value(callId);
        s.insert(u"pageLoaded"_s, page && page->loaded());
        s.insert(u"pageOutcome"_s, m_outcomes.value(callId));
        const std::shared_ptr<CallController> calls = m_container->read(activeCallProvider);
        if (calls && calls->state()) {
            const CallState &st = *calls->state();
            s.insert(u"call"_s, QJsonObject{{u"id"_s, st.call.id()},
                                            {u"phase"_s, st.phase},
                                            {u"myUid"_s, double(st.myUid)},
                                            {u"micMuted"_s, st.micMuted},
                                            {u"cameraOn"_s, st.cameraOn},
                                            {u"remoteUids"_s, uidArray(st.remoteUids)},
                                            {u"remoteVideoOn"_s, uidArray(st.remoteVideoOn)},
                                            {u"remoteSpeaking"_s, uidArray(st.remoteSpeakingUids)},
                                            {u"mediaJoined"_s, calls->mediaJoined()}});
        }
        if (const std::shared_ptr<CallEndedStateNotifier> ended = m_container->read(callEndedStateProvider); ended && ended->state())
            s.insert(u"ended"_s, QJsonObject{{u"networkLost"_s, ended->state()->networkLost}});
        if (const std::shared_ptr<CallWindowBridge> bridge = m_container->read(callWindowBridgeProvider)) {
            QJsonObject window{{u"shown"_s, bridge->shown()}};
            if (const std::optional<CallWindowSnapshot> &snap = bridge->lastSnapshot()) {
                window.insert(u"showEndScreen"_s, snap->showEndScreen);
                window.insert(u"micMuted"_s, snap->micMuted);
                window.insert(u"cameraOn"_s, snap->cameraOn);
            }
            s.insert(u"window"_s, window);
        }
        return s;
    }

    QString m_user;
    HoldingClock m_clock;
    AppVisibilitySource m_visibility;
    QTemporaryDir m_dir;
    std::unique_ptr<FileSessionStorage> m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    std::vector<ProviderSubscription> m_keep;
    QHash<QString, QPointer<IncomingCallViewController>> m_pages;
    QHash<QString, QString> m_outcomes;
    std::unique_ptr<QSocketNotifier> m_input;
    QByteArray m_pending;
    QFile m_out;
    bool m_signedIn = false;
};

// ---- the test's handle on one program instance

class Client
{
public:
    explicit Client(QString user) : m_user(std::move(user))
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_buffer.append(m_process.readAllStandardOutput());
            qsizetype end;
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                const QJsonObject answer = QJsonDocument::fromJson(m_buffer.left(end)).object();
                m_buffer.remove(0, end + 1);
                m_answers.insert(answer.value(u"id"_s).toInt(), answer);
            }
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_errors.append(m_process.readAllStandardError()); });
    }
    ~Client()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        m_process.start(QCoreApplication::applicationFilePath(), {u"--client"_s, m_user});
        return m_process.waitForStarted(10000);
    }

    // Sends a command and waits for its answer (empty when none came).
    QJsonObject send(QJsonObject command)
    {
        const int id = ++m_lastId;
        command.insert(u"id"_s, id);
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        (void)QTest::qWaitFor([&] { return m_answers.contains(id) || m_process.state() != QProcess::Running; }, kRtcEventWaitMs);
        return m_answers.take(id);
    }
    QJsonObject status(const QString &callId = {}) { return send({{u"cmd"_s, u"status"_s}, {u"call"_s, callId}}); }
    QJsonObject call() { return status().value(u"call"_s).toObject(); }
    bool answer(const QString &callId) { return send({{u"cmd"_s, u"answer"_s}, {u"call"_s, callId}}).value(u"done"_s).toBool(); }
    bool decline(const QString &callId) { return send({{u"cmd"_s, u"decline"_s}, {u"call"_s, callId}}).value(u"done"_s).toBool(); }
    // Presses a call window button (the method it sends).
    bool press(const QString &method) { return send({{u"cmd"_s, u"window"_s}, {u"method"_s, method}}).value(u"done"_s).toBool(); }
    void advance(qint64 ms) { send({{u"cmd"_s, u"advance"_s}, {u"ms"_s, double(ms)}}); }
    QString callLog() { return send({{u"cmd"_s, u"log"_s}}).value(u"log"_s).toString(); }
    const QString &user() const { return m_user; }
    QString errors() const { return QString::fromUtf8(m_errors); }

private:
    QString m_user;
    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_errors;
    QHash<int, QJsonObject> m_answers;
    int m_lastId = 0;
};

bool contains(const QJsonValue &uids, qint64 uid)
{
    return uids.toArray().contains(QJsonValue(double(uid)));
}

} // namespace

class TestCallEndToEnd : public QObject
{
    Q_OBJECT

public:
    explicit TestCallEndToEnd(QString isolation) : m_isolation(std::move(isolation)) {}

private:
    QString m_isolation;
    test::DevBackendProcess m_backend;
    RtcStandinPages m_pages;
    std::unique_ptr<Client> m_an;
    std::unique_ptr<Client> m_binh;
    QString m_dmAnCuong;
    QPointer<QWebEnginePage> m_cuongPage; // for a failure's report

    QString callStatus(const QString &id)
    {
        return m_backend.getAsService(u"/rest/v1/calls?id=eq."_s + id).toArray().at(0)[u"status"_s].toString();
    }
    QString partStatus(const QString &id, const QString &userId)
    {
        return m_backend.getAsService(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + userId)
            .toArray().at(0)[u"status"_s].toString();
    }

    // Cường places a video call in the group as his app does: the call with everyone ringing, his own row
    // answered; then his page joins the media channel. The call's id and channel.
    QPair<QString, QString> place(const QString &groupId)
    {
        QJsonValue placed;
        m_backend.call("POST", u"/functions/v1/dev-place-call"_s, m_backend.tokenOf(u"cuong.le"_s),
                       QJsonObject{{u"group_id"_s, groupId}, {u"call_type"_s, u"video"_s}}, &placed);
        const QString id = placed[u"call_id"_s].toString();
        m_backend.call("PATCH", u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + test::seed::kCuongId,
                       m_backend.tokenOf(u"cuong.le"_s), QJsonObject{{u"status"_s, u"joined"_s}});
        return {id, placed[u"channel_name"_s].toString()};
    }
    // Cường's page in the call's channel: null when it could not join.
    QWebEnginePage *joinAsCuong(const QString &channel, qint64 *uid)
    {
        const test::MediaGrant grant = test::mediaGrant(m_backend, u"cuong.le"_s, channel);
        QWebEnginePage *page = m_pages.open();
        if (!page || grant.token.isEmpty())
            return nullptr;
        *uid = grant.uid;
        m_cuongPage = page;
        return RtcStandinPages::start(page, channel, grant, grant.uid) == u"joined %1"_s.arg(grant.uid) ? page : nullptr;
    }
    // Cường's page sees the user's picture move.
    static bool picturesMove(QWebEnginePage *page, qint64 uid)
    {
        if (!QTest::qWaitFor([&] { return RtcStandinPages::framesOf(page, uid) > 0; }, kRtcMediaWaitMs))
            return false;
        const int frames = RtcStandinPages::framesOf(page, uid);
        return QTest::qWaitFor([&] { return RtcStandinPages::framesOf(page, uid) > frames; }, kRtcMediaWaitMs);
    }
    static bool subscribed(QWebEnginePage *page, qint64 uid, const char *kind, qsizetype times = 1)
    {
        return RtcStandinPages::events(page).count(u"subscribed %1 %2"_s.arg(uid).arg(QLatin1String(kind))) == times;
    }
    // The client answers the ringing call with the page's "Nghe" and its call window's engine joins (the
    // main side hears it from the window) and meets Cường there. Its uid in the channel, 0 when not.
    static qint64 answer(Client &c, const QString &callId, qint64 cuong)
    {
        if (!c.answer(callId)
            || !QTest::qWaitFor([&] { return c.status(callId).value(u"pageOutcome"_s).toString() == u"accepted"_s; }, kRtcEventWaitMs)
            || !QTest::qWaitFor([&] { return c.call().value(u"mediaJoined"_s).toBool() && contains(c.call().value(u"remoteUids"_s), cuong); },
                                kRtcMediaWaitMs))
            return 0;
        return qint64(c.call().value(u"myUid"_s).toDouble());
    }

    // The call rings for the client: announced (its ring time-out runs) and its incoming-call page open.
    static bool rings(Client &client, const QString &callId)
    {
        const QJsonObject s = client.status(callId);
        return s.value(u"ringing"_s).toBool() && s.value(u"route"_s).toString() == u"/call/incoming/"_s + callId
               && s.value(u"pageLoaded"_s).toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_isolation.isEmpty())
            QSKIP(qPrintable(u"needs a network namespace of its own for the port the deployment names: "_s + m_isolation));
        QVERIFY2(QFileInfo(QStringLiteral(KESTROVANE_CALL_WINDOW_PROGRAM)).isExecutable(), "the call window program is not built");
        QVERIFY2(!rtcSdkFile().isEmpty(), "the stand-in engine does not sit beside the test program");
        // The call windows know only the deployment's backend address: the backend takes its port.
        const QUrl url(builtInDeployment().backendUrl);
        QVERIFY2(m_backend.start(url.port()), "the local backend did not start");
        QVERIFY(m_pages.setUp(test::relayUrl(m_backend)));
        // Cường's direct chat with An, there before An's client loads her chats.
        QJsonValue dm;
        QCOMPARE(m_backend.call("POST", u"/rest/v1/rpc/create_dm_group"_s, m_backend.tokenOf(u"cuong.le"_s),
                                QJsonObject{{u"target_user_id"_s, test::seed::kAdminId}}, &dm),
                 200);
        m_dmAnCuong = dm.isString() ? dm.toString() : dm.toObject().value(u"id"_s).toString();
        QVERIFY2(!m_dmAnCuong.isEmpty(), QJsonDocument(QJsonArray{dm}).toJson().constData());

        m_an = std::make_unique<Client>(u"an.nguyen"_s);
        m_binh = std::make_unique<Client>(u"binh.tran"_s);
        QVERIFY(m_an->start() && m_binh->start());
        for (Client *c : {m_an.get(), m_binh.get()}) {
            QTRY_VERIFY_WITH_TIMEOUT(c->status().value(u"signedIn"_s).toBool() && c->status().value(u"listening"_s).toBool()
                                         && c->status().value(u"groupsLoaded"_s).toBool(),
                                     kRtcEventWaitMs);
        }
    }
    // Every test starts with nobody of ours in a call.
    void init()
    {
        for (Client *c : {m_an.get(), m_binh.get()}) {
            if (!c->call().isEmpty())
                c->press(u"hangUp"_s);
            QTRY_VERIFY_WITH_TIMEOUT(c->call().isEmpty(), kRtcEventWaitMs);
        }
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (Client *c : {m_an.get(), m_binh.get()}) {
                if (c)
                    qWarning().noquote() << "---- " << c->user() << " call log:\n" << c->callLog() << "\n---- output:\n" << c->errors().right(20000);
            }
            if (m_cuongPage)
                qWarning().noquote() << "---- Cường's page saw:\n" << RtcStandinPages::events(m_cuongPage).join(u'\n');
        }
        if (m_cuongPage) {
            RtcStandinPages::leave(m_cuongPage);
            m_cuongPage = nullptr;
        }
    }
    void cleanupTestCase()
    {
        m_an.reset();
        m_binh.reset();
        m_pages.tearDown();
    }

    void groupCall();
    void nextCallInTheSameWindows();
    void oneToOneCallNotAnswered_data();
    void oneToOneCallNotAnswered();
};

// A group video call from Cường: An and Bình hear it ring and answer; all three hear and see each other;
// An's microphone goes off and on again, then her camera; An hangs up and the others talk on; Cường
// leaves, and Bình, the last one left, ends the call.
void TestCallEndToEnd::groupCall()
{
    const auto [callId, channel] = place(test::seed::kBoardGroup);
    QVERIFY(!callId.isEmpty());
    qint64 cuong = 0;
    QWebEnginePage *page = joinAsCuong(channel, &cuong);
    QVERIFY(page);
    qInfo("Cường is in the channel");

    QTRY_VERIFY_WITH_TIMEOUT(rings(*m_an, callId) && rings(*m_binh, callId), kRtcEventWaitMs);
    qInfo("it rings for An and Bình");
    qint64 an = 0, binh = 0;
    for (Client *c : {m_an.get(), m_binh.get()}) {
        // One after the other, as people answer (two answers in the same instant are a case of their own).
        const qint64 uid = answer(*c, callId, cuong);
        QVERIFY2(uid > 0, qPrintable(c->user()));
        QCOMPARE(c->status(callId).value(u"route"_s).toString(), u"/call"_s);
        const QJsonObject st = c->call();
        QCOMPARE(st.value(u"id"_s).toString(), callId);
        QCOMPARE(st.value(u"phase"_s).toString(), u"active"_s);
        QVERIFY(c->status().value(u"window"_s)[u"shown"_s].toBool());
        (c == m_an.get() ? an : binh) = uid;
        qInfo("%s is in the call", qPrintable(c->user()));
    }
    QCOMPARE(partStatus(callId, test::seed::kAdminId), u"joined"_s);
    QCOMPARE(partStatus(callId, test::seed::kBinhId), u"joined"_s);
    QCOMPARE(callStatus(callId), u"active"_s);
    QTRY_VERIFY_WITH_TIMEOUT(contains(m_an->call().value(u"remoteUids"_s), binh) && contains(m_binh->call().value(u"remoteUids"_s), an),
                             kRtcMediaWaitMs);
    // Cường hears both.
    for (const qint64 uid : {an, binh}) {
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(page, uid, "audio"), kRtcMediaWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(RtcStandinPages::currentLevelOf(page, uid) > 0, kRtcMediaWaitMs);
    }
    qInfo("Cường hears both");

    // An's microphone off: her sound is no longer offered, Cường hears nothing of her; on again: heard again.
    QVERIFY(m_an->press(u"toggleMic"_s));
    QVERIFY(m_an->call().value(u"micMuted"_s).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(RtcStandinPages::events(page).contains(u"unpublished %1 audio"_s.arg(an)), kRtcEventWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RtcStandinPages::currentLevelOf(page, an), 0, kRtcEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(RtcStandinPages::currentLevelOf(page, binh) > 0, kRtcEventWaitMs); // Bình still heard
    QVERIFY(m_an->press(u"toggleMic"_s));
    QVERIFY(!m_an->call().value(u"micMuted"_s).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(RtcStandinPages::currentLevelOf(page, an) > 0, kRtcMediaWaitMs);
    qInfo("An's microphone went off and on");

    // A video call: both joined with their cameras on (their call windows started for this call), and
    // Cường sees both pictures move.
    QVERIFY(m_an->call().value(u"cameraOn"_s).toBool());
    QVERIFY(m_binh->call().value(u"cameraOn"_s).toBool());
    for (const qint64 uid : {an, binh}) {
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(page, uid, "video"), kRtcMediaWaitMs);
        QVERIFY2(picturesMove(page, uid), "no moving picture");
    }
    QTRY_VERIFY_WITH_TIMEOUT(contains(m_binh->call().value(u"remoteVideoOn"_s), an), kRtcMediaWaitMs);
    qInfo("Cường sees both");

    // An's camera off: her picture goes for Cường, and Bình's main side hears of it; on again: it moves again.
    QVERIFY(m_an->press(u"toggleCamera"_s));
    QVERIFY(!m_an->call().value(u"cameraOn"_s).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(RtcStandinPages::events(page).contains(u"unpublished %1 video"_s.arg(an)), kRtcEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!contains(m_binh->call().value(u"remoteVideoOn"_s), an), kRtcEventWaitMs);
    QVERIFY(m_an->press(u"toggleCamera"_s));
    QVERIFY(m_an->call().value(u"cameraOn"_s).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(subscribed(page, an, "video", 2), kRtcMediaWaitMs);
    QVERIFY2(picturesMove(page, an), "no moving picture after the camera came back");
    QTRY_VERIFY_WITH_TIMEOUT(contains(m_binh->call().value(u"remoteVideoOn"_s), an), kRtcEventWaitMs);
    qInfo("An's camera went off and on");

    // An hangs up: she is gone from the channel; the call goes on for the others.
    QVERIFY(m_an->press(u"hangUp"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_an->call().isEmpty(), kRtcEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(RtcStandinPages::events(page).contains(u"left %1 Quit"_s.arg(an)), kRtcEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!contains(m_binh->call().value(u"remoteUids"_s), an), kRtcEventWaitMs);
    QCOMPARE(partStatus(callId, test::seed::kAdminId), u"left"_s);
    QCOMPARE(callStatus(callId), u"active"_s);
    QVERIFY(m_binh->call().value(u"id"_s).toString() == callId);
    QVERIFY(!m_an->status().contains(u"ended"_s)); // her own hang-up shows no end screen
    QTRY_VERIFY_WITH_TIMEOUT(!m_an->status().value(u"window"_s)[u"shown"_s].toBool(), kRtcEventWaitMs);

    // Cường leaves: Bình was the last one talking, her side ends the call and shows the end.
    RtcStandinPages::leave(page);
    QTRY_VERIFY_WITH_TIMEOUT(m_binh->call().isEmpty(), kRtcEventWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(callStatus(callId), u"ended"_s, kRtcEventWaitMs);
    const QJsonObject binhSees = m_binh->status();
    QVERIFY(binhSees.contains(u"ended"_s));
    QVERIFY(!binhSees.value(u"ended"_s)[u"networkLost"_s].toBool());
    QTRY_VERIFY_WITH_TIMEOUT(m_binh->status().value(u"window"_s)[u"showEndScreen"_s].toBool(), kRtcEventWaitMs);
    QVERIFY(!m_an->status().contains(u"ended"_s));
    // Bình closes the end screen: the window goes away.
    QVERIFY(m_binh->press(u"dismissEnded"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!m_binh->status().value(u"window"_s)[u"shown"_s].toBool() && !m_binh->status().contains(u"ended"_s),
                             kRtcEventWaitMs);
}

// The next call in the same call windows, which were kept hidden: they show again, both join with the
// camera on and Cường sees both pictures. Bình hangs up, then An, while Cường still talks: the call stays
// active for him.
void TestCallEndToEnd::nextCallInTheSameWindows()
{
    const auto [callId, channel] = place(test::seed::kBoardGroup);
    qint64 cuong = 0;
    QWebEnginePage *page = joinAsCuong(channel, &cuong);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(rings(*m_an, callId) && rings(*m_binh, callId), kRtcEventWaitMs);
    const qint64 an = answer(*m_an, callId, cuong);
    QVERIFY(an > 0);
    const qint64 binh = answer(*m_binh, callId, cuong);
    QVERIFY(binh > 0);
    for (Client *c : {m_an.get(), m_binh.get()}) {
        QVERIFY(c->status().value(u"window"_s)[u"shown"_s].toBool());
        QVERIFY(c->call().value(u"cameraOn"_s).toBool());
    }
    for (const qint64 uid : {an, binh}) {
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(page, uid, "video"), kRtcMediaWaitMs);
        QVERIFY2(picturesMove(page, uid), "no moving picture");
    }

    QVERIFY(m_binh->press(u"hangUp"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_binh->call().isEmpty(), kRtcEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(RtcStandinPages::events(page).contains(u"left %1 Quit"_s.arg(binh)), kRtcEventWaitMs);
    QCOMPARE(partStatus(callId, test::seed::kBinhId), u"left"_s);
    QVERIFY(!m_an->call().isEmpty());
    QVERIFY(m_an->press(u"hangUp"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_an->call().isEmpty(), kRtcEventWaitMs);
    QCOMPARE(partStatus(callId, test::seed::kAdminId), u"left"_s);
    QCOMPARE(callStatus(callId), u"active"_s); // Cường still talks
    for (Client *c : {m_an.get(), m_binh.get()}) {
        QVERIFY(!c->status().contains(u"ended"_s)); // their own hang-ups show no end screen
        QTRY_VERIFY_WITH_TIMEOUT(!c->status().value(u"window"_s)[u"shown"_s].toBool(), kRtcEventWaitMs);
    }
}

// Cường calls An in their direct chat and nobody of ours joins him. She declines: the call is declined.
// Or nobody answers: when her ring runs out her part is missed and her ringing goes; or his app gives up
// first and records the call missed, which ends her ringing too.
void TestCallEndToEnd::oneToOneCallNotAnswered_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("ownAfter");
    QTest::addColumn<QString>("callAfter");
    QTest::newRow("declined") << u"decline"_s << u"declined"_s << u"declined"_s;
    QTest::newRow("her ring runs out") << u"ring runs out"_s << u"missed"_s << u"missed"_s;
    QTest::newRow("the caller gives up") << u"caller gives up"_s << u"ringing"_s << u"missed"_s;
}
void TestCallEndToEnd::oneToOneCallNotAnswered()
{
    QFETCH(QString, how);
    QFETCH(QString, ownAfter);
    QFETCH(QString, callAfter);
    const auto [callId, channel] = place(m_dmAnCuong);
    QVERIFY(!callId.isEmpty());
    qint64 cuong = 0;
    QWebEnginePage *page = joinAsCuong(channel, &cuong);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(rings(*m_an, callId), kRtcEventWaitMs);
    QVERIFY(!m_binh->status(callId).value(u"ringing"_s).toBool()); // not her chat

    if (how == u"decline") {
        QVERIFY(m_an->decline(callId));
    } else if (how == u"ring runs out") {
        m_an->advance(RingTimeouts::kRingTimeoutMs - 1000);
        QVERIFY(m_an->status(callId).value(u"ringing"_s).toBool());
        m_an->advance(1000);
    } else {
        m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + callId, m_backend.tokenOf(u"cuong.le"_s),
                       QJsonObject{{u"status"_s, u"missed"_s}});
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_an->status(callId).value(u"pageOutcome"_s).toString(), u"dismissed"_s, kRtcEventWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(partStatus(callId, test::seed::kAdminId), ownAfter, kRtcEventWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(callStatus(callId), callAfter, kRtcEventWaitMs);
    const QJsonObject an = m_an->status(callId);
    QVERIFY(!an.value(u"ringing"_s).toBool());
    QVERIFY(!an.value(u"route"_s).toString().startsWith(u"/call/incoming/"_s));
    QVERIFY(!an.contains(u"call"_s));
    QVERIFY(!an.value(u"window"_s)[u"shown"_s].toBool());
    QVERIFY(!RtcStandinPages::events(page).join(u'\n').contains(u"joined "_s));
    RtcStandinPages::leave(page);
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--client") == 0) {
        QGuiApplication app(argc, argv);
        test::initTestEnvironment();
        // Each instance keeps its own settings, as two installations would.
        QCoreApplication::setApplicationName(QCoreApplication::applicationName() + u'-' + QString::fromLocal8Bit(argv[2]));
        ClientInstance instance(QString::fromLocal8Bit(argv[2]));
        return instance.run();
    }
    // Before anything starts a thread: a namespace applies to the thread that makes it and what it starts.
    const QString isolation = test::isolateNetwork();
    static QTemporaryDir media;
    if (!test::useFakeMediaDevices(media.path()))
        qFatal("cannot write the fake microphone's tone");
    // A call's first media can take minutes on a busy machine; every wait ends when its event arrives.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "840000");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    test::initTestEnvironment();
    TestCallEndToEnd test(isolation);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_call_end_to_end.moc"
