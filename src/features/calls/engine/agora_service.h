#pragma once

#include "features/calls/engine/rtc_engine.h"
#include "utils/result.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <set>

namespace kv {

// A display or window that can be shared.
struct ScreenSource
{
    qint64 id = 0;
    bool isWindow = false;
    QString name;

    bool operator==(const ScreenSource &other) const = default;
};

// One engine of the call window: set-up and its nine events, the join, microphone, camera and
// loudspeaker, playback devices, screen and window sharing, refreshing a remote stream, token renewal,
// leaving and release. Created per join by the call window's media controller. Every engine call that
// fails is written to the console with its prefix and answered with a fallback, except the engine's
// set-up, its enableAudio and its joinChannel, which fail the join.
class AgoraService : public QObject
{
    Q_OBJECT
public:
    // The speaking threshold on the engine's volume scale: above this is speaking.
    static constexpr int kSpeakingVolume = 5;
    static constexpr qint64 kRefreshPauseMs = 200;

    explicit AgoraService(QObject *parent = nullptr);
    ~AgoraService() override;

    // The live engine, or null before init and after dispose.
    RtcEngine *engine() const { return m_engine.get(); }

    std::function<void()> onJoinSuccess;
    std::function<void(qint64 uid)> onRemoteJoined;
    std::function<void(qint64 uid, bool left)> onRemoteOffline;
    std::function<void(qint64 uid, bool muted)> onRemoteVideoMuted;
    std::function<void(int code, const QString &message)> onEngineError;
    std::function<void(int state, int reason)> onConnectionState;
    std::function<void()> onTokenWillExpire;
    std::function<void(bool local, const std::set<qint64> &remotes)> onSpeaking;
    std::function<void(qint64 uid)> onRemoteVideoDecoding;
    // Where this wrapper's call-log lines go: the call debug log, or (in the call window) the relay to
    // the main window, which keeps the file.
    void setLogRelay(std::function<void(const QString &)> relay);
    void writeLog(const QString &line);

    // Forgets every callback (the owner does this before dispose).
    void detachCallbacks();

    // Creates and initialises the engine when none is held. Fails when the engine cannot start.
    Result<void> init(const QString &appId);
    // Joins; answers whether the own camera is on. Fails when audio or the join itself fails.
    Result<bool> joinChannel(const QString &channel, const QString &token, qint64 uid, bool video);

    void setMicMuted(bool muted);
    bool setCameraEnabled(bool on, bool screenSharing);
    void ensureVideoEnabled();
    void setSpeakerphone(bool on);
    void switchCamera();
    void resumeLocalVideo();
    QList<rtc::DeviceInfo> listPlaybackDevices();
    std::optional<QString> currentPlaybackDevice();
    void setPlaybackDevice(const QString &deviceId);
    QList<ScreenSource> listScreenSources();
    void startScreenShareDesktop(bool isWindow, qint64 sourceId);
    void stopScreenShare(bool restoreCamera);
    void republishMediaState(bool cameraOn, bool screenSharing);
    QCoro::Task<> refreshRemoteVideo(qint64 uid);
    void renewToken(const QString &token);
    // Forgets the engine first, then leaves the channel and releases it. A second call does nothing.
    QCoro::Task<> dispose();

    bool screenShareActive() const { return m_screenShareActive; }
    bool videoModuleEnabled() const { return m_videoModuleEnabled; }

    // No permission is asked on this desktop: both grant at once.
    enum class CallPermission { Granted, Denied, PermanentlyDenied };
    static CallPermission ensurePermissions(bool video);
    static CallPermission ensureCameraPermission();
    static QString permissionText(CallPermission p);

    // The engine's volume reports, as the event handler passes them on (tests drive it directly).
    void handleVolumeReport(const QList<rtc::AudioVolumeInfo> &speakers);

private:
    class Events;
    bool hasCamera();
    void ensureVideoModuleEnabled();
    void applySpeakerphone();

    std::unique_ptr<RtcEngine> m_engine;
    std::unique_ptr<Events> m_events;
    bool m_localSpeaking = false;
    std::set<qint64> m_remoteSpeaking;
    bool m_videoModuleEnabled = false;
    bool m_screenShareActive = false;
    bool m_speakerphone = false;
    std::function<void(const QString &)> m_logRelay;
};

} // namespace kv
