/*
 * Drives one media engine from a stream of call snapshots and reports back what the engine does. A
 * snapshot passes through a queue to applyOne(), which leaves, joins or reconciles; reconcile()
 * compares the wanted values with the recorded ones and calls the service where they differ.
 * Engine events come back through the callbacks set by connectEvents(), and either change the
 * published state or go out as named messages through the messenger. Code that waits on a
 * coroutine must check afterwards that the controller and the same service still exist, since both
 * can be gone by then.
 */
#include "features/calls/window/call_window_media.h"

#include "config/deployment.h"
#include "features/calls/log/call_debug_log.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv {

namespace {

QString mediaFlag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Packs several values into one compact text, since a message carries a single argument. For
// example uid 12 with left true gives {"left":true,"uid":12}.
QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

CallWindowMediaController::CallWindowMediaController(QObject *parent) : QObject(parent) {}

// With a relay set, the line is logged in this process and also handed to the relay; without one
// it goes to callLog() instead.
void CallWindowMediaController::writeLog(const QString &line)
{
    if (m_logRelay) {
        logLine(u"", line);
        m_logRelay(line);
    } else {
        callLog(line);
    }
}

CallWindowMediaController::~CallWindowMediaController()
{
    // The watchdog callbacks hold a raw service pointer, so they go before the service does.
    m_screenWatchdogs.clear();
    if (m_service) {
        // A QPointer to this object is cleared in the QObject destructor, after this body has run.
        // The callbacks would therefore still see a live controller while the service shuts down,
        // which is why they are detached first.
        m_service->detachCallbacks();
        m_service.reset(); // leaves the channel and releases the engine
    }
}

QCoro::Task<> CallWindowMediaController::applySnapshot(std::optional<CallWindowSnapshot> snapshot)
{
    QPointer self(this);
    // The job owns a copy of the snapshot and watches the controller through a QPointer, so a job
    // that runs after the controller has gone does nothing.
    SerialQueue::Job job = [self, snapshot]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> applying = self->applyOne(snapshot);
        co_await applying;
    };
    QCoro::Task<> queued = m_applyChain.run(std::move(job));
    co_await queued;
}

// A missing snapshot, the end screen, an incoming call, or an empty channel or token means there
// is no media to run, so the engine is released. Exceptions are logged and end here, so they do
// not reach the queue.
QCoro::Task<> CallWindowMediaController::applyOne(std::optional<CallWindowSnapshot> snapshot)
{
    QPointer self(this);
    try {
        if (!snapshot || snapshot->showEndScreen || snapshot->isIncoming || snapshot->channelName.isEmpty()
            || snapshot->agoraToken.isEmpty()) {
            co_await leave();
            co_return;
        }
        // The join is reported some time after joinChannel returned. A snapshot in that gap, for the same
        // channel on a live engine, is reconciled: joining again there would restart the join on every
        // change and a call could never connect.
        const bool pending = m_service && m_service->engine() && !m_joinFailed && m_channel == snapshot->channelName;
        // A joined engine goes to reconcile() even when the channel differs, because reconcile()
        // does the leave and join itself. A failed join keeps pending false, so while m_joined is
        // false too, the next snapshot joins afresh.
        QCoro::Task<> applying = m_joined || pending ? reconcile(*snapshot) : join(*snapshot);
        co_await applying;
    } catch (...) {
        if (self)
            self->writeLog(QStringLiteral("CallWindowMedia applySnapshot lỗi: lỗi không xác định"));
    }
}

// Starts from a fresh service, leaving an existing one first, then records the engine's starting
// values and lets reconcile() apply the rest of the snapshot.
QCoro::Task<> CallWindowMediaController::join(CallWindowSnapshot snapshot)
{
    QPointer self(this);
    if (m_service) {
        co_await leave();
        if (!self)
            co_return;
    }
    m_joining = true;
    m_joinFailed = false;
    m_service = std::make_unique<AgoraService>();
    m_service->setLogRelay(m_logRelay);
    // Connected before init() and joinChannel(), so an event raised during either of them is not
    // missed.
    connectEvents(m_service.get());
    writeLog(QStringLiteral("[CALLMEDIA] JOIN channel=%1 uid=%2 video=%3")
                .arg(snapshot.channelName)
                .arg(snapshot.myUid)
                .arg(mediaFlag(snapshot.isVideo)));
    const Result<void> started = m_service->init(deployment().callAppId);
    // When init() failed, joinChannel() is skipped and the init error takes its place, so one
    // check below covers both failures.
    Result<bool> joined = started.ok()
                              ? m_service->joinChannel(snapshot.channelName, snapshot.agoraToken, snapshot.myUid, snapshot.isVideo)
                              : Result<bool>(started.error());
    if (!joined.ok()) {
        writeLog(QStringLiteral("CallWindowMedia join lỗi: ") + joined.error().message);
        // The failed service stays in m_service; the next join() finds it there and releases it
        // through leave().
        m_joinFailed = true;
        m_joining = false;
        co_return;
    }
    m_channel = snapshot.channelName;
    m_token = snapshot.agoraToken;
    m_myUid = snapshot.myUid;
    // These are the values the engine is taken to start with, not the wanted ones. If the snapshot
    // asks for a muted microphone, reconcile() sees false against true and mutes; if it asks for
    // an open one, no call is made.
    m_micMuted = false;
    m_cameraOn = joined.value();
    m_screenSharing = false;
    m_screenSourceId = -1;
    m_videoEnabled = snapshot.isVideo;
    CallWindowMediaState next;
    next.engine = m_service.get();
    // Taken from m_joined rather than set to false, so a join that was already reported is not
    // lost from the new state.
    next.joined = m_joined;
    publish(next);
    QCoro::Task<> reconciling = reconcile(snapshot);
    co_await reconciling;
    if (self)
        m_joining = false;
}

// Takes the service out of m_service first, so code that resumes meanwhile sees that its service
// is no longer the current one. The local pointer owns the service during the wait, and no member
// is touched after it, so disposal can finish even if the controller goes away.
QCoro::Task<> CallWindowMediaController::leave()
{
    std::unique_ptr<AgoraService> service = std::move(m_service);
    if (service)
        writeLog(QStringLiteral("[CALLMEDIA] LEAVE (release engine)"));
    m_joined = false;
    m_joining = false;
    m_joinFailed = false;
    m_channel.clear();
    m_token.clear();
    m_micMuted.reset();
    m_cameraOn.reset();
    m_screenSharing.reset();
    m_screenSourceId = -1;
    m_videoEnabled = false;
    m_reconnecting = false;
    m_remoteScreenUids.clear();
    m_screenWatchdogs.clear();
    // Published before the engine is disposed of, so listeners can drop the engine pointer in
    // time. The test keeps a repeated leave() from emitting a change when there is nothing to
    // clear.
    if (m_state.engine || m_state.joined || !m_state.confirmedScreenSharingUids.empty() || !m_state.stuckScreenShareUids.empty())
        publish(CallWindowMediaState{});
    if (service) {
        service->detachCallbacks();
        co_await service->dispose();
    }
}

// Applies the differences between the snapshot and the recorded state, and records each new value
// as it goes. An unchanged snapshot therefore makes no engine calls.
QCoro::Task<> CallWindowMediaController::reconcile(CallWindowSnapshot snapshot)
{
    QPointer self(this);
    if (!m_service || !m_service->engine())
        co_return;
    // An engine serves one channel here. The join() that follows ends with its own reconcile(), so
    // this pass stops.
    if (snapshot.channelName != m_channel) {
        co_await leave();
        if (self) {
            QCoro::Task<> joining = join(snapshot);
            co_await joining;
        }
        co_return;
    }
    AgoraService *service = m_service.get();
    // To be asked after each wait in the steps below: the controller may be gone, or leave() or
    // join() may have replaced the service. self is tested first because the other parts read
    // members.
    const auto stillOurs = [&] { return self && m_service.get() == service && service->engine(); };

    // 1. A voice call receives remote video too once someone shows any.
    if (!m_videoEnabled && (!snapshot.remoteVideoOnUids.isEmpty() || !snapshot.remoteScreenSharingUids.isEmpty())) {
        // Stays true until leave(), so video is not switched off again when the last remote
        // picture ends.
        m_videoEnabled = true;
        service->ensureVideoEnabled();
    }

    // 2. Remote screen shares: those that stopped, then those that started.
    const std::set<qint64> next(snapshot.remoteScreenSharingUids.cbegin(), snapshot.remoteScreenSharingUids.cend());
    QList<qint64> changed;
    // With 5 and 7 recorded and 7 and 9 in the snapshot, changed becomes 5, 9: 5 is refreshed and
    // its watchdog cancelled, 9 is refreshed and its watchdog armed, and 7 is left alone. The
    // contains() test below drops a uid listed twice.
    for (const qint64 uid : m_remoteScreenUids) {
        if (!next.count(uid))
            changed.append(uid);
    }
    for (const qint64 uid : snapshot.remoteScreenSharingUids) {
        if (!m_remoteScreenUids.count(uid) && !changed.contains(uid))
            changed.append(uid);
    }
    // Replaced before the waits, so a decoding event that arrives during a refresh is judged
    // against the new set.
    m_remoteScreenUids = next;
    for (const qint64 uid : changed) {
        co_await service->refreshRemoteVideo(uid);
        if (!stillOurs())
            co_return;
        if (next.count(uid))
            armScreenWatchdog(uid);
        else
            cancelScreenWatchdog(uid);
    }
    if (!changed.isEmpty()) {
        // Copied after the loop, because cancelScreenWatchdog() may have published a change to the
        // stuck set meanwhile.
        CallWindowMediaState s = m_state;
        s.confirmedScreenSharingUids = next;
        publish(s);
    }

    // 3. Microphone.
    if (!m_micMuted || *m_micMuted != snapshot.micMuted) {
        m_micMuted = snapshot.micMuted;
        service->setMicMuted(snapshot.micMuted);
    }

    // 4. Camera.
    if (!m_cameraOn || *m_cameraOn != snapshot.cameraOn) {
        m_cameraOn = snapshot.cameraOn;
        const bool on = service->setCameraEnabled(snapshot.cameraOn, snapshot.screenSharing);
        if (snapshot.cameraOn && !on) {
            // Records what the camera really did. If the next snapshot still asks for the camera,
            // the values differ and it is tried again.
            m_cameraOn = false;
            const QString method = QStringLiteral("mediaCameraUnavailable");
            QCoro::Task<> reporting = invokeAndWait(method);
            co_await reporting;
            if (!stillOurs())
                co_return;
        }
    }

    // 5. Own screen share: a source of -1 shares nothing.
    const bool wanted = snapshot.screenSharing && snapshot.screenSourceId >= 0;
    if (!m_screenSharing || *m_screenSharing != wanted || (wanted && snapshot.screenSourceId != m_screenSourceId)) {
        // Narrower than the outer test: an unknown state counts as not sharing, so "unknown" to
        // "not wanted" is recorded without a stop call. Moving from source 3 to source 8 starts 8
        // directly, with no stop in between.
        const bool act = m_screenSharing.value_or(false) != wanted || (wanted && snapshot.screenSourceId != m_screenSourceId);
        m_screenSharing = wanted;
        if (act) {
            if (wanted) {
                m_screenSourceId = snapshot.screenSourceId;
                service->startScreenShareDesktop(snapshot.screenSourceIsWindow, snapshot.screenSourceId);
            } else {
                m_screenSourceId = -1;
                service->stopScreenShare(snapshot.cameraOn);
            }
        }
    }

    // 6. Token renewal.
    if (!snapshot.agoraToken.isEmpty() && snapshot.agoraToken != m_token) {
        m_token = snapshot.agoraToken;
        service->renewToken(snapshot.agoraToken);
    }
}

// Each callback holds a QPointer and returns quietly once the controller is gone.
void CallWindowMediaController::connectEvents(AgoraService *service)
{
    QPointer self(this);
    service->onJoinSuccess = [self] {
        if (!self || !self->m_service)
            return;
        self->writeLog(QStringLiteral("[CALLMEDIA] joinSuccess (uid=%1)").arg(self->m_myUid));
        self->m_joined = true;
        CallWindowMediaState s = self->m_state;
        s.engine = self->m_service.get();
        s.joined = true;
        self->publish(s);
        self->invoke(QStringLiteral("mediaJoined"));
    };
    service->onRemoteJoined = [self](qint64 uid) {
        if (!self)
            return;
        self->writeLog(QStringLiteral("[CALLMEDIA] userJoined %1").arg(uid));
        self->invoke(QStringLiteral("mediaUserJoined"), double(uid));
    };
    service->onRemoteOffline = [self](qint64 uid, bool left) {
        if (!self)
            return;
        self->writeLog(QStringLiteral("[CALLMEDIA] userOffline %1 left=%2").arg(uid).arg(mediaFlag(left)));
        self->invoke(QStringLiteral("mediaUserOffline"),
                     jsonText(QJsonObject{{QStringLiteral("uid"), double(uid)}, {QStringLiteral("left"), left}}));
    };
    service->onRemoteVideoMuted = [self](qint64 uid, bool muted) {
        if (self)
            self->invoke(QStringLiteral("mediaVideoMuted"),
                         jsonText(QJsonObject{{QStringLiteral("uid"), double(uid)}, {QStringLiteral("muted"), muted}}));
    };
    service->onSpeaking = [self](bool local, const std::set<qint64> &remotes) {
        if (!self)
            return;
        QJsonArray list;
        for (const qint64 uid : remotes)
            list.append(double(uid));
        self->invoke(QStringLiteral("mediaSpeaking"),
                     jsonText(QJsonObject{{QStringLiteral("local"), local}, {QStringLiteral("remotes"), list}}));
    };
    service->onRemoteVideoDecoding = [self](qint64 uid) {
        if (self)
            self->onRemoteVideoDecoding(uid);
    };
    service->onConnectionState = [self](int state, int reason) {
        if (self)
            self->onConnectionState(state, reason);
    };
    service->onTokenWillExpire = [self] {
        if (!self)
            return;
        self->writeLog(QStringLiteral("[CALLMEDIA] tokenWillExpire"));
        self->invoke(QStringLiteral("mediaTokenExpire"));
    };
    service->onEngineError = [self](int code, const QString &message) {
        if (!self)
            return;
        self->writeLog(QStringLiteral("[CALLMEDIA] error %1 %2").arg(code).arg(message));
        // These two codes are reported as a failed connection; other engine errors are just
        // logged.
        if (code == rtc::kErrTokenExpired || code == rtc::kErrInvalidToken)
            self->invoke(QStringLiteral("mediaConnectionFailed"));
    };
}

// The first "connected" after a join passes without action, because m_reconnecting is set by a
// reconnecting state alone. After a real reconnect the last recorded camera and share states are
// sent again, with unknown ones counted as off.
void CallWindowMediaController::onConnectionState(int state, int reason)
{
    writeLog(QStringLiteral("[CALLMEDIA] connState=%1 reason=%2").arg(state).arg(reason));
    if (state == rtc::ConnectionFailed) {
        invoke(QStringLiteral("mediaConnectionFailed"));
    } else if (state == rtc::ConnectionReconnecting) {
        m_reconnecting = true;
    } else if (state == rtc::ConnectionConnected && m_reconnecting) {
        m_reconnecting = false;
        if (m_service)
            m_service->republishMediaState(m_cameraOn.value_or(false), m_screenSharing.value_or(false));
    }
}

// Pictures from a uid that neither shares its screen nor is marked stuck do not concern the
// watchdogs.
void CallWindowMediaController::onRemoteVideoDecoding(qint64 uid)
{
    if (m_remoteScreenUids.count(uid) || m_state.stuckScreenShareUids.count(uid))
        cancelScreenWatchdog(uid);
}

// Waits in two stages for a shared screen to show a picture. If the first period passes without a
// cancel, the video is refreshed once more and a second period starts; if that passes too, the uid
// is published as stuck.
void CallWindowMediaController::armScreenWatchdog(qint64 uid)
{
    QPointer self(this);
    AgoraService *service = m_service.get();
    auto &slot = m_screenWatchdogs[uid];
    slot = std::make_unique<Timer>(); // replaces (and stops) a running one
    slot->start(kScreenWatchdogMs, [self, uid, service] {
        // The values are passed as parameters because a coroutine keeps those in its own frame.
        // Captures would live in the lambda object, which does not outlast the call.
        [](QPointer<CallWindowMediaController> self, qint64 uid, AgoraService *service) -> QCoro::Task<> {
            if (!self)
                co_return;
            self->writeLog(QStringLiteral("[SCREEN] watchdog HẾT GIỜ uid=%1 — chưa thấy decoding, thử refresh lại lần 2").arg(uid));
            co_await service->refreshRemoteVideo(uid);
            // A missing map entry means the watchdog was cancelled during the refresh, so the
            // second stage must not start.
            if (!self || self->m_service.get() != service || !self->m_screenWatchdogs.count(uid))
                co_return;
            auto &second = self->m_screenWatchdogs[uid];
            second = std::make_unique<Timer>();
            second->start(kScreenWatchdogMs, [self, uid] {
                if (!self)
                    return;
                self->writeLog(QStringLiteral("[SCREEN] watchdog uid=%1 VẪN không có hình sau retry — báo UI").arg(uid));
                CallWindowMediaState s = self->m_state;
                s.stuckScreenShareUids.insert(uid);
                self->publish(s);
            });
        }(self, uid, service);
    });
}

void CallWindowMediaController::cancelScreenWatchdog(qint64 uid)
{
    if (auto it = m_screenWatchdogs.find(uid); it != m_screenWatchdogs.end()) {
        // Not destroyed from inside its own callback: the timer may be the one running now.
        std::shared_ptr<Timer> gone(it->second.release());
        gone->stop();
        m_screenWatchdogs.erase(it);
        // The queued call holds a reference to the stopped timer, which keeps it alive until
        // control is back in the event loop.
        QMetaObject::invokeMethod(this, [gone] {}, Qt::QueuedConnection);
    }
    // Done whether or not a timer was found, so the stuck mark goes as soon as a picture arrives
    // or the share ends.
    if (m_state.stuckScreenShareUids.count(uid)) {
        CallWindowMediaState s = m_state;
        s.stuckScreenShareUids.erase(uid);
        publish(s);
    }
}

// Refreshes the video and starts both watchdog stages again. The stuck mark is left as it is until
// cancelScreenWatchdog() or leave() clears it.
QCoro::Task<> CallWindowMediaController::retryScreenShare(qint64 uid)
{
    QPointer self(this);
    AgoraService *service = m_service.get();
    if (!service)
        co_return;
    co_await service->refreshRemoteVideo(uid);
    if (self && m_service.get() == service)
        armScreenWatchdog(uid);
}

QList<ScreenSource> CallWindowMediaController::listScreenSources()
{
    return m_service ? m_service->listScreenSources() : QList<ScreenSource>();
}

CallAudioOutputs CallWindowMediaController::audioOutputs()
{
    CallAudioOutputs out;
    if (!m_service)
        return out;
    for (const rtc::DeviceInfo &d : m_service->listPlaybackDevices()) {
        // A device without an id could not be chosen through setPlaybackDevice(), so it is left
        // out. One without a name is listed under its id.
        if (d.deviceId.isEmpty())
            continue;
        out.devices.append({d.deviceId, d.deviceName.isEmpty() ? d.deviceId : d.deviceName});
    }
    out.currentId = m_service->currentPlaybackDevice();
    return out;
}

void CallWindowMediaController::setPlaybackDevice(const QString &deviceId)
{
    if (m_service)
        m_service->setPlaybackDevice(deviceId);
}

// Replaces the whole state, so callers that change one field start from a copy of m_state to keep
// the others.
void CallWindowMediaController::publish(CallWindowMediaState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void CallWindowMediaController::invoke(const QString &method, const QJsonValue &argument)
{
    if (!m_messenger)
        return;
    // Sent without waiting; a failure is lost.
    [](Messenger messenger, QString method, QJsonValue argument) -> QCoro::Task<> {
        // messenger is the coroutine's own copy, so the send does not depend on the controller
        // staying alive.
        QCoro::Task<Result<QJsonValue>> sending = messenger(method, argument);
        (void)co_await sending;
    }(m_messenger, method, argument);
}

// Waits for the reply but ignores its result, so a failed send does not stop the caller. Nothing
// of the controller is used after the wait; the caller must check for itself that it still exists.
QCoro::Task<> CallWindowMediaController::invokeAndWait(QString method)
{
    if (!m_messenger)
        co_return;
    Messenger messenger = m_messenger;
    const QJsonValue none;
    QCoro::Task<Result<QJsonValue>> sending = messenger(method, none);
    (void)co_await sending;
}

// The factory passes neither a messenger nor a log relay. While the messenger is empty, messages
// are dropped; while the relay is empty, lines go to callLog().
const Provider<CallWindowMediaController> callWindowMediaProvider{
    QStringLiteral("callWindowMediaProvider"), [](Ref &) { return std::make_shared<CallWindowMediaController>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
