#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// The video-call engine as the wrapper (AgoraService) uses it: the vendor SDK's calls, events, device
// and screen-source lists and video views, one for one. Calls answer 0 on success and a negative error
// code on failure, as the SDK does. The call window's process runs WebRtcEngine (webengine/) over the
// vendor's web SDK when the deployment ships its bundle; otherwise UnavailableRtcEngine.
namespace rtc {

enum ChannelProfile { ChannelProfileCommunication = 0 };
enum ClientRole { ClientRoleBroadcaster = 1 };
enum StreamFallbackOption { StreamFallbackAudioOnly = 2 };
enum VideoSourceType { VideoSourceCamera = 0, VideoSourceScreen = 2 };
enum RenderMode { RenderModeHidden = 1, RenderModeFit = 2 };
enum ScreenSourceType { ScreenSourceWindow = 0, ScreenSourceScreen = 1 };
enum UserOfflineReason { UserOfflineQuit = 0, UserOfflineDropped = 1 };
enum RemoteVideoState {
    RemoteVideoStopped = 0,
    RemoteVideoStarting = 1,
    RemoteVideoDecoding = 2,
    RemoteVideoFrozen = 3,
    RemoteVideoFailed = 4,
};
enum ConnectionState {
    ConnectionDisconnected = 1,
    ConnectionConnecting = 2,
    ConnectionConnected = 3,
    ConnectionReconnecting = 4,
    ConnectionFailed = 5,
};

// The engine's error codes the program tells apart.
inline constexpr int kErrTokenExpired = 109;
inline constexpr int kErrInvalidToken = 110;
// What UnavailableRtcEngine answers to every call.
inline constexpr int kErrNotAvailable = -7;

struct ChannelMediaOptions
{
    std::optional<bool> autoSubscribeAudio;
    std::optional<bool> autoSubscribeVideo;
    std::optional<int> clientRoleType;
    std::optional<int> channelProfile;
    std::optional<bool> publishCameraTrack;
    std::optional<bool> publishScreenCaptureVideo;
    std::optional<bool> publishScreenTrack;
};

struct ScreenCaptureParameters
{
    int frameRate = 15;
    bool captureMouseCursor = true;
    bool windowFocus = false;
};

struct Rectangle
{
    int x = 0, y = 0, width = 0, height = 0;
};

struct AudioVolumeInfo
{
    std::optional<qint64> uid;
    std::optional<int> volume;
};

struct DeviceInfo
{
    QString deviceId;
    QString deviceName;
};

struct ScreenCaptureSourceInfo
{
    std::optional<qint64> sourceId;
    int type = ScreenSourceScreen;
    QString sourceName;
    QString sourceTitle;
};

// Where one video stream is drawn: a view of the call window's scene.
struct VideoCanvas
{
    void *view = nullptr;
    qint64 uid = 0;
    int sourceType = VideoSourceCamera;
    int renderMode = RenderModeHidden;
    QString channelId; // remote streams: the channel and the own uid of the connection
    qint64 localUid = 0;
};

// The nine events the program listens to.
class RtcEventHandler
{
public:
    virtual ~RtcEventHandler() = default;
    virtual void onJoinChannelSuccess(const QString &channel, qint64 uid) = 0;
    virtual void onError(int code, const QString &message) = 0;
    virtual void onAudioVolumeIndication(const QList<AudioVolumeInfo> &speakers) = 0;
    virtual void onRemoteVideoStateChanged(qint64 uid, int state, int reason) = 0;
    virtual void onUserJoined(qint64 uid) = 0;
    virtual void onUserOffline(qint64 uid, int reason) = 0;
    virtual void onUserMuteVideo(qint64 uid, bool muted) = 0;
    virtual void onTokenPrivilegeWillExpire(const QString &token) = 0;
    virtual void onConnectionStateChanged(int state, int reason) = 0;
};

} // namespace rtc

class RtcEngine
{
public:
    virtual ~RtcEngine() = default;

    virtual int initialize(const QString &appId, int channelProfile) = 0;
    virtual void registerEventHandler(rtc::RtcEventHandler *handler) = 0;
    virtual int release() = 0;

    virtual int enableAudio() = 0;
    virtual int enableAudioVolumeIndication(int intervalMs, int smooth, bool reportVad) = 0;
    virtual int enableVideo() = 0;
    virtual int disableVideo() = 0;
    virtual int enableLocalVideo(bool enabled) = 0;
    virtual int startPreview(int sourceType = rtc::VideoSourceCamera) = 0;
    virtual int stopPreview() = 0;
    virtual int setEnableSpeakerphone(bool on) = 0;
    virtual int switchCamera() = 0;

    virtual int joinChannel(const QString &token, const QString &channelId, qint64 uid,
                            const rtc::ChannelMediaOptions &options) = 0;
    virtual int leaveChannel() = 0;
    virtual int updateChannelMediaOptions(const rtc::ChannelMediaOptions &options) = 0;
    virtual int setLocalPublishFallbackOption(int option) = 0;
    virtual int setRemoteSubscribeFallbackOption(int option) = 0;
    virtual int renewToken(const QString &token) = 0;

    virtual int muteLocalAudioStream(bool mute) = 0;
    virtual int muteLocalVideoStream(bool mute) = 0;
    virtual int muteRemoteVideoStream(qint64 uid, bool mute) = 0;

    // Device managers. An error code in `error` (0 on success).
    virtual QList<rtc::DeviceInfo> enumerateVideoDevices(int *error) = 0;
    virtual QList<rtc::DeviceInfo> enumeratePlaybackDevices(int *error) = 0;
    virtual QString getPlaybackDevice(int *error) = 0;
    virtual int setPlaybackDevice(const QString &deviceId) = 0;

    // Screen sharing.
    virtual QList<rtc::ScreenCaptureSourceInfo> getScreenCaptureSources(int thumbWidth, int thumbHeight, int iconWidth,
                                                                         int iconHeight, bool includeScreen,
                                                                         int *error) = 0;
    virtual int startScreenCaptureByWindowId(qint64 windowId, const rtc::Rectangle &region,
                                             const rtc::ScreenCaptureParameters &params) = 0;
    virtual int startScreenCaptureByDisplayId(qint64 displayId, const rtc::Rectangle &region,
                                              const rtc::ScreenCaptureParameters &params) = 0;
    virtual int stopScreenCapture() = 0;

    // Video views: the local stream (camera or screen) and remote streams.
    virtual int setupLocalVideo(const rtc::VideoCanvas &canvas) = 0;
    virtual int setupRemoteVideo(const rtc::VideoCanvas &canvas) = 0;
};

// The engine the program ships: no vendor engine exists on this platform, so it cannot initialise and
// every call fails with kErrNotAvailable. It never pretends to connect.
class UnavailableRtcEngine final : public RtcEngine
{
public:
    int initialize(const QString &, int) override { return rtc::kErrNotAvailable; }
    void registerEventHandler(rtc::RtcEventHandler *) override {}
    int release() override { return 0; }
    int enableAudio() override { return rtc::kErrNotAvailable; }
    int enableAudioVolumeIndication(int, int, bool) override { return rtc::kErrNotAvailable; }
    int enableVideo() override { return rtc::kErrNotAvailable; }
    int disableVideo() override { return rtc::kErrNotAvailable; }
    int enableLocalVideo(bool) override { return rtc::kErrNotAvailable; }
    int startPreview(int) override { return rtc::kErrNotAvailable; }
    int stopPreview() override { return rtc::kErrNotAvailable; }
    int setEnableSpeakerphone(bool) override { return rtc::kErrNotAvailable; }
    int switchCamera() override { return rtc::kErrNotAvailable; }
    int joinChannel(const QString &, const QString &, qint64, const rtc::ChannelMediaOptions &) override
    {
        return rtc::kErrNotAvailable;
    }
    int leaveChannel() override { return 0; }
    int updateChannelMediaOptions(const rtc::ChannelMediaOptions &) override { return rtc::kErrNotAvailable; }
    int setLocalPublishFallbackOption(int) override { return rtc::kErrNotAvailable; }
    int setRemoteSubscribeFallbackOption(int) override { return rtc::kErrNotAvailable; }
    int renewToken(const QString &) override { return rtc::kErrNotAvailable; }
    int muteLocalAudioStream(bool) override { return rtc::kErrNotAvailable; }
    int muteLocalVideoStream(bool) override { return rtc::kErrNotAvailable; }
    int muteRemoteVideoStream(qint64, bool) override { return rtc::kErrNotAvailable; }
    QList<rtc::DeviceInfo> enumerateVideoDevices(int *error) override { return failList<rtc::DeviceInfo>(error); }
    QList<rtc::DeviceInfo> enumeratePlaybackDevices(int *error) override { return failList<rtc::DeviceInfo>(error); }
    QString getPlaybackDevice(int *error) override
    {
        if (error)
            *error = rtc::kErrNotAvailable;
        return {};
    }
    int setPlaybackDevice(const QString &) override { return rtc::kErrNotAvailable; }
    QList<rtc::ScreenCaptureSourceInfo> getScreenCaptureSources(int, int, int, int, bool, int *error) override
    {
        return failList<rtc::ScreenCaptureSourceInfo>(error);
    }
    int startScreenCaptureByWindowId(qint64, const rtc::Rectangle &, const rtc::ScreenCaptureParameters &) override
    {
        return rtc::kErrNotAvailable;
    }
    int startScreenCaptureByDisplayId(qint64, const rtc::Rectangle &, const rtc::ScreenCaptureParameters &) override
    {
        return rtc::kErrNotAvailable;
    }
    int stopScreenCapture() override { return rtc::kErrNotAvailable; }
    int setupLocalVideo(const rtc::VideoCanvas &) override { return rtc::kErrNotAvailable; }
    int setupRemoteVideo(const rtc::VideoCanvas &) override { return rtc::kErrNotAvailable; }

private:
    template<typename T>
    static QList<T> failList(int *error)
    {
        if (error)
            *error = rtc::kErrNotAvailable;
        return {};
    }
};

// Makes the engine of each new wrapper. The shipped one makes UnavailableRtcEngine; tests install a
// scripted engine (empty function: back to the shipped one).
using RtcEngineFactory = std::function<std::unique_ptr<RtcEngine>()>;
void setRtcEngineFactory(RtcEngineFactory factory);
std::unique_ptr<RtcEngine> createRtcEngine();
// The media engine's script bundle in the program's folder (`programDir`, the program's own when null):
// rtc/standin-rtc.js when the deployment's "[call] engine" is "standin", else the vendor's
// rtc/AgoraRTC_N-production.js; empty when that file is missing.
QString rtcSdkFile(const QString &programDir = QString());
// Where the local stand-in meets its peers: the backend's address with ws/wss for http/https and the path
// /rtc/v1/signal; invalid unless the deployment's "[call] engine" is "standin".
QUrl rtcStandinRelayUrl();
QUrl rtcStandinRelayUrl(const QString &engine, const QString &backendUrl);
// True when an engine that can carry a call is installed here, or the call window's engine has its
// bundle; without one a call is shown but cannot be answered on this machine.
bool rtcEngineAvailable();
// What "Nghe" says when no engine can carry the call.
QString rtcEngineUnavailableText();

} // namespace kv
