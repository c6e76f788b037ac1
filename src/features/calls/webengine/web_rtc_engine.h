#pragma once

#include "features/calls/engine/rtc_engine.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <memory>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineScript;

namespace kv {

// The object the engine page sees as "engine" on its web channel: commands go to the page as the
// command signal, the page's events come back through event().
class RtcPageBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void event(const QString &name, const QJsonObject &args) { Q_EMIT pageEvent(name, args); }

Q_SIGNALS:
    void command(const QString &name, const QJsonObject &args);
    void pageEvent(const QString &name, const QJsonObject &args);
};

// The web page that runs the video-call SDK: a page of our own origin whose scripts are the web
// channel's, the SDK bundle read from the program's files, and the engine script. It never loads
// anything else: no navigation is accepted after its own load, and camera, microphone and screen
// requests are granted only to its own origin. Without a readable bundle it stays unavailable.
// The page is either hidden (it carries sound only) or shown by a view under the call window's tiles,
// where each video follows the item that shows it.
class RtcWebPage : public QObject
{
    Q_OBJECT
public:
    // The page's own origin; nothing is ever fetched from it (the page is set from memory).
    static QUrl origin();
    // Whether a request for camera, microphone or screen from `securityOrigin` is granted.
    static bool permissionAllowed(const QUrl &securityOrigin);

    // A hidden page.
    explicit RtcWebPage(const QString &sdkFile, QWebEngineProfile *profile = nullptr, QObject *parent = nullptr);
    // A page shown by a view filling `area`, stacked just above `below` (one of the area's children, or
    // null for the bottom). Where no view can be made, the page is a hidden one.
    RtcWebPage(const QString &sdkFile, QQuickItem *area, QQuickItem *below, QObject *parent = nullptr);
    ~RtcWebPage() override;

    // The bundle was read and the page is loading or loaded.
    bool available() const { return m_page != nullptr || m_view != nullptr; }
    // The page said it is ready: the SDK is there and the channel works.
    bool ready() const { return m_ready; }
    // Sends a command to the page; until it is ready, commands wait in order.
    void command(const QString &name, const QJsonObject &args = {});
    // The hidden page, or null where a view shows it.
    QWebEnginePage *page() const { return m_page; }
    // The view showing the page, or null.
    QQuickItem *view() const { return m_view; }
    // The devices the page last reported (it reports them once ready and when asked).
    const QList<rtc::DeviceInfo> &cameras() const { return m_cameras; }
    const QList<rtc::DeviceInfo> &playbackDevices() const { return m_playback; }
    // Whether the page has reported its devices yet.
    bool devicesKnown() const { return m_devicesKnown; }

    // The item a video is drawn under: `key` is "0" for the own camera, "screen" for the own shared
    // screen, otherwise a remote uid; a null item lets go of it. The item's `fit` and `radius`
    // properties, where it has them, say how the picture fills it.
    void setTile(const QString &key, QQuickItem *item);
    // Where the tiles are, in the view's pixels, as the page's layout command takes them.
    QJsonArray tileLayout() const;

    // Asked by the view: whether it may load `url` (only its own first load), and whether a capture
    // request of `securityOrigin` is granted (`feature` for the log).
    Q_INVOKABLE bool mayNavigate(const QUrl &url, bool mainFrame);
    Q_INVOKABLE bool mayCapture(const QUrl &securityOrigin, bool media, int feature);
    Q_INVOKABLE void pageError(const QString &message, int line);

Q_SIGNALS:
    void pageEvent(const QString &name, const QJsonObject &args);

private:
    RtcWebPage(QObject *parent, const QString &sdkFile);
    void makeHiddenPage(QWebEngineProfile *profile);
    bool makeView(QQuickItem *area, QQuickItem *below);
    void onPageEvent(const QString &name, const QJsonObject &args);
    void placeTiles();

    QList<QWebEngineScript> m_scripts; // empty: the bundle could not be read
    QWebEnginePage *m_page = nullptr;
    QPointer<QQuickItem> m_view;
    QWebChannel *m_channel = nullptr;
    RtcPageBridge *m_bridge = nullptr;
    QList<QPair<QString, QJsonObject>> m_waiting;
    QList<rtc::DeviceInfo> m_cameras;
    QList<rtc::DeviceInfo> m_playback;
    QHash<QString, QPointer<QQuickItem>> m_tiles;
    QJsonArray m_placed; // the layout last sent
    bool m_ready = false;
    bool m_loaded = false;
    bool m_devicesKnown = false;
};

// The engine state the page's connection names map to.
int connectionStateFromPage(const QString &state, const QString &reason);
// The page's "user-left" reason as the engine's offline reason.
int offlineReasonFromPage(const QString &reason);
// The page's volume level (0–100) on the engine's scale (0–255).
int volumeFromPageLevel(double level);

// An RtcEngine over the engine page. Calls are handed to the page in order and answer 0 at once; what
// the SDK answers later comes back as the handler's events (a failure as onError). Device lists are
// those the page last reported. What the web engine cannot do answers kErrNotSupported: sharing one
// window (only a whole screen can be captured, the first one, without a picker).
class WebRtcEngine final : public RtcEngine
{
public:
    static constexpr int kErrNotSupported = -4;
    static constexpr qint64 kWholeScreenSourceId = 0;

    explicit WebRtcEngine(std::shared_ptr<RtcWebPage> page);
    ~WebRtcEngine() override;

    int initialize(const QString &appId, int channelProfile) override;
    void registerEventHandler(rtc::RtcEventHandler *handler) override { m_handler = handler; }
    int release() override;

    int enableAudio() override;
    int enableAudioVolumeIndication(int intervalMs, int smooth, bool reportVad) override;
    int enableVideo() override;
    int disableVideo() override;
    int enableLocalVideo(bool enabled) override;
    int startPreview(int sourceType) override;
    int stopPreview() override;
    int setEnableSpeakerphone(bool on) override;
    int switchCamera() override;

    int joinChannel(const QString &token, const QString &channelId, qint64 uid,
                    const rtc::ChannelMediaOptions &options) override;
    int leaveChannel() override;
    int updateChannelMediaOptions(const rtc::ChannelMediaOptions &options) override;
    int setLocalPublishFallbackOption(int option) override;
    int setRemoteSubscribeFallbackOption(int option) override;
    int renewToken(const QString &token) override;

    int muteLocalAudioStream(bool mute) override;
    int muteLocalVideoStream(bool mute) override;
    int muteRemoteVideoStream(qint64 uid, bool mute) override;

    QList<rtc::DeviceInfo> enumerateVideoDevices(int *error) override;
    QList<rtc::DeviceInfo> enumeratePlaybackDevices(int *error) override;
    QString getPlaybackDevice(int *error) override;
    int setPlaybackDevice(const QString &deviceId) override;

    QList<rtc::ScreenCaptureSourceInfo> getScreenCaptureSources(int thumbWidth, int thumbHeight, int iconWidth,
                                                                 int iconHeight, bool includeScreen, int *error) override;
    int startScreenCaptureByWindowId(qint64 windowId, const rtc::Rectangle &region,
                                     const rtc::ScreenCaptureParameters &params) override;
    int startScreenCaptureByDisplayId(qint64 displayId, const rtc::Rectangle &region,
                                      const rtc::ScreenCaptureParameters &params) override;
    int stopScreenCapture() override;

    int setupLocalVideo(const rtc::VideoCanvas &canvas) override;
    int setupRemoteVideo(const rtc::VideoCanvas &canvas) override;

private:
    int send(const QString &name, const QJsonObject &args = {});
    void onPageEvent(const QString &name, const QJsonObject &args);

    std::shared_ptr<RtcWebPage> m_page;
    std::unique_ptr<QObject> m_context; // ends the page's connection with the engine
    rtc::RtcEventHandler *m_handler = nullptr;
    bool m_initialized = false;
    bool m_videoEnabled = false;
    QString m_token;
    QString m_playbackDevice;
};

// The engine of the call window process: the page for the deployment's SDK bundle, when it can be
// read, made the engine of every new wrapper. Returns whether an engine was installed.
// The page is shown by a view filling `area` above `below` (see RtcWebPage).
bool installWebRtcEngine(const QString &sdkFile, QQuickItem *area, QQuickItem *below);

} // namespace kv
