/*
 * Wraps one RTC engine for a call: it sets the engine up, joins a channel, switches media on and
 * off, and takes the engine down again. The free functions choose which engine is made and find
 * the script bundle and relay address from the deployment settings. `init` must succeed before
 * `joinChannel`, since without a held engine the media methods return early with a neutral answer.
 * Commands go straight to the engine, while its events come back through the nested handler, which
 * passes them to the owner's callbacks. The video-module, screen-share and loudspeaker flags carry
 * state between methods, so a change in one method can alter what another sends.
 */
#include "features/calls/engine/agora_service.h"

#include "config/deployment.h"
#include "features/calls/log/call_debug_log.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace kv {

namespace {

// One factory for the whole process, built on first use. It is handed out by non-const reference
// so that `setRtcEngineFactory` can replace it in place.
RtcEngineFactory &engineFactory()
{
    static RtcEngineFactory f;
    return f;
}

// The console, not the call debug log.
void debugOut(const QString &line)
{
    qDebug().noquote() << line;
}

QString codeText(int code)
{
    return QStringLiteral("mã lỗi %1").arg(code);
}

// Turns an engine return code into a yes/no and logs failures on the way, so callers can chain
// steps with `||` and stop at the first bad one. Zero and positive codes count as success. With
// prefix "renewToken lỗi: " and code -7 the console shows "renewToken lỗi: mã lỗi -7". The prefix
// is read as UTF-8 because the literals hold Vietnamese text.
bool failed(int rc, const char *prefix)
{
    if (rc >= 0)
        return false;
    debugOut(QString::fromUtf8(prefix) + codeText(rc));
    return true;
}

QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Affects only engines made afterwards; a service that already holds an engine keeps it.
void setRtcEngineFactory(RtcEngineFactory factory)
{
    engineFactory() = std::move(factory);
}

// Gives the caller sole ownership of a fresh engine. With an empty factory the result is still an
// object, whose `initialize` fails, so `init` reports the missing engine as an ordinary error.
std::unique_ptr<RtcEngine> createRtcEngine()
{
    if (const RtcEngineFactory &f = engineFactory())
        return f();
    return std::make_unique<UnavailableRtcEngine>();
}

QString rtcSdkFile(const QString &programDir)
{
    const QString name = deployment().callEngine == u"standin" ? QStringLiteral("rtc/standin-rtc.js")
                                                                : QStringLiteral("rtc/AgoraRTC_N-production.js");
    // Only a null `programDir` means the program's own folder; an empty but non-null string is
    // passed to QDir as it is. The file check runs on each call, so the answer follows the disk.
    const QString path = QDir(programDir.isNull() ? QCoreApplication::applicationDirPath() : programDir).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QUrl rtcStandinRelayUrl()
{
    return rtcStandinRelayUrl(deployment().callEngine, deployment().backendUrl);
}

QUrl rtcStandinRelayUrl(const QString &engine, const QString &backendUrl)
{
    if (engine != u"standin")
        return {};
    QUrl url(backendUrl);
    // Any other scheme, including none at all, yields an invalid URL, because only http and https
    // have a WebSocket counterpart here.
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return {};
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    // Drops one trailing slash before appending, so a backend path of "/api/" and one of "/api"
    // both become "/api/rtc/v1/signal", and an empty path becomes "/rtc/v1/signal".
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/rtc/v1/signal"));
    return url;
}

bool rtcEngineAvailable()
{
    // An engine installed in this process (tests), or the call window's, which loads the bundle.
    return static_cast<bool>(engineFactory()) || !rtcSdkFile().isEmpty();
}

QString rtcEngineUnavailableText()
{
    return QStringLiteral("Máy này chưa nghe được cuộc gọi: chưa có bộ xử lý âm thanh và hình ảnh. "
                          "Cuộc gọi vẫn đổ chuông cho những người khác.");
}

// Receives the engine's events and forwards them to the owner's callbacks, testing each callback
// first because it may be unset or cleared by `detachCallbacks`. The raw owner pointer holds
// because the service owns this object and unregisters it from the engine before releasing that
// engine.
class AgoraService::Events final : public rtc::RtcEventHandler
{
public:
    explicit Events(AgoraService *owner) : m_owner(owner) {}

    void onJoinChannelSuccess(const QString &, qint64) override
    {
        // The loudspeaker choice is sent again once the channel is joined, since a failure of the
        // earlier attempt in `joinChannel` is only logged. It runs before the callback, so the
        // owner is told after the choice has been applied.
        m_owner->applySpeakerphone();
        if (m_owner->onJoinSuccess)
            m_owner->onJoinSuccess();
    }
    void onError(int code, const QString &message) override
    {
        debugOut(QStringLiteral("Agora error: %1 %2").arg(code).arg(message));
        if (m_owner->onEngineError)
            m_owner->onEngineError(code, message);
    }
    void onAudioVolumeIndication(const QList<rtc::AudioVolumeInfo> &speakers) override
    {
        m_owner->handleVolumeReport(speakers);
    }
    void onRemoteVideoStateChanged(qint64 uid, int state, int reason) override
    {
        // Only stopped (0) and failed (4) count as off. A starting or frozen stream is reported as
        // not muted, so a short freeze does not look like a camera being switched off.
        const bool off = state == rtc::RemoteVideoStopped || state == rtc::RemoteVideoFailed;
        m_owner->writeLog(QStringLiteral("[CALLMEDIA] onRemoteVideoStateChanged uid=%1 state=%2 reason=%3 off=%4")
                    .arg(uid)
                    .arg(state)
                    .arg(reason)
                    .arg(flag(off)));
        if (m_owner->onRemoteVideoMuted)
            m_owner->onRemoteVideoMuted(uid, off);
        // Decoding (2) triggers both callbacks in this order: first unmuted, then decoding.
        if (state == rtc::RemoteVideoDecoding && m_owner->onRemoteVideoDecoding)
            m_owner->onRemoteVideoDecoding(uid);
    }
    void onUserJoined(qint64 uid) override
    {
        if (m_owner->onRemoteJoined)
            m_owner->onRemoteJoined(uid);
    }
    void onUserOffline(qint64 uid, int reason) override
    {
        // Quit (0) gives `left` = true; every other reason, such as a dropped connection (1),
        // gives false.
        if (m_owner->onRemoteOffline)
            m_owner->onRemoteOffline(uid, reason == rtc::UserOfflineQuit);
    }
    void onUserMuteVideo(qint64 uid, bool muted) override
    {
        m_owner->writeLog(QStringLiteral("[CALLMEDIA] onUserMuteVideo uid=%1 muted=%2").arg(uid).arg(flag(muted)));
        // Shares its callback with `onRemoteVideoStateChanged`, so the owner can hear about one
        // change twice and should accept repeated values.
        if (m_owner->onRemoteVideoMuted)
            m_owner->onRemoteVideoMuted(uid, muted);
    }
    void onTokenPrivilegeWillExpire(const QString &) override
    {
        if (m_owner->onTokenWillExpire)
            m_owner->onTokenWillExpire();
    }
    void onConnectionStateChanged(int state, int reason) override
    {
        if (m_owner->onConnectionState)
            m_owner->onConnectionState(state, reason);
    }

private:
    AgoraService *m_owner;
};

AgoraService::AgoraService(QObject *parent) : QObject(parent) {}

// Callbacks are cleared first so that nothing raised while leaving can reach an owner that is
// itself being torn down. After `dispose` the engine pointer is already null and only the clearing
// happens.
AgoraService::~AgoraService()
{
    detachCallbacks();
    if (std::unique_ptr<RtcEngine> engine = std::move(m_engine)) {
        engine->registerEventHandler(nullptr);
        engine->leaveChannel();
        engine->release();
    }
}

void AgoraService::setLogRelay(std::function<void(const QString &)> relay)
{
    m_logRelay = std::move(relay);
}

// With a relay set, the line goes to the local log and to the relay, and `callLog` is bypassed;
// without one, `callLog` takes it alone.
void AgoraService::writeLog(const QString &line)
{
    if (m_logRelay) {
        logLine(u"", line);
        m_logRelay(line);
    } else {
        callLog(line);
    }
}

// The engine may keep raising events after this; they reach the handler and stop there. The log
// relay is kept, so `writeLog` still works during shutdown.
void AgoraService::detachCallbacks()
{
    onJoinSuccess = {};
    onRemoteJoined = {};
    onRemoteOffline = {};
    onRemoteVideoMuted = {};
    onEngineError = {};
    onConnectionState = {};
    onTokenWillExpire = {};
    onSpeaking = {};
    onRemoteVideoDecoding = {};
}

// A repeated call succeeds at once and ignores the new `appId`. The engine becomes a member only
// after it has initialised, so a non-null `m_engine` means a usable one for the rest of the class.
Result<void> AgoraService::init(const QString &appId)
{
    if (m_engine)
        return Result<void>{};
    std::unique_ptr<RtcEngine> engine = createRtcEngine();
    const int rc = engine->initialize(appId, rtc::ChannelProfileCommunication);
    if (rc < 0) {
        engine->release();
        return Error::other(rc == rtc::kErrNotAvailable
                                ? QStringLiteral("không có bộ máy gọi video trên máy này")
                                : QStringLiteral("khởi tạo bộ máy gọi video thất bại (%1)").arg(codeText(rc)));
    }
    // The handler is created before registration and kept as a member, because the engine receives
    // only a raw pointer to it.
    m_events = std::make_unique<Events>(this);
    engine->registerEventHandler(m_events.get());
    m_engine = std::move(engine);
    return Result<void>{};
}

// Dereferences the engine unchecked, so callers must test `m_engine` first. A failed enumeration
// counts as having no camera, which lets a call go on with sound only.
bool AgoraService::hasCamera()
{
    int error = 0;
    const QList<rtc::DeviceInfo> devices = m_engine->enumerateVideoDevices(&error);
    if (error < 0) {
        debugOut(QStringLiteral("enumerateVideoDevices lỗi (bỏ qua, coi như không có cam): ") + codeText(error));
        return false;
    }
    return !devices.isEmpty();
}

// Switches the video module on at most once per join, with local capture left off; callers that
// want a picture enable it themselves afterwards. The flag is raised before the engine is asked,
// so a failure is not retried until `joinChannel` clears the flag.
void AgoraService::ensureVideoModuleEnabled()
{
    if (m_videoModuleEnabled || !m_engine)
        return;
    m_videoModuleEnabled = true;
    if (failed(m_engine->enableVideo(), "ensureVideoEnabled lỗi: "))
        return;
    failed(m_engine->enableLocalVideo(false), "ensureVideoEnabled lỗi: ");
}

void AgoraService::applySpeakerphone()
{
    if (!m_engine)
        return;
    failed(m_engine->setEnableSpeakerphone(m_speakerphone), "setEnableSpeakerphone (sau join) lỗi đồng bộ (bỏ qua): ");
}

// Audio set-up and the join request can fail the call; camera, loudspeaker, volume reports and
// fallback options are only logged. A true result means the camera started, not that the channel
// was entered: that is announced later through `onJoinSuccess`. Without an engine the answer is a
// plain false, not an error.
Result<bool> AgoraService::joinChannel(const QString &channel, const QString &token, qint64 uid, bool video)
{
    if (!m_engine)
        return false;
    if (!m_logRelay)
        resetCallLogFile(); // a relayed log (the call window's) leaves the file to the main window
    if (const int rc = m_engine->enableAudio(); rc < 0)
        return Error::other(QStringLiteral("enableAudio thất bại (%1)").arg(codeText(rc)));
    // Requests the volume reports at a 300 ms interval; they are what drives `handleVolumeReport`
    // during a call.
    failed(m_engine->enableAudioVolumeIndication(300, 3, true), "enableAudioVolumeIndication lỗi (bỏ qua): ");
    m_videoModuleEnabled = false;
    bool cameraOn = false;
    if (video) {
        if (!hasCamera()) {
            debugOut(QStringLiteral("Không tìm thấy camera — bỏ qua enableVideo/startPreview."));
        } else {
            m_videoModuleEnabled = true;
            // The chain stops at the first failure, so the preview is not started when the module
            // or local video could not be enabled. Any failure leaves `cameraOn` false while the
            // join continues.
            const bool bad = failed(m_engine->enableVideo(), "enableVideo/startPreview lỗi (bỏ qua): ")
                             || failed(m_engine->enableLocalVideo(true), "enableVideo/startPreview lỗi (bỏ qua): ")
                             || failed(m_engine->startPreview(rtc::VideoSourceCamera),
                                       "enableVideo/startPreview lỗi (bỏ qua): ");
            cameraOn = !bad;
        }
    } else {
        m_engine->disableVideo();
    }
    // Video calls start on the loudspeaker and audio calls do not. The value is stored for
    // `applySpeakerphone` and replaces any choice made before joining.
    m_speakerphone = video;
    failed(m_engine->setEnableSpeakerphone(video), "setEnableSpeakerphone lỗi (bỏ qua trên desktop): ");
    rtc::ChannelMediaOptions options;
    options.autoSubscribeAudio = true;
    options.autoSubscribeVideo = true;
    options.clientRoleType = rtc::ClientRoleBroadcaster;
    options.channelProfile = rtc::ChannelProfileCommunication;
    if (const int rc = m_engine->joinChannel(token, channel, uid, options); rc < 0)
        return Error::other(QStringLiteral("joinChannel thất bại (%1)").arg(codeText(rc)));
    // The receiving-side option is tried only when the sending-side one was accepted.
    if (!failed(m_engine->setLocalPublishFallbackOption(rtc::StreamFallbackAudioOnly), "setFallbackOption lỗi (bỏ qua): "))
        failed(m_engine->setRemoteSubscribeFallbackOption(rtc::StreamFallbackAudioOnly), "setFallbackOption lỗi (bỏ qua): ");
    return cameraOn;
}

void AgoraService::setMicMuted(bool muted)
{
    if (m_engine)
        failed(m_engine->muteLocalAudioStream(muted), "setMicMuted lỗi: ");
}

// Returns whether the camera is now on, so false covers a requested switch-off, a missing camera
// and a failed engine call alike.
bool AgoraService::setCameraEnabled(bool on, bool screenSharing)
{
    if (!m_engine)
        return false;
    const char *prefix = "setCameraEnabled lỗi: ";
    if (on) {
        if (hasCamera()) {
            ensureVideoModuleEnabled();
            if (failed(m_engine->startPreview(rtc::VideoSourceCamera), prefix))
                return false;
        } else {
            debugOut(QStringLiteral("Không tìm thấy camera — bỏ qua bật cam."));
            on = false;
        }
    } else if (failed(m_engine->stopPreview(), prefix)) {
        return false;
    }
    // Either source is enough: the caller's own view or the flag kept by the share methods.
    const bool sharing = screenSharing || m_screenShareActive;
    const bool localVideo = on || sharing;
    // Local video stays enabled and unmuted while a screen is shared, since
    // `startScreenShareDesktop` depends on the same two switches. With `on` false and sharing
    // true, local video is on but the camera track is not published; with both true the result is
    // still true, although the camera track is held back.
    if (failed(m_engine->enableLocalVideo(localVideo), prefix) || failed(m_engine->muteLocalVideoStream(!localVideo), prefix))
        return false;
    rtc::ChannelMediaOptions options;
    options.publishCameraTrack = on && !sharing;
    if (failed(m_engine->updateChannelMediaOptions(options), prefix))
        return false;
    return on;
}

void AgoraService::ensureVideoEnabled()
{
    ensureVideoModuleEnabled();
}

// The choice is stored even without an engine or when the call fails, and is sent again when the
// engine reports a successful join.
void AgoraService::setSpeakerphone(bool on)
{
    m_speakerphone = on;
    if (m_engine)
        failed(m_engine->setEnableSpeakerphone(on), "setSpeakerphone lỗi: ");
}

void AgoraService::switchCamera()
{
    if (m_engine)
        failed(m_engine->switchCamera(), "switchCamera lỗi: ");
}

// Restarts capture and preview only; publishing options and the mute state are left as they were.
void AgoraService::resumeLocalVideo()
{
    if (!m_engine)
        return;
    if (!hasCamera()) {
        debugOut(QStringLiteral("Không tìm thấy camera — bỏ qua khôi phục video cục bộ."));
        return;
    }
    // Must come before enabling local video, because its first run switches local video off.
    ensureVideoModuleEnabled();
    if (!failed(m_engine->enableLocalVideo(true), "resumeLocalVideo lỗi (bỏ qua): "))
        failed(m_engine->startPreview(rtc::VideoSourceCamera), "resumeLocalVideo lỗi (bỏ qua): ");
}

QList<rtc::DeviceInfo> AgoraService::listPlaybackDevices()
{
    if (!m_engine)
        return {};
    int error = 0;
    QList<rtc::DeviceInfo> devices = m_engine->enumeratePlaybackDevices(&error);
    if (failed(error, "enumeratePlaybackDevices lỗi (bỏ qua): "))
        return {};
    return devices;
}

// Gives no value in three cases: no engine, an engine error, or an empty device id.
std::optional<QString> AgoraService::currentPlaybackDevice()
{
    if (!m_engine)
        return std::nullopt;
    int error = 0;
    const QString id = m_engine->getPlaybackDevice(&error);
    if (failed(error, "getPlaybackDevice lỗi (bỏ qua): ") || id.isEmpty())
        return std::nullopt;
    return id;
}

void AgoraService::setPlaybackDevice(const QString &deviceId)
{
    if (m_engine)
        failed(m_engine->setPlaybackDevice(deviceId), "setPlaybackDevice lỗi (bỏ qua): ");
}

QList<ScreenSource> AgoraService::listScreenSources()
{
    if (!m_engine)
        return {};
    int error = 0;
    // Thumbnails and icons are requested at 1 by 1 because only ids, types and names are used
    // below. The `true` asks for whole screens as well as windows.
    const QList<rtc::ScreenCaptureSourceInfo> infos = m_engine->getScreenCaptureSources(1, 1, 1, 1, true, &error);
    if (failed(error, "listScreenSources lỗi: "))
        return {};
    QList<ScreenSource> out;
    for (const rtc::ScreenCaptureSourceInfo &info : infos) {
        // A source without an id could not be passed to `startScreenShareDesktop` later.
        if (!info.sourceId)
            continue;
        const bool isWindow = info.type == rtc::ScreenSourceWindow;
        // The first non-empty text wins: name, then title, then a generic label. A display with
        // neither is listed as "Màn hình".
        QString name = !info.sourceName.isEmpty()    ? info.sourceName
                       : !info.sourceTitle.isEmpty() ? info.sourceTitle
                       : isWindow                    ? QStringLiteral("Cửa sổ")
                                                     : QStringLiteral("Màn hình");
        // Untitled windows (named by the fallback) are not offered.
        if (isWindow && info.sourceName.isEmpty() && info.sourceTitle.isEmpty())
            continue;
        out.append(ScreenSource{*info.sourceId, isWindow, name});
    }
    return out;
}

// Runs the share as a chain of steps in which the first failure throws a QString and skips the
// rest. It is caught here, so no exception leaves the method, and the outcome is visible only in
// the call log.
void AgoraService::startScreenShareDesktop(bool isWindow, qint64 sourceId)
{
    if (!m_engine)
        return;
    m_screenShareActive = true;
    const auto step = [](int rc, const char *what) {
        if (rc < 0)
            throw QStringLiteral("%1 %2").arg(QString::fromLatin1(what), codeText(rc));
    };
    try {
        // Comes before `enableLocalVideo(true)` because on its first run it turns local video off;
        // the other order would undo the next step.
        ensureVideoModuleEnabled();
        step(m_engine->enableLocalVideo(true), "enableLocalVideo");
        step(m_engine->muteLocalVideoStream(false), "muteLocalVideoStream");
        const rtc::ScreenCaptureParameters params;
        const rtc::Rectangle whole;
        // Window and display ids go through different engine calls, so `isWindow` and `sourceId`
        // must come from the same `ScreenSource` entry.
        step(isWindow ? m_engine->startScreenCaptureByWindowId(sourceId, whole, params)
                      : m_engine->startScreenCaptureByDisplayId(sourceId, whole, params),
             "startScreenCapture");
        rtc::ChannelMediaOptions options;
        // The camera is withdrawn in the same update that publishes the screen, so the two are not
        // requested together.
        options.publishCameraTrack = false;
        options.publishScreenTrack = true;
        step(m_engine->updateChannelMediaOptions(options), "updateChannelMediaOptions");
        step(m_engine->startPreview(rtc::VideoSourceScreen), "startPreview");
        writeLog(QStringLiteral("[SCREEN] startScreenShareDesktop OK sourceId=%1 isWindow=%2").arg(sourceId).arg(flag(isWindow)));
    } catch (const QString &error) {
        writeLog(QStringLiteral("[SCREEN] startScreenShareDesktop lỗi: ") + error);
    }
}

void AgoraService::stopScreenShare(bool restoreCamera)
{
    if (!m_engine)
        return;
    // Lowered before the engine is asked, so a later `setCameraEnabled` no longer counts a share
    // on this flag's account, even if a step below fails.
    m_screenShareActive = false;
    const auto step = [](int rc, const char *what) {
        if (rc < 0)
            throw QStringLiteral("%1 %2").arg(QString::fromLatin1(what), codeText(rc));
    };
    try {
        step(m_engine->stopScreenCapture(), "stopScreenCapture");
        rtc::ChannelMediaOptions options;
        options.publishCameraTrack = restoreCamera;
        // Both screen options are cleared because `republishMediaState` may have set this one,
        // while starting a share sets only `publishScreenTrack`.
        options.publishScreenCaptureVideo = false;
        options.publishScreenTrack = false;
        step(m_engine->updateChannelMediaOptions(options), "updateChannelMediaOptions");
        // With `restoreCamera` true, local video is enabled and unmuted; with false it is disabled
        // and muted. The preview is not restarted here.
        step(m_engine->enableLocalVideo(restoreCamera), "enableLocalVideo");
        step(m_engine->muteLocalVideoStream(!restoreCamera), "muteLocalVideoStream");
        writeLog(QStringLiteral("[SCREEN] stopScreenShare OK restoreCamera=") + flag(restoreCamera));
    } catch (const QString &error) {
        writeLog(QStringLiteral("[SCREEN] stopScreenShare lỗi: ") + error);
    }
}

// Sends the publish options again without starting or stopping any capture. Unlike
// `setCameraEnabled`, it does not hold the camera back during a share, so the caller decides both
// values.
void AgoraService::republishMediaState(bool cameraOn, bool screenSharing)
{
    if (!m_engine)
        return;
    rtc::ChannelMediaOptions options;
    options.publishCameraTrack = cameraOn;
    options.publishScreenCaptureVideo = screenSharing;
    options.publishScreenTrack = screenSharing;
    failed(m_engine->updateChannelMediaOptions(options), "republishMediaState lỗi: ");
}

// Mutes the remote stream, waits `kRefreshPauseMs` (200 ms) and unmutes it, so that the
// subscription is taken up afresh. If muting fails there is nothing to undo and it ends at once.
QCoro::Task<> AgoraService::refreshRemoteVideo(qint64 uid)
{
    if (!m_engine)
        co_return;
    QPointer self(this);
    writeLog(QStringLiteral("[SCREEN] refreshRemoteVideo BẮT ĐẦU uid=%1").arg(uid));
    if (const int rc = m_engine->muteRemoteVideoStream(uid, true); rc < 0) {
        writeLog(QStringLiteral("[SCREEN] refreshRemoteVideo lỗi uid=%1: %2").arg(uid).arg(codeText(rc)));
        co_return;
    }
    co_await sleepFor(kRefreshPauseMs);
    // The service may have been destroyed or disposed during the pause. `self` has to be tested
    // first, because reading `m_engine` on a destroyed object would be invalid.
    if (!self || !m_engine)
        co_return;
    if (const int rc = m_engine->muteRemoteVideoStream(uid, false); rc < 0) {
        writeLog(QStringLiteral("[SCREEN] refreshRemoteVideo lỗi uid=%1: %2").arg(uid).arg(codeText(rc)));
        co_return;
    }
    writeLog(QStringLiteral("[SCREEN] refreshRemoteVideo XONG uid=%1").arg(uid));
}

void AgoraService::renewToken(const QString &token)
{
    if (m_engine)
        failed(m_engine->renewToken(token), "renewToken lỗi: ");
}

QCoro::Task<> AgoraService::dispose()
{
    // Taking the engine out of the member first makes other methods see none from here on, and
    // leaves room for a later `init`. The handler object itself stays alive until it is replaced
    // or the service ends.
    std::unique_ptr<RtcEngine> engine = std::move(m_engine);
    if (!engine)
        co_return;
    engine->registerEventHandler(nullptr);
    const int left = engine->leaveChannel();
    const int released = engine->release();
    // Release is attempted even when leaving failed. If both fail, only the code from leaving is
    // logged.
    if (left < 0 || released < 0)
        debugOut(QStringLiteral("AgoraService.dispose lỗi: ") + codeText(left < 0 ? left : released));
    co_return;
}

// Turns volume reports into speaking changes. Remote speakers are rebuilt from each report, so one
// who is absent from it counts as silent, while the local state is carried over when no local
// entry is present.
void AgoraService::handleVolumeReport(const QList<rtc::AudioVolumeInfo> &speakers)
{
    bool local = m_localSpeaking;
    std::set<qint64> remotes;
    for (const rtc::AudioVolumeInfo &s : speakers) {
        // Uid 0, or a missing uid, stands for the local user. The threshold is strict: volume 5 is
        // silence and 6 is speech. From a quiet state, a report of 0 at volume 3 and 42 at volume
        // 9 gives local false and remotes {42}.
        const qint64 uid = s.uid.value_or(0);
        const int volume = s.volume.value_or(0);
        if (uid == 0)
            local = volume > kSpeakingVolume;
        else if (volume > kSpeakingVolume)
            remotes.insert(uid);
    }
    // Unchanged results stop here, so the callback fires on changes and not on every report.
    if (local == m_localSpeaking && remotes == m_remoteSpeaking)
        return;
    m_localSpeaking = local;
    m_remoteSpeaking = remotes;
    if (onSpeaking)
        onSpeaking(local, remotes);
}

AgoraService::CallPermission AgoraService::ensurePermissions(bool)
{
    return CallPermission::Granted;
}

AgoraService::CallPermission AgoraService::ensureCameraPermission()
{
    return CallPermission::Granted;
}

QString AgoraService::permissionText(CallPermission p)
{
    switch (p) {
    case CallPermission::Granted:
        return QStringLiteral("CallPermission.granted");
    case CallPermission::Denied:
        return QStringLiteral("CallPermission.denied");
    case CallPermission::PermanentlyDenied:
        return QStringLiteral("CallPermission.permanentlyDenied");
    }
    // Reached only for a value outside the enumeration; the switch has no default, which lets
    // compilers warn when a new enumerator is not handled.
    return {};
}

} // namespace kv
