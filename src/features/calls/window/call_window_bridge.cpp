/*
 * Keeps one call window in step with the call state of the main window and carries out what that
 * window asks for. Changes of the ringing id, the active call or the ended state lead to sync(),
 * whose pass builds a snapshot and sends it over the window channel when its text has changed;
 * messages from the window come back through handleAction(). Host, Sources and Actions are sets of
 * functions, so the window, the state and the controller can be replaced separately. attach()
 * starts the traffic and dispose() ends it. The bridge can go while a coroutine waits, so code
 * that uses it after a wait checks a QPointer first.
 */
#include "features/calls/window/call_window_bridge.h"

#include "features/calls/log/call_debug_log.h"
#include "features/calls/providers/call_providers.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "windows/window_process.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace kv {

namespace {

QString bridgeFlag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Uids 7 and 12 give "[7, 12]", no uids give "[]".
QString uidListText(const QList<qint64> &uids)
{
    QStringList parts;
    for (const qint64 uid : uids)
        parts.append(QString::number(uid));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The order is that of the set's own iteration; the lists go into the snapshot as they come out
// here.
QList<qint64> listOf(const UidSet &set)
{
    return QList<qint64>(set.cbegin(), set.cend());
}

// Structured arguments arrive as JSON text inside a string, so a value that is already an object
// is refused just like a number or null. Empty text does not parse and gives nothing as well.
std::optional<QJsonObject> jsonObject(const QJsonValue &argument)
{
    if (!argument.isString())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(argument.toString().toUtf8(), &error);
    // Text such as "[1]" parses without an error but holds an array, hence the second test.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A missing key gives an undefined value and so the fallback; 1 or "true" are not converted and
// give the fallback too.
bool boolOr(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

// The message reaches the window through reply.fail() in attach().
Error badArgument(const QString &method)
{
    return Error::other(QStringLiteral("tham số của \"%1\" không đọc được").arg(method));
}

} // namespace

// Follows a provider on two levels: the container reports when the notifier itself is replaced,
// stateChanged reports changes within the current one. The connection handle is shared between the
// hook, which renews it, and `connections`, through which dispose() and the destructor cut
// whatever link is current at that time.
template<typename Notifier>
ProviderSubscription CallWindowBridge::followNotifier(ProviderContainer &container, const Provider<Notifier> &provider,
                                                      QPointer<CallWindowBridge> self,
                                                      QList<std::shared_ptr<QMetaObject::Connection>> &connections)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    connections.append(connection);
    auto hook = [self, connection](const std::shared_ptr<Notifier> &notifier) {
        // On the first run the handle is still empty and disconnect() just returns false; later it
        // drops the replaced notifier, which then can ask for no more passes.
        QObject::disconnect(*connection);
        if (notifier && self)
            *connection = QObject::connect(notifier.get(), &Notifier::stateChanged, self, [self] {
                if (self)
                    self->sync();
            });
        if (self)
            self->sync();
    };
    ProviderSubscription sub = container.listen<Notifier>(provider, hook);
    // Run once by hand, so that a notifier that exists already is connected too and its present
    // state gets a pass.
    hook(container.read(provider));
    return sub;
}

// Both hosts start the window with these arguments, so it is recognised the same way in its own
// process and in this one.
QJsonObject callWindowArguments()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("call_window")}};
}

// The runner's function holds a QPointer, so a pass that starts after the bridge is gone ends at
// once.
CallWindowBridge::CallWindowBridge(Ref ref, Host host, std::optional<Sources> sources, std::optional<Actions> actions)
    : m_ref(std::move(ref)), m_host(std::move(host)),
      m_runner([self = QPointer<CallWindowBridge>(this)]() -> QCoro::Task<> {
          if (!self)
              co_return;
          co_await self->syncPass();
      })
{
    // Both defaults copy m_ref, which is set by now. A given set replaces the default as a whole
    // and is not merged with it: an empty function in Sources counts as "no value", but
    // handleAction() calls the Actions unchecked, so a replacement has to fill them in.
    m_sources = sources ? *sources : providerSources();
    m_actions = actions ? *actions : controllerActions();
}

// Cuts the connections even if dispose() did not run; disconnecting one a second time has no
// effect.
CallWindowBridge::~CallWindowBridge()
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(*c);
}

// The program is looked for beside the running executable, which needs the application object to
// exist already.
QString callWindowProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kestrovane-call-window");
}

namespace {

// A static inside the function is built on first use, so the factory can be set at any point of
// the start-up. It stays empty until then.
std::function<CallWindowBridge::Host()> &defaultHostFactory()
{
    static std::function<CallWindowBridge::Host()> factory;
    return factory;
}

} // namespace

CallWindowBridge::Host CallWindowBridge::defaultHost()
{
    if (const auto &factory = defaultHostFactory())
        return factory();
    return processHost(callWindowProgram());
}

// An empty function brings the process host back, because defaultHost() tests the factory before
// calling it. Hosts made earlier are not affected.
void CallWindowBridge::setDefaultHostFactory(std::function<Host()> factory)
{
    defaultHostFactory() = std::move(factory);
}

CallWindowBridge::Host CallWindowBridge::processHost(const QString &program)
{
    // Shared by the host's functions; it ends the child when the last of them goes with the bridge.
    auto process = std::make_shared<WindowProcessHost>(program, callWindowChannelName(), callWindowArguments());
    Host h;
    h.createHidden = [process]() -> QCoro::Task<Result<qint64>> {
        // The child starts hidden; its first "state" shows it.
        co_return process->start();
    };
    h.show = [process](qint64 id) {
        // The id test, here and in hide and destroy, makes a call for an earlier window do
        // nothing: while the process has window 5, show(4) is ignored.
        if (process->windowId() == id)
            process->setVisible(true);
    };
    h.hide = [process](qint64 id) {
        if (process->windowId() == id)
            process->setVisible(false);
    };
    h.destroy = [process](qint64 id) {
        if (process->windowId() == id)
            process->stop();
    };
    return h;
}

// Holds no state, unlike the process host: the functions pass the id to the registry without
// comparing it with anything.
CallWindowBridge::Host CallWindowBridge::inProcessHost()
{
    Host h;
    h.createHidden = []() -> QCoro::Task<Result<qint64>> {
        // The native runner's "hint" has no counterpart in this process: it answers at once. The app's
        // window dispatch starts the call window application, hidden, for these arguments.
        co_return WindowRegistry::instance().createWindow(callWindowArguments());
    };
    h.show = [](qint64 id) { WindowRegistry::instance().requestVisible(id, true); };
    h.hide = [](qint64 id) { WindowRegistry::instance().requestVisible(id, false); };
    h.destroy = [](qint64 id) { WindowRegistry::instance().closeWindow(id); };
    return h;
}

// The functions read their providers when called, so a pass sees the current notifier and not the
// one that was there at the start. A provider without a notifier counts as having no state.
CallWindowBridge::Sources CallWindowBridge::providerSources()
{
    Sources s;
    Ref ref = m_ref;
    s.ringingId = [ref]() mutable -> std::optional<QString> {
        const auto c = ref.read(incomingCallProvider);
        return c ? c->state() : std::nullopt;
    };
    s.activeCall = [ref]() mutable -> std::optional<CallState> {
        const auto c = ref.read(activeCallProvider);
        return c ? c->state() : std::nullopt;
    };
    s.endedState = [ref]() mutable -> std::optional<CallEndedState> {
        const auto c = ref.read(callEndedStateProvider);
        return c ? c->state() : std::nullopt;
    };
    s.fetchCall = [](QString callId) { return fetchCallById(std::move(callId)); };
    s.group = [ref](QString groupId) mutable -> std::optional<ShellSources::GroupFace> {
        const auto &lookup = shellSources().groupFace;
        // Without a lookup the group has no face, and buildSnapshot() falls back to its own title
        // and no avatar.
        return lookup ? lookup(ref, groupId) : std::nullopt;
    };
    // The member list of the call's group is kept loading while it is read; its arrival asks for a pass.
    auto watched = std::make_shared<std::pair<QString, ProviderSubscription>>();
    // The watched pair is shared by copies of this function, so they hold one subscription between
    // them, for the group asked about last.
    QPointer self(this);
    s.members = [ref, watched, self](QString groupId) mutable -> QList<Profile> {
        ProviderContainer *container = ref.container();
        if (!container)
            return {};
        const Provider<AsyncValue<QList<Profile>>> provider = groupMembersProvider(groupId);
        // Another group replaces the subscription, which lets go of the previous list; an ended
        // one is renewed for the same group.
        if (watched->first != groupId || !watched->second.isActive()) {
            watched->first = groupId;
            watched->second = container->listen<AsyncValue<QList<Profile>>>(provider, [self](const auto &) {
                if (self)
                    self->sync();
            });
        }
        const auto members = container->read(provider);
        // While the list is loading the answer is empty and the snapshot lacks the remote names.
        // The subscription above asks for another pass when the list arrives.
        return members && members->hasValue() ? members->value() : QList<Profile>();
    };
    s.myAvatarUrl = [ref]() mutable -> std::optional<QString> {
        const auto profile = ref.read(currentProfileProvider);
        return profile && *profile ? (*profile)->avatarUrl() : std::nullopt;
    };
    return s;
}

// The controller is looked up again for each action, since the provider may have been rebuilt
// meanwhile. Without a controller the action does nothing and the window still gets its answer.
CallWindowBridge::Actions CallWindowBridge::controllerActions()
{
    Actions a;
    Ref ref = m_ref;
    auto controller = [ref]() mutable { return ref.read(activeCallProvider); };
    a.control = [controller](QString name) mutable -> QCoro::Task<> {
        // This pointer keeps the controller alive while hangUp() is awaited, even if the provider
        // lets go of it.
        const std::shared_ptr<CallController> c = controller();
        if (!c)
            co_return;
        // Of these, hangUp alone is awaited; the reply to the others does not wait for an outcome.
        if (name == u"toggleMic")
            c->toggleMic();
        else if (name == u"toggleCamera")
            c->toggleCamera();
        else if (name == u"toggleSpeaker")
            c->toggleSpeaker();
        else if (name == u"switchCamera")
            c->switchCamera();
        else if (name == u"stopScreenShare")
            c->stopDesktopScreenShare();
        else if (name == u"hangUp")
            co_await c->hangUp();
    };
    a.startScreenShare = [controller](bool isWindow, qint64 sourceId) mutable {
        if (const auto c = controller())
            c->startDesktopScreenShare(isWindow, sourceId);
    };
    a.audioOutputs = [controller]() mutable {
        const auto c = controller();
        // Without a controller the window is told {"devices":[],"currentId":null}.
        return c ? c->audioOutputs() : QPair<std::optional<QString>, QList<QVariantMap>>();
    };
    a.setAudioOutput = [controller](QString id) mutable {
        if (const auto c = controller())
            c->setAudioOutput(id);
    };
    a.accept = [controller](Call call) mutable -> QCoro::Task<> {
        if (const auto c = controller())
        {
            // Whether accepting worked is dropped here: the reply is null either way, and the
            // window follows the call through the snapshots.
            QCoro::Task<bool> accepting = c->accept(std::move(call));
            (void)co_await accepting;
        }
    };
    a.decline = [controller](Call call) mutable -> QCoro::Task<> {
        if (const auto c = controller())
        {
            QCoro::Task<> declining = c->decline(std::move(call));
            co_await declining;
        }
    };
    a.clearRinging = [ref](QString callId) mutable {
        if (const auto c = ref.read(incomingCallProvider))
            c->clear(callId);
    };
    // With the ended state gone, a pass that finds neither a ringing nor an active call closes the
    // window.
    a.dismissEnded = [ref]() mutable {
        if (const auto c = ref.read(callEndedStateProvider))
            c->setState(std::nullopt);
    };
    a.mediaJoined = [controller]() mutable {
        if (const auto c = controller())
            c->onDesktopMediaJoined();
    };
    a.userJoined = [controller](qint64 uid) mutable {
        if (const auto c = controller())
            c->onDesktopUserJoined(uid);
    };
    a.userOffline = [controller](qint64 uid, bool left) mutable {
        if (const auto c = controller())
            c->onDesktopUserOffline(uid, left);
    };
    a.videoMuted = [controller](qint64 uid, bool muted) mutable {
        if (const auto c = controller())
            c->onUserVideoMuted(uid, muted);
    };
    a.speaking = [controller](bool local, const UidSet &remotes) mutable {
        if (const auto c = controller())
            c->onSpeakingChanged(local, remotes);
    };
    a.connectionFailed = [controller]() mutable {
        if (const auto c = controller())
            c->onDesktopConnectionFailed();
    };
    a.cameraUnavailable = [controller]() mutable {
        if (const auto c = controller())
            c->onDesktopCameraUnavailable();
    };
    a.tokenExpire = [controller]() mutable -> QCoro::Task<> {
        if (const auto c = controller())
            co_await c->onDesktopTokenExpire();
    };
    a.appendLog = [](QString line) { appendRelayedLog(line); };
    return a;
}

void CallWindowBridge::attach()
{
    // The channel has to exist before the followers below ask for passes: a pass without it would
    // record the snapshot's text as sent while send() returns without sending, and the same text
    // would then be skipped.
    m_channel = std::make_unique<WindowChannel>(WindowRegistry::kMainWindowId, callWindowChannelName());
    QPointer self(this);
    m_channel->setMethodHandler([self](const WindowCall &call, WindowReply reply) {
        if (!self) {
            // Answered even without a bridge, so that the caller's wait ends.
            reply.send();
            return;
        }
        // The coroutine gets its data as parameters, which are copied into its frame. Captures
        // would belong to the lambda object, a temporary that is gone once the coroutine first
        // waits.
        [](QPointer<CallWindowBridge> self, WindowCall call, WindowReply reply) -> QCoro::Task<> {
            QCoro::Task<Result<QJsonValue>> handling = self->handleAction(call);
            const Result<QJsonValue> answer = co_await handling;
            if (answer.ok())
                reply.send(answer.value());
            else
                reply.fail(answer.error().message);
        }(self, call, reply);
    });
    // A window that goes away by itself (its process ended) is a closed window.
    m_connections.append(std::make_shared<QMetaObject::Connection>(
        QObject::connect(&WindowRegistry::instance(), &WindowRegistry::windowClosed, this,
                         [this](qint64 id) { windowLost(id); })));
    // The three sources: every change asks for a pass. A rebuilt source (another user) is followed too.
    if (ProviderContainer *container = m_ref.container()) {
        m_subscriptions.push_back(followNotifier(*container, incomingCallProvider, self, m_connections));
        m_subscriptions.push_back(followNotifier(*container, activeCallProvider, self, m_connections));
        m_subscriptions.push_back(followNotifier(*container, callEndedStateProvider, self, m_connections));
    }
    // The followers have asked already; without a container this is the one request attach()
    // makes.
    sync();
}

// Hides the window without destroying it; a process host ends its child once the host's functions
// are released. The flag is set first, which turns sync() and windowLost() into no-ops for
// whatever the steps below set off.
void CallWindowBridge::dispose()
{
    // Nothing after this creates a window: the providers it follows may still change while the main
    // window's container goes, after the secondary windows are gone.
    m_disposed = true;
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(*c);
    // A send() that waits between two attempts finds the channel gone when it resumes, and stops.
    m_channel.reset();
    m_subscriptions.clear();
    if (m_window && m_host.hide)
        m_host.hide(*m_window);
    m_window.reset();
    m_shown = false;
}

// Only asks the runner for a pass, so it can be called from notifier signals and from coroutines.
// After dispose() it does nothing.
void CallWindowBridge::sync()
{
    if (!m_disposed)
        m_runner.request();
}

// Reads the sources, sends the speakers if they changed, then the snapshot if its text changed.
// Speakers travel by their own method because the snapshot does not contain them, so a change of
// speaker does not resend the whole state.
QCoro::Task<> CallWindowBridge::syncPass()
{
    QPointer self(this);
    const std::optional<QString> ringing = m_sources.ringingId ? m_sources.ringingId() : std::nullopt;
    const std::optional<CallState> active = m_sources.activeCall ? m_sources.activeCall() : std::nullopt;
    const std::optional<CallEndedState> ended = m_sources.endedState ? m_sources.endedState() : std::nullopt;
    if (!ringing && !active && !ended) {
        co_await closeWindow();
        co_return;
    }
    UidSet speaking;
    if (active) {
        // Uid 0 stands for the local side: the user and remote 7 speaking together give the set 0
        // and 7.
        if (active->localSpeaking)
            speaking.insert(0);
        speaking.insert(active->remoteSpeakingUids.cbegin(), active->remoteSpeakingUids.cend());
    }
    const QString speakingText = encodeSpeaking(speaking);
    if (speakingText != m_lastSpeakingJson) {
        // Recorded even when there is no window yet; the answer to "ready" then delivers it.
        m_lastSpeakingJson = speakingText;
        if (m_window && m_channel) {
            // Not awaited, so a slow window does not hold up the snapshot. A failed message is not
            // repeated here; the next change of speakers or the window's "ready" sends the current
            // set.
            [](QPointer<CallWindowBridge> self, qint64 window, QString text) -> QCoro::Task<> {
                if (!self || !self->m_channel)
                    co_return;
                const QString method = QStringLiteral("speaking");
                QCoro::Task<Result<QJsonValue>> sending = self->m_channel->invokeMethod(window, method, text);
                (void)co_await sending;
            }(self, *m_window, speakingText);
        }
    }
    QCoro::Task<std::optional<CallWindowSnapshot>> building = buildSnapshot(active, ended, ringing);
    const std::optional<CallWindowSnapshot> snapshot = co_await building;
    if (!self)
        co_return;
    // Reached with a ringing id whose call cannot be fetched or is over already.
    if (!snapshot) {
        co_await closeWindow();
        co_return;
    }
    if (snapshot->showEndScreen && m_dropEndScreen) {
        // The call ended with its window lost: there is no window to show its end to.
        m_dropEndScreen = false;
        if (m_actions.dismissEnded)
            m_actions.dismissEnded();
        co_return;
    }
    // A snapshot of a live or ringing call withdraws the mark, so one left from an earlier call
    // does not swallow a later end screen.
    if (!snapshot->showEndScreen)
        m_dropEndScreen = false;
    const QString text = snapshot->encode();
    if (text != m_lastSnapshotJson) {
        // Recorded before sending, so passes with the same text send nothing more. closeWindow()
        // and windowLost() clear it, which makes the next pass send in full.
        m_lastSnapshotJson = text;
        QCoro::Task<> sending = send(*snapshot);
        co_await sending;
    }
}

// Chooses what the window shows: an active call comes before a ringing one, and that before an
// ended one. A second call that rings during an active call therefore does not appear here.
// Nothing to show gives no snapshot, and syncPass() closes the window.
QCoro::Task<std::optional<CallWindowSnapshot>> CallWindowBridge::buildSnapshot(std::optional<CallState> active,
                                                                               std::optional<CallEndedState> ended,
                                                                               std::optional<QString> ringingId)
{
    // Reads m_sources through `this`, so after a wait it may be used only once `self` has been
    // checked.
    const auto face = [this](const QString &groupId) {
        return m_sources.group ? m_sources.group(groupId) : std::nullopt;
    };
    // No group, no name and an empty name all lead to the fallback.
    const auto titleOf = [](const std::optional<ShellSources::GroupFace> &g, const QString &fallback) {
        return g && g->displayName && !g->displayName->isEmpty() ? *g->displayName : fallback;
    };
    if (active) {
        const Call &call = active->call;
        const std::optional<ShellSources::GroupFace> group = face(call.groupId());
        const QList<Profile> members = m_sources.members ? m_sources.members(call.groupId()) : QList<Profile>();
        // Holds pointers into `members`, which must stay unchanged as long as the map is used.
        QHash<QString, const Profile *> byId;
        for (const Profile &p : members)
            byId.insert(p.id(), &p);
        CallWindowSnapshot s;
        for (const CallParticipant &p : active->participants) {
            // Skips participants without a uid, who cannot be matched to a stream, and the user's
            // own entry.
            if (!p.agoraUid() || *p.agoraUid() == active->myUid)
                continue;
            const Profile *profile = byId.value(p.userId());
            // Without a profile there is no name to show; the participant appears in a later pass,
            // once the member list has arrived.
            if (!profile)
                continue;
            s.remoteParticipants.append(CallWindowParticipant{*p.agoraUid(), profile->displayName(), profile->avatarUrl()});
        }
        s.callId = call.id();
        s.groupId = call.groupId();
        s.phase = active->phase;
        s.title = titleOf(group, QStringLiteral("Cuộc gọi"));
        s.avatarUrl = group ? group->displayAvatar : std::nullopt;
        s.myAvatarUrl = m_sources.myAvatarUrl ? m_sources.myAvatarUrl() : std::nullopt;
        s.isVideo = call.isVideo();
        s.cameraOn = active->cameraOn;
        s.micMuted = active->micMuted;
        s.speakerOn = active->speakerOn;
        // Counted from the uids, not from the named participants: with remotes 7 and 9 and a
        // profile for 7 alone, the count is 2 while remoteParticipants has one entry.
        s.remoteCount = active->remoteUids.size();
        s.startedAt = call.startedAt();
        s.channelName = call.channelName();
        s.agoraToken = active->agoraToken;
        s.myUid = active->myUid;
        s.remoteUids = active->remoteUids;
        s.remoteVideoOnUids = listOf(active->remoteVideoOn);
        s.screenSharing = active->screenSharing;
        s.screenSourceId = active->screenSourceId;
        s.screenSourceIsWindow = active->screenSourceIsWindow;
        s.remoteScreenSharingUids = listOf(active->remoteScreenSharingUids);
        co_return s;
    }
    if (ringingId) {
        QPointer self(this);
        std::optional<Call> call;
        if (m_sources.fetchCall) {
            QCoro::Task<std::optional<Call>> fetching = m_sources.fetchCall(*ringingId);
            call = co_await fetching;
        }
        // `self` is tested first, since the bridge may have gone during the fetch and face() below
        // reads its sources.
        if (!self || !call || call->isOver())
            co_return std::nullopt; // the ended state is not shown while a call id rings
        const std::optional<ShellSources::GroupFace> group = face(call->groupId());
        CallWindowSnapshot s;
        s.callId = call->id();
        s.groupId = call->groupId();
        s.phase = QStringLiteral("ringing");
        // windowLost() goes by this flag to decline the call instead of hanging up. Channel name,
        // token and uid stay unset while ringing; they come with the active call's snapshot.
        s.isIncoming = true;
        s.title = titleOf(group, QStringLiteral("Cuộc gọi đến"));
        s.avatarUrl = group ? group->displayAvatar : std::nullopt;
        s.isVideo = call->isVideo();
        co_return s;
    }
    if (ended) {
        const std::optional<ShellSources::GroupFace> group = face(ended->groupId);
        CallWindowSnapshot s;
        s.callId = QString();
        s.groupId = ended->groupId;
        s.phase = QStringLiteral("ended");
        s.title = titleOf(group, QStringLiteral("Cuộc gọi"));
        s.avatarUrl = group ? group->displayAvatar : std::nullopt;
        // Besides the window itself, syncPass() and windowLost() go by this flag to tell an end
        // screen from a call.
        s.showEndScreen = true;
        s.endedByNetworkLoss = ended->networkLost;
        co_return s;
    }
    co_return std::nullopt;
}

// Gets a window, delivers the snapshot with retries and shows the window after the first answer,
// so it does not appear before it has a state. The snapshot is taken by value because it has to
// last through the waits.
QCoro::Task<> CallWindowBridge::send(CallWindowSnapshot snapshot)
{
    QPointer self(this);
    callLog(QStringLiteral("[SCREEN][TIMER] _send snapshot phase=%1 screenSharing=%2 remoteScreenSharingUids=%3 startedAt=%4")
                .arg(snapshot.phase, bridgeFlag(snapshot.screenSharing), uidListText(snapshot.remoteScreenSharingUids),
                     snapshot.startedAt ? snapshotTimeText(*snapshot.startedAt) : QStringLiteral("null")));
    // Kept before the window exists: a new window may report "ready" while this function still
    // waits, and is then sent this snapshot.
    m_lastSnapshot = snapshot;
    if (m_disposed)
        co_return;
    QCoro::Task<Result<qint64>> ensuring = ensureWindow();
    const Result<qint64> window = co_await ensuring;
    if (!self || !window.ok() || m_disposed)
        co_return;
    const qint64 id = window.value();
    // A window may not answer at first, so the state is repeated after a pause. The last failure
    // goes straight to giving up, so three attempts would mean two pauses.
    for (int attempt = 1; attempt <= kStateAttempts; ++attempt) {
        // A window lost meanwhile is not waited for: the next pass makes a new one.
        if (!self || !m_channel || m_window != id)
            co_return;
        const QString text = snapshot.encode();
        const QString method = QStringLiteral("state");
        QCoro::Task<Result<QJsonValue>> sending = m_channel->invokeMethod(id, method, text);
        const Result<QJsonValue> answer = co_await sending;
        if (!self)
            co_return;
        if (answer.ok()) {
            // Showing is done once per window, not for each state. The id is compared again
            // because the window may have been lost while the answer was on its way.
            if (!m_shown && m_window == id) {
                if (m_host.show)
                    m_host.show(id);
                m_shown = true;
            }
            co_return;
        }
        if (attempt < kStateAttempts) {
            co_await sleepFor(kStateRetryMs);
            continue;
        }
        // Abandoned: the window goes with its engine and container; the next change creates a new one.
        callLog(QStringLiteral("[CALLWINDOW] cửa sổ cuộc gọi không trả lời sau %1 lần — tạo lại ở lần sau").arg(kStateAttempts));
        // Forgotten before it is hidden and destroyed: the close reported for this id then no
        // longer matches in windowLost(), which would otherwise hang up the call.
        if (m_window == id) {
            m_window.reset();
            m_shown = false;
        }
        if (m_host.hide)
            m_host.hide(id);
        if (m_host.destroy)
            m_host.destroy(id);
    }
}

// Returns the existing window or creates one. Callers that arrive during a creation wait for the
// same result instead of starting a second window.
QCoro::Task<Result<qint64>> CallWindowBridge::ensureWindow()
{
    if (m_window)
        co_return *m_window;
    QPointer self(this);
    // Relies on copies of the pending result sharing one outcome: the copy in m_creating, the one
    // the coroutine below sets and the one awaited at the end.
    PendingResult<Result<qint64>> pending = m_creating.value_or(PendingResult<Result<qint64>>());
    if (!m_creating) {
        m_creating = pending;
        [](QPointer<CallWindowBridge> self, PendingResult<Result<qint64>> pending) -> QCoro::Task<> {
            Result<qint64> created = co_await self->m_host.createHidden();
            if (self) {
                // m_window is set before the waiters are released, because send() compares it with
                // its id and would stop if it were still empty.
                if (created.ok())
                    self->m_window = created.value();
                // Cleared after a failure too, so that the next call tries again.
                self->m_creating.reset();
            }
            // Set even if the bridge is gone, so that the waiters resume.
            pending.set(created);
        }(self, pending);
    }
    Result<qint64> window = co_await pending.wait();
    co_return window;
}

// Handles a window that vanished as if the user had closed it. An id that is not the current
// window is ignored, such as one that send() has given up.
void CallWindowBridge::windowLost(qint64 windowId)
{
    if (m_disposed || m_window != windowId)
        return;
    callLog(QStringLiteral("[CALLWINDOW] cửa sổ cuộc gọi đã mất — xử lý như khi đóng cửa sổ"));
    m_window.reset();
    m_shown = false;
    // Taken out, not copied, so the loss is acted on once. Clearing the two texts below makes the
    // next pass send everything to a new window.
    const std::optional<CallWindowSnapshot> last = std::exchange(m_lastSnapshot, std::nullopt);
    m_lastSnapshotJson.clear();
    m_lastSpeakingJson = QStringLiteral("[]");
    if (!last)
        return;
    // What the window's close guard would have asked for.
    QString method = QStringLiteral("hangUp");
    QJsonValue argument;
    // An end screen is dismissed and an incoming ringing call is declined by its id; whatever else
    // was shown, such as a running call, is hung up.
    if (last->showEndScreen) {
        method = QStringLiteral("dismissEnded");
    } else if (last->isIncoming) {
        method = QStringLiteral("decline");
        argument = last->callId;
    } else {
        // Hanging up leads to an ended state, which would open a new window just to show it;
        // syncPass() dismisses that state when it finds this mark.
        m_dropEndScreen = true;
    }
    [](QPointer<CallWindowBridge> self, WindowCall call) -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<Result<QJsonValue>> handling = self->handleAction(call);
        const Result<QJsonValue> answer = co_await handling;
        if (!answer.ok())
            callLog(QStringLiteral("[CALLWINDOW] %1 sau khi mất cửa sổ lỗi: %2").arg(call.method, answer.error().message));
        // Asked for even when the action failed: if the call is still active, the pass finds the
        // texts cleared and opens a new window for it.
        if (self)
            self->sync();
    }(QPointer(this), WindowCall{windowId, method, argument});
}

// Tells the window that there is nothing left to show and keeps it for reuse. Since the last
// snapshot is taken out, further idle passes return early and "closed" is not sent again.
QCoro::Task<> CallWindowBridge::closeWindow()
{
    QPointer self(this);
    const std::optional<CallWindowSnapshot> last = std::exchange(m_lastSnapshot, std::nullopt);
    m_lastSnapshotJson.clear();
    m_lastSpeakingJson = QStringLiteral("[]");
    // The next call's first answered state then shows the window again.
    m_shown = false;
    if (!last || !m_window || !m_channel)
        co_return;
    const qint64 id = *m_window;
    const QString method = QStringLiteral("closed");
    QCoro::Task<Result<QJsonValue>> sending = m_channel->invokeMethod(id, method);
    const Result<QJsonValue> answer = co_await sending;
    // Without an answer the window cannot be counted on to react, so the host hides it.
    if (self && !answer.ok() && m_host.hide)
        m_host.hide(id);
    // The window stays, hidden, for the next call.
}

// Carries out one request of the window; windowLost() uses it too, for requests a lost window can
// no longer make. Most answers are null, and an error means that the argument could not be read.
// The call is taken by value because `m` and `arg` refer into it across the waits.
QCoro::Task<Result<QJsonValue>> CallWindowBridge::handleAction(WindowCall call)
{
    QPointer self(this);
    const QString &m = call.method;
    const QJsonValue &arg = call.arguments;
    // A window that has just started gets what it missed: the state followed by the speakers, or
    // "closed" if there is none. Showing the window remains the task of send().
    if (m == u"ready") {
        // Answered at once; the resend follows, its failures ignored.
        [](QPointer<CallWindowBridge> self, qint64 window) -> QCoro::Task<> {
            if (!self || !self->m_channel)
                co_return;
            if (self->m_lastSnapshot) {
                // Both texts are taken before the first wait, so they belong together even if the
                // members are cleared meanwhile.
                const QString text = self->m_lastSnapshot->encode();
                const QString speaking = self->m_lastSpeakingJson;
                const QString stateMethod = QStringLiteral("state");
                QCoro::Task<Result<QJsonValue>> sendingState = self->m_channel->invokeMethod(window, stateMethod, text);
                (void)co_await sendingState;
                if (!self || !self->m_channel)
                    co_return;
                const QString speakingMethod = QStringLiteral("speaking");
                QCoro::Task<Result<QJsonValue>> sendingSpeaking =
                    self->m_channel->invokeMethod(window, speakingMethod, speaking);
                (void)co_await sendingSpeaking;
            } else {
                const QString closedMethod = QStringLiteral("closed");
                QCoro::Task<Result<QJsonValue>> sendingClosed = self->m_channel->invokeMethod(window, closedMethod);
                (void)co_await sendingClosed;
            }
        }(self, call.fromWindowId);
        co_return QJsonValue();
    }
    // The name is handed on unchanged, so a new command has to be added both here and in
    // controllerActions().
    if (m == u"toggleMic" || m == u"toggleCamera" || m == u"toggleSpeaker" || m == u"switchCamera"
        || m == u"stopScreenShare" || m == u"hangUp") {
        QCoro::Task<> acting = m_actions.control(m);
        co_await acting;
        co_return QJsonValue();
    }
    if (m == u"startScreenShare") {
        const std::optional<QJsonObject> o = jsonObject(arg);
        const std::optional<qint64> sourceId = o ? truncatedInteger(o->value(QLatin1String("sourceId"))) : std::nullopt;
        // The source id is required, whereas a missing "isWindow" counts as false, a whole screen.
        if (!sourceId)
            co_return badArgument(m);
        m_actions.startScreenShare(boolOr(*o, "isWindow", false), *sourceId);
        co_return QJsonValue();
    }
    if (m == u"listAudioOutputs") {
        const auto outputs = m_actions.audioOutputs();
        QString devices = QStringLiteral("[");
        for (int i = 0; i < outputs.second.size(); ++i) {
            const QVariantMap &d = outputs.second.at(i);
            if (i)
                devices += QLatin1Char(',');
            devices += QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), d.value(QStringLiteral("id")).toString()},
                                                                   {QStringLiteral("name"), d.value(QStringLiteral("name")).toString()}})
                                             .toJson(QJsonDocument::Compact));
        }
        devices += QLatin1Char(']');
        // A JSON document holds an array or an object but no bare string, so the id is written
        // inside an array and the brackets are cut off: ["spk"] becomes "spk", with quotes and
        // escapes in place.
        const QString current = outputs.first ? QString::fromUtf8(QJsonDocument(QJsonArray{*outputs.first}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)
                                              : QStringLiteral("null");
        // The answer is a string holding JSON text, not a JSON object, so the window has to parse
        // it.
        co_return QJsonValue(QStringLiteral("{\"devices\":") + devices + QStringLiteral(",\"currentId\":") + current + QLatin1Char('}'));
    }
    if (m == u"setAudioOutput") {
        if (arg.isString())
            m_actions.setAudioOutput(arg.toString());
        co_return QJsonValue();
    }
    if (m == u"accept" || m == u"decline") {
        if (!arg.isString())
            co_return QJsonValue();
        const QString callId = arg.toString();
        std::optional<Call> found;
        // The window sends just the id; the call itself is fetched anew, so the controller acts on
        // its present data.
        if (m_sources.fetchCall) {
            QCoro::Task<std::optional<Call>> fetching = m_sources.fetchCall(callId);
            found = co_await fetching;
        }
        if (!self)
            co_return QJsonValue();
        if (found) {
            QCoro::Task<> acting = m == u"accept" ? m_actions.accept(*found) : m_actions.decline(*found);
            co_await acting;
        }
        // Done even if the call was not found; otherwise its id would go on counting as ringing.
        if (self && m == u"decline")
            m_actions.clearRinging(callId);
        co_return QJsonValue();
    }
    if (m == u"dismissEnded") {
        m_actions.dismissEnded();
        co_return QJsonValue();
    }
    if (m == u"mediaJoined") {
        m_actions.mediaJoined();
        co_return QJsonValue();
    }
    if (m == u"mediaUserJoined") {
        std::optional<qint64> uid = engineUid(arg);
        // The uid may also come as text. Surrounding spaces are dropped, and text that is no
        // number leaves the uid unset.
        if (!uid && arg.isString()) {
            bool ok = false;
            const qint64 parsed = arg.toString().trimmed().toLongLong(&ok);
            // For example "4294967303" gives 7 and "-1" gives 4294967295.
            if (ok)
                uid = qint64(quint32(parsed)); // modulo 2^32, as engineUid
        }
        // An unreadable uid is ignored with a null answer here, while mediaUserOffline and
        // mediaVideoMuted answer with an error.
        if (uid)
            m_actions.userJoined(*uid);
        co_return QJsonValue();
    }
    if (m == u"mediaUserOffline" || m == u"mediaVideoMuted") {
        const std::optional<QJsonObject> o = jsonObject(arg);
        const std::optional<qint64> uid = o ? engineUid(o->value(QLatin1String("uid"))) : std::nullopt;
        if (!uid)
            co_return badArgument(m);
        if (m == u"mediaUserOffline")
            m_actions.userOffline(*uid, boolOr(*o, "left", true));
        else
            m_actions.videoMuted(*uid, boolOr(*o, "muted", false));
        co_return QJsonValue();
    }
    if (m == u"mediaSpeaking") {
        const std::optional<QJsonObject> o = jsonObject(arg);
        if (!o)
            co_return badArgument(m);
        UidSet remotes;
        // An entry that is no uid is skipped and the others still count. A missing list means that
        // no remote is speaking.
        for (const QJsonValue &v : o->value(QLatin1String("remotes")).toArray()) {
            if (const std::optional<qint64> uid = engineUid(v))
                remotes.insert(*uid);
        }
        m_actions.speaking(boolOr(*o, "local", false), remotes);
        co_return QJsonValue();
    }
    if (m == u"mediaConnectionFailed") {
        m_actions.connectionFailed();
        co_return QJsonValue();
    }
    if (m == u"mediaCameraUnavailable") {
        m_actions.cameraUnavailable();
        co_return QJsonValue();
    }
    if (m == u"mediaTokenExpire") {
        QCoro::Task<> acting = m_actions.tokenExpire();
        // The window gets its answer only after the controller has finished with the expired
        // token.
        co_await acting;
        co_return QJsonValue();
    }
    if (m == u"log") {
        // An argument that is not a string is logged as an empty line.
        m_actions.appendLog(arg.isString() ? arg.toString() : QString());
        co_return QJsonValue();
    }
    co_return QJsonValue(); // unknown methods: null, no effect
}

// Makes the bridge and attaches it at once, so reading the provider is enough to start it;
// KeepAlive keeps it without listeners.
const Provider<CallWindowBridge> callWindowBridgeProvider{
    QStringLiteral("callWindowBridgeProvider"),
    [](Ref &ref) {
        auto bridge = std::make_shared<CallWindowBridge>(ref);
        bridge->attach();
        std::weak_ptr<CallWindowBridge> weak = bridge;
        // The callback holds a weak pointer, so it does not itself keep the bridge alive; if the
        // bridge has gone already, there is nothing to dispose.
        ref.onDispose([weak] {
            if (auto b = weak.lock())
                b->dispose();
        });
        return bridge;
    },
    ProviderLifetime::KeepAlive};

} // namespace kv
