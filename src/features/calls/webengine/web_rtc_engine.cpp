/*
 * Runs calls inside a web page: engine calls become named commands to the page, and the page's
 * events come back as handler calls. WebRtcEngine::send passes commands to RtcWebPage, which holds
 * them until the page reports "ready" and then emits them on the bridge in order. In the other
 * direction RtcWebPage::onPageEvent updates its own state before the engine translates an event
 * for its handler. The page draws the video itself, at rectangles computed from registered Qt
 * Quick items. installWebRtcEngine makes one page for successive engines to share, and an engine's
 * commands are refused until initialize().
 */
#include "features/calls/webengine/web_rtc_engine.h"

#include "utils/log.h"

#include <QColor>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <cmath>

namespace kv {

namespace {

// Larger than any bundle the vendor ships; a file beyond it is not what we expect.
constexpr qint64 kMaxScriptBytes = 32 * 1024 * 1024;

void logEngine(const QString &text)
{
    logLine(u"rtc-web: ", text);
}

std::optional<QString> readScript(const QString &path)
{
    QFile file(path);
    // The size is tested before reading, so an oversized file is never loaded into memory. An
    // empty file still counts as read; only nullopt means failure.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxScriptBytes)
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript script(const QString &name, const QString &source)
{
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world is the one the page's own code runs in, so the injected scripts see each
    // other's globals and the web channel's transport.
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    return s;
}

// The hidden page: its owner says which navigation it accepts.
class EnginePage final : public QWebEnginePage
{
public:
    EnginePage(QWebEngineProfile *profile, RtcWebPage *owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Qt asks here before each navigation, the first setHtml() included, so the owner has to
        // accept that one for the page to load.
        return m_owner->mayNavigate(url, isMainFrame);
    }
    // Returning null refuses every window the page tries to open.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &) override
    {
        // Warnings and plain console output are dropped; only errors reach the program's log.
        if (level == ErrorMessageLevel)
            m_owner->pageError(message, line);
    }

private:
    RtcWebPage *m_owner;
};

// The body is transparent so that the Qt Quick items behind it show through. A tile starts hidden
// and crops its video to fill; with the class "fit" it shows the whole picture on black instead.
const char kPageHtml[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; background: transparent; overflow: hidden; }
#tiles { position: absolute; inset: 0; }
.tile { position: absolute; overflow: hidden; display: none; }
.tile.fit { background: #000; }
.tile video { width: 100%; height: 100%; object-fit: cover; }
.tile.fit video { object-fit: contain; }
</style></head><body><div id="tiles"></div></body></html>)";

QList<rtc::DeviceInfo> devicesFrom(const QJsonValue &list)
{
    QList<rtc::DeviceInfo> out;
    // A value that is not an array gives an empty list, and a missing id or label gives an empty
    // string.
    for (const QJsonValue &v : list.toArray()) {
        const QJsonObject o = v.toObject();
        out.append(rtc::DeviceInfo{o.value(QStringLiteral("deviceId")).toString(), o.value(QStringLiteral("label")).toString()});
    }
    return out;
}

qint64 uidOf(const QJsonObject &args)
{
    // JSON numbers are doubles, which hold 32-bit uids exactly. A missing uid reads as 0, the same
    // value as the local user's.
    return qint64(args.value(QStringLiteral("uid")).toDouble());
}

} // namespace

// ---- the page

QUrl RtcWebPage::origin()
{
    // The "invalid" top-level domain is reserved and never resolves, so this origin cannot belong
    // to a real site. The https scheme makes the page a secure context, which browsers demand
    // before they offer camera and microphone.
    return QUrl(QStringLiteral("https://callengine.kestrovane.invalid/"));
}

bool RtcWebPage::permissionAllowed(const QUrl &securityOrigin)
{
    const QUrl own = origin();
    // port(443) fills in the default, so an origin written without a port equals one that spells
    // out 443; the bare port() would compare -1 with 443.
    return securityOrigin.scheme() == own.scheme() && securityOrigin.host() == own.host()
           && securityOrigin.port(443) == own.port(443) && securityOrigin.userInfo().isEmpty();
}

RtcWebPage::RtcWebPage(QObject *parent, const QString &sdkFile) : QObject(parent)
{
    const std::optional<QString> sdk = readScript(sdkFile);
    const std::optional<QString> channel = readScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const std::optional<QString> engine = readScript(QStringLiteral(":/kestrovane/callengine/callengine.js"));
    // Leaving here keeps m_scripts empty, which is how the two constructors that delegate to this
    // one know not to build a page.
    if (!sdk || !channel || !engine) {
        logEngine(sdk ? QStringLiteral("thiếu tập lệnh của trang cuộc gọi")
                      : QStringLiteral("không đọc được bộ công cụ cuộc gọi: %1").arg(sdkFile));
        return;
    }
    // Scripts are kept in the order they depend on each other: the channel library, then the relay
    // address if there is one, then the SDK, and the engine script last.
    m_scripts.append(script(QStringLiteral("qwebchannel"), *channel));
    // The local stand-in of the SDK meets its peers through the local backend's relay.
    if (const QUrl relay = rtcStandinRelayUrl(); relay.isValid()) {
        // The address becomes a JavaScript literal by way of JSON, so quotes and backslashes in it
        // are escaped. A QJsonDocument needs an array or object at its top, hence the one-element
        // array: ["abc"][0] in the script yields "abc".
        const QString address = QString::fromUtf8(QJsonDocument(QJsonArray{relay.toString()}).toJson(QJsonDocument::Compact));
        m_scripts.append(script(QStringLiteral("rtc-relay"),
                                QStringLiteral("window.kestrovaneRtcSignalUrl = %1[0];").arg(address)));
    }
    m_scripts.append(script(QStringLiteral("rtc-sdk"), *sdk));
    QWebEngineScript engineScript = script(QStringLiteral("callengine"), *engine);
    // The engine script waits until the document has been parsed, when the "tiles" element exists;
    // the others run before any of the page's content.
    engineScript.setInjectionPoint(QWebEngineScript::DocumentReady);
    m_scripts.append(engineScript);

    m_bridge = new RtcPageBridge(this);
    connect(m_bridge, &RtcPageBridge::pageEvent, this, &RtcWebPage::onPageEvent);
}

RtcWebPage::RtcWebPage(const QString &sdkFile, QWebEngineProfile *profile, QObject *parent) : RtcWebPage(parent, sdkFile)
{
    if (!m_scripts.isEmpty())
        makeHiddenPage(profile);
}

RtcWebPage::RtcWebPage(const QString &sdkFile, QQuickItem *area, QQuickItem *below, QObject *parent)
    : RtcWebPage(parent, sdkFile)
{
    if (m_scripts.isEmpty())
        return;
    // When no view can be made the call goes on in a hidden page. m_view then stays null, so
    // tileLayout() has nothing to place and only the sound is left.
    if (!makeView(area, below)) {
        logEngine(QStringLiteral("không tạo được khung hình cuộc gọi — chỉ có tiếng"));
        makeHiddenPage(nullptr);
    }
}

void RtcWebPage::makeHiddenPage(QWebEngineProfile *profile)
{
    // A page of its own, off the record: nothing of it stays on disk.
    if (!profile)
        profile = new QWebEngineProfile(this);
    m_page = new EnginePage(profile, this);
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Nobody can click in a hidden page, so without this the remote sound could be held back
    // waiting for a user gesture.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
    m_page->setBackgroundColor(Qt::transparent);

    m_channel = new QWebChannel(this);
    // The bridge is registered before the page loads, so the script finds "engine" as soon as it
    // opens the channel.
    m_channel->registerObject(QStringLiteral("engine"), m_bridge);
    m_page->setWebChannel(m_channel);

    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &securityOrigin, QWebEnginePage::Feature feature) {
                // Only capture of sound, camera or desktop counts as media; any other feature the
                // page asks for is denied in mayCapture().
                const bool media = feature == QWebEnginePage::MediaAudioCapture || feature == QWebEnginePage::MediaVideoCapture
                                   || feature == QWebEnginePage::MediaAudioVideoCapture
                                   || feature == QWebEnginePage::DesktopVideoCapture
                                   || feature == QWebEnginePage::DesktopAudioVideoCapture;
                m_page->setFeaturePermission(securityOrigin, feature,
                                             mayCapture(securityOrigin, media, int(feature))
                                                 ? QWebEnginePage::PermissionGrantedByUser
                                                 : QWebEnginePage::PermissionDeniedByUser);
            });
    // The scripts go in before setHtml() because those meant for document creation run only in a
    // load that starts after they are inserted.
    m_page->scripts().insert(m_scripts);
    m_page->setHtml(QString::fromUtf8(kPageHtml), origin());
}

bool RtcWebPage::makeView(QQuickItem *area, QQuickItem *below)
{
    QQmlEngine *engine = area ? qmlEngine(area) : nullptr;
    if (!engine)
        return false;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/kestrovane/callengine/RtcEngineView.qml")));
    // beginCreate() leaves the component unfinished, so the parent and "host" are in place before
    // its completion handlers run in completeCreate().
    QObject *made = component.beginCreate(engine->rootContext());
    auto *view = qobject_cast<QQuickItem *>(made);
    if (!view) {
        logEngine(QStringLiteral("khung hình cuộc gọi: %1").arg(component.errorString().left(500)));
        // Reached with null when creation failed, or with an object that is not an item; deleting
        // null does nothing.
        delete made;
        return false;
    }
    view->setObjectName(QStringLiteral("rtcEngineView"));
    view->setParentItem(area);
    // The QObject parent makes `area` the owner, so the view may be destroyed before this page is.
    view->setParent(area);
    view->setProperty("host", QVariant::fromValue<QObject *>(this));
    component.completeCreate();
    // With a sibling `below`, the view sits directly above it. Otherwise it goes beneath the
    // area's first child, and so behind everything else stacked there at the same z.
    if (below && below->parentItem() == area)
        view->stackAfter(below);
    else if (const QList<QQuickItem *> children = area->childItems(); !children.isEmpty() && children.first() != view)
        view->stackBefore(children.first());

    // Qt Quick's view makes its channel on first ask.
    auto *channel = qobject_cast<QWebChannel *>(view->property("webChannel").value<QObject *>());
    auto *scripts = view->property("userScripts").value<QObject *>();
    // Without the channel or the script collection the page could not be driven, so the view is
    // discarded and the caller falls back to a hidden page.
    if (!channel || !scripts) {
        delete view;
        return false;
    }
    m_view = view;
    m_channel = channel;
    m_channel->registerObject(QStringLiteral("engine"), m_bridge);
    // Insertion goes through the meta-object by name, since the collection is only known here as a
    // QObject. As with the hidden page, it comes before the load.
    for (const QWebEngineScript &s : std::as_const(m_scripts))
        QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, s));
    QMetaObject::invokeMethod(view, "loadHtml", Q_ARG(QString, QString::fromUtf8(kPageHtml)), Q_ARG(QUrl, origin()));
    // afterAnimating comes on the GUI thread once a frame's animations have advanced and before it
    // is rendered, so tiles are measured at their positions for that frame. The area must be in a
    // window by now, as this connection is what drives placeTiles().
    if (QQuickWindow *window = view->window())
        connect(window, &QQuickWindow::afterAnimating, this, &RtcWebPage::placeTiles);
    return true;
}

bool RtcWebPage::mayNavigate(const QUrl &, bool mainFrame)
{
    // Only the page's own first load: it is set from memory, so anything after it came from elsewhere.
    if (!mainFrame || m_loaded)
        return false;
    // Set on acceptance, so a reload or a link followed later is refused just like a load in a
    // subframe.
    m_loaded = true;
    return true;
}

bool RtcWebPage::mayCapture(const QUrl &securityOrigin, bool media, int feature)
{
    // Both conditions are needed: a media request from a foreign origin is refused, and so is
    // another kind of request from our own.
    const bool grant = media && permissionAllowed(securityOrigin);
    if (!grant)
        logEngine(QStringLiteral("từ chối quyền %1 cho %2").arg(feature).arg(securityOrigin.host()));
    return grant;
}

void RtcWebPage::pageError(const QString &message, int line)
{
    logEngine(QStringLiteral("trang báo lỗi (dòng %1): %2").arg(line).arg(message.left(500)));
}

void RtcWebPage::setTile(const QString &key, QQuickItem *item)
{
    // A null item means detach. The key is "0" for the local camera, "screen" for the local share,
    // or the remote uid as text.
    if (item)
        m_tiles.insert(key, item);
    else
        m_tiles.remove(key);
    if (m_view)
        m_view->update(); // the next frame places it
}

QJsonArray RtcWebPage::tileLayout() const
{
    QJsonArray tiles;
    if (!m_view)
        return tiles;
    QStringList keys = m_tiles.keys();
    // Sorted so that unchanged tiles always give an equal array, which placeTiles() relies on when
    // it compares with the last layout.
    keys.sort();
    for (const QString &key : std::as_const(keys)) {
        QQuickItem *item = m_tiles.value(key);
        // Hidden or empty items, and items in another window, are left out of the layout; mapping
        // coordinates into the view makes sense only within one window.
        if (!item || !item->isVisible() || item->window() != m_view->window() || item->width() <= 0 || item->height() <= 0)
            continue;
        const QRectF rect = item->mapRectToItem(m_view, item->boundingRect());
        // What the item's clipping ancestors leave of it.
        QRectF shown = rect;
        // Walks up to the root and narrows the rectangle at each clipping ancestor, since the page
        // knows nothing of Qt Quick's clipping.
        for (QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
            if (a->clip())
                shown &= a->mapRectToItem(m_view, a->boundingRect());
        }
        if (shown.isEmpty())
            continue;
        // The video item fills a tile, and it is that parent's z which orders the tiles among
        // themselves.
        const QQuickItem *tile = item->parentItem();
        // Rounding to whole pixels keeps tiny movements from changing the layout. "clip" holds
        // insets in CSS order, top, right, bottom, left: an item from y 100 to 300 with only 130
        // to 300 showing gives a top inset of 30 and a bottom inset of 0.
        tiles.append(QJsonObject{
            {QStringLiteral("uid"), key},
            {QStringLiteral("x"), std::round(rect.x())},
            {QStringLiteral("y"), std::round(rect.y())},
            {QStringLiteral("width"), std::round(rect.width())},
            {QStringLiteral("height"), std::round(rect.height())},
            {QStringLiteral("clip"), QJsonArray{std::round(shown.top() - rect.top()), std::round(rect.right() - shown.right()),
                                                std::round(rect.bottom() - shown.bottom()), std::round(shown.left() - rect.left())}},
            {QStringLiteral("z"), tile ? tile->z() : 0.0},
            {QStringLiteral("radius"), item->property("radius").toDouble()},
            {QStringLiteral("fit"), item->property("fit").toBool()},
        });
    }
    return tiles;
}

void RtcWebPage::placeTiles()
{
    QJsonArray tiles = tileLayout();
    // This runs for every frame of the window, so an unchanged layout must not cost a message to
    // the page.
    if (tiles == m_placed)
        return;
    m_placed = tiles;
    command(QStringLiteral("layout"), {{QStringLiteral("tiles"), tiles}});
}

RtcWebPage::~RtcWebPage()
{
    // The page before its profile; the view goes with its window's items, or here.
    delete m_page;
    // Null if the area has already destroyed the view, in which case this does nothing.
    delete m_view.data();
}

void RtcWebPage::command(const QString &name, const QJsonObject &args)
{
    if (!available())
        return;
    // Commands given while the page is still loading are queued, so a call can be joined at once
    // without waiting for "ready".
    if (!m_ready) {
        m_waiting.append({name, args});
        return;
    }
    Q_EMIT m_bridge->command(name, args);
}

void RtcWebPage::onPageEvent(const QString &name, const QJsonObject &args)
{
    if (name == u"ready" && !m_ready) {
        // Set before the queue is emptied, and the queue is moved out first: a command issued in
        // response to one of these goes straight out and cannot alter the list being walked.
        m_ready = true;
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &[n, a] : waiting)
            Q_EMIT m_bridge->command(n, a);
    } else if (name == u"devices") {
        m_devicesKnown = true;
        m_cameras = devicesFrom(args.value(QStringLiteral("cameras")));
        m_playback = devicesFrom(args.value(QStringLiteral("playback")));
    } else if (name == u"unavailable") {
        logEngine(QStringLiteral("trang cuộc gọi không có bộ công cụ (AgoraRTC)"));
        // Without its SDK the page cannot carry out the queued commands, so they are dropped
        // rather than kept.
        m_waiting.clear();
    }
    // Forwarded last, so a listener that reacts to "devices" already finds the new lists here.
    Q_EMIT pageEvent(name, args);
}

// ---- mapping

int connectionStateFromPage(const QString &state, const QString &reason)
{
    // The states are matched by their exact upper-case names. "DISCONNECTED" with the reason
    // "UID_BANNED" is a failure; with any reason not ending in "_BANNED" it is an ordinary
    // disconnect.
    if (state == u"CONNECTED")
        return rtc::ConnectionConnected;
    if (state == u"CONNECTING")
        return rtc::ConnectionConnecting;
    if (state == u"RECONNECTING")
        return rtc::ConnectionReconnecting;
    // Turned away by the service: the call cannot go on.
    if (state == u"DISCONNECTED" && reason.endsWith(u"_BANNED"))
        return rtc::ConnectionFailed;
    // Also the result for a state name that is not known here.
    return rtc::ConnectionDisconnected;
}

int offlineReasonFromPage(const QString &reason)
{
    // Only an explicit "Quit" counts as leaving on purpose; any other reason, an empty one too, is
    // reported as a dropped user.
    return reason == u"Quit" ? rtc::UserOfflineQuit : rtc::UserOfflineDropped;
}

int volumeFromPageLevel(double level)
{
    // Catches NaN and infinity before lround(), whose result for them is unspecified.
    if (!std::isfinite(level) || level <= 0)
        return 0;
    // Maps the page's 0 to 100 onto the handler's 0 to 255 and caps what lies above: 40 gives 102,
    // 50 gives 127.5 and so 128, and 130 gives 255.
    return int(std::lround(std::min(level, 100.0) * 255.0 / 100.0));
}

// ---- the engine

WebRtcEngine::WebRtcEngine(std::shared_ptr<RtcWebPage> page) : m_page(std::move(page)), m_context(new QObject)
{
    // The connection hangs on m_context, which belongs to this engine. The page may outlive the
    // engine, and the lambda with its `this` must not.
    if (m_page)
        QObject::connect(m_page.get(), &RtcWebPage::pageEvent, m_context.get(),
                         [this](const QString &name, const QJsonObject &args) { onPageEvent(name, args); });
}

WebRtcEngine::~WebRtcEngine() = default;

int WebRtcEngine::send(const QString &name, const QJsonObject &args)
{
    // A return of 0 means that the command was handed over or queued, not that it worked; a
    // failure inside the page arrives later as an "error" event.
    if (!m_initialized || !m_page || !m_page->available())
        return rtc::kErrNotAvailable;
    m_page->command(name, args);
    return 0;
}

int WebRtcEngine::initialize(const QString &appId, int)
{
    if (!m_page || !m_page->available())
        return rtc::kErrNotAvailable;
    // Must be set before the sends below, because send() refuses everything until then.
    m_initialized = true;
    const int rc = send(QStringLiteral("init"), {{QStringLiteral("appId"), appId}});
    send(QStringLiteral("devices")); // a device plugged in since the last report
    return rc;
}

int WebRtcEngine::release()
{
    // Silences this engine in both directions: onPageEvent() needs the handler and the flag,
    // send() the flag. The page itself is not told and stays for the next engine.
    m_handler = nullptr;
    m_initialized = false;
    return 0;
}

int WebRtcEngine::enableAudio()
{
    // Nothing is sent to the page; the result only says whether initialize() has run.
    return m_initialized ? 0 : rtc::kErrNotAvailable;
}

int WebRtcEngine::enableAudioVolumeIndication(int intervalMs, int smooth, bool)
{
    // The SDK's own report comes every two seconds; the page reads the tracks' levels at our pace.
    return send(QStringLiteral("volumeIndicator"), {{QStringLiteral("interval"), intervalMs}, {QStringLiteral("smooth"), smooth}});
}

int WebRtcEngine::enableVideo()
{
    // Remembered even before initialize(), as joinChannel() uses it to decide on publishing the
    // camera when the options leave that open.
    m_videoEnabled = true;
    return m_initialized ? 0 : rtc::kErrNotAvailable;
}

int WebRtcEngine::disableVideo()
{
    // Cleared even if the send fails, so a later join does not publish the camera by default.
    m_videoEnabled = false;
    return send(QStringLiteral("cameraOn"), {{QStringLiteral("on"), false}});
}

int WebRtcEngine::enableLocalVideo(bool enabled)
{
    return send(QStringLiteral("localVideo"), {{QStringLiteral("enabled"), enabled}});
}

int WebRtcEngine::startPreview(int sourceType)
{
    // The screen's track exists from the capture's start; the camera's from here.
    if (sourceType == rtc::VideoSourceScreen)
        return m_initialized ? 0 : rtc::kErrNotAvailable;
    return send(QStringLiteral("cameraOn"), {{QStringLiteral("on"), true}});
}

int WebRtcEngine::stopPreview()
{
    return send(QStringLiteral("cameraOn"), {{QStringLiteral("on"), false}});
}

int WebRtcEngine::setEnableSpeakerphone(bool)
{
    // A desktop has no earpiece: the output is the playback device.
    return m_initialized ? 0 : rtc::kErrNotAvailable;
}

int WebRtcEngine::switchCamera()
{
    return kErrNotSupported;
}

int WebRtcEngine::joinChannel(const QString &token, const QString &channelId, qint64 uid,
                              const rtc::ChannelMediaOptions &options)
{
    // Kept because the page's "token-will-expire" event carries no token that is read here, while
    // the handler is given the one about to expire.
    m_token = token;
    return send(QStringLiteral("join"), {{QStringLiteral("channel"), channelId},
                                         {QStringLiteral("token"), token},
                                         {QStringLiteral("uid"), uid},
                                         {QStringLiteral("publishCamera"), options.publishCameraTrack.value_or(m_videoEnabled)}});
}

int WebRtcEngine::leaveChannel()
{
    return send(QStringLiteral("leave"));
}

int WebRtcEngine::updateChannelMediaOptions(const rtc::ChannelMediaOptions &options)
{
    int rc = m_initialized ? 0 : rtc::kErrNotAvailable;
    // An option left unset sends nothing and so leaves the page's current state alone. std::min
    // keeps a failure over a success, which relies on error codes being negative.
    if (options.publishCameraTrack)
        rc = std::min(rc, send(QStringLiteral("publishCamera"), {{QStringLiteral("publish"), *options.publishCameraTrack}}));
    // Two options can ask for the screen; publishScreenTrack wins when both are set, even if it is
    // false.
    const std::optional<bool> screen = options.publishScreenTrack ? options.publishScreenTrack : options.publishScreenCaptureVideo;
    if (screen)
        rc = std::min(rc, send(QStringLiteral("publishScreen"), {{QStringLiteral("publish"), *screen}}));
    return rc;
}

int WebRtcEngine::setLocalPublishFallbackOption(int)
{
    return m_initialized ? 0 : rtc::kErrNotAvailable;
}

int WebRtcEngine::setRemoteSubscribeFallbackOption(int)
{
    return m_initialized ? 0 : rtc::kErrNotAvailable;
}

int WebRtcEngine::renewToken(const QString &token)
{
    m_token = token;
    return send(QStringLiteral("renewToken"), {{QStringLiteral("token"), token}});
}

int WebRtcEngine::muteLocalAudioStream(bool mute)
{
    return send(QStringLiteral("muteMic"), {{QStringLiteral("muted"), mute}});
}

int WebRtcEngine::muteLocalVideoStream(bool mute)
{
    return send(QStringLiteral("muteCamera"), {{QStringLiteral("muted"), mute}});
}

int WebRtcEngine::muteRemoteVideoStream(qint64 uid, bool mute)
{
    return send(QStringLiteral("remoteVideo"), {{QStringLiteral("uid"), uid}, {QStringLiteral("muted"), mute}});
}

QList<rtc::DeviceInfo> WebRtcEngine::enumerateVideoDevices(int *error)
{
    if (error)
        *error = m_initialized ? 0 : rtc::kErrNotAvailable;
    // Tested after `error` is written, so the caller gets a code along with the empty list.
    if (!m_page)
        return {};
    // Asked before the page has looked (a call answered as the window's program starts): the page
    // opens whichever camera there is, and says so if there is none.
    if (!m_page->devicesKnown())
        return {rtc::DeviceInfo{QString(), QString()}};
    return m_page->cameras();
}

QList<rtc::DeviceInfo> WebRtcEngine::enumeratePlaybackDevices(int *error)
{
    if (error)
        *error = m_initialized ? 0 : rtc::kErrNotAvailable;
    return m_page ? m_page->playbackDevices() : QList<rtc::DeviceInfo>();
}

QString WebRtcEngine::getPlaybackDevice(int *error)
{
    if (error)
        *error = m_initialized ? 0 : rtc::kErrNotAvailable;
    return m_playbackDevice;
}

int WebRtcEngine::setPlaybackDevice(const QString &deviceId)
{
    const int rc = send(QStringLiteral("playback"), {{QStringLiteral("deviceId"), deviceId}});
    // Remembered only once the command was accepted, so getPlaybackDevice() does not name a device
    // that was never asked for.
    if (rc == 0)
        m_playbackDevice = deviceId;
    return rc;
}

QList<rtc::ScreenCaptureSourceInfo> WebRtcEngine::getScreenCaptureSources(int, int, int, int, bool includeScreen,
                                                                         int *error)
{
    if (error)
        *error = m_initialized ? 0 : rtc::kErrNotAvailable;
    // The web engine captures a whole screen, and only the one it chooses: that is the one source.
    if (!m_initialized || !includeScreen)
        return {};
    rtc::ScreenCaptureSourceInfo whole;
    // startScreenCaptureByDisplayId() accepts this id and no other, so a caller has to pass it
    // back as it got it.
    whole.sourceId = kWholeScreenSourceId;
    whole.type = rtc::ScreenSourceScreen;
    whole.sourceName = QStringLiteral("Toàn màn hình");
    return {whole};
}

int WebRtcEngine::startScreenCaptureByWindowId(qint64, const rtc::Rectangle &, const rtc::ScreenCaptureParameters &)
{
    return kErrNotSupported;
}

int WebRtcEngine::startScreenCaptureByDisplayId(qint64 displayId, const rtc::Rectangle &,
                                                const rtc::ScreenCaptureParameters &params)
{
    if (displayId != kWholeScreenSourceId)
        return kErrNotSupported;
    // Only the frame rate is passed on; the region and the other capture parameters have no effect
    // here.
    return send(QStringLiteral("startScreen"), {{QStringLiteral("frameRate"), params.frameRate}});
}

int WebRtcEngine::stopScreenCapture()
{
    return send(QStringLiteral("stopScreen"));
}

// The page draws each stream in the tile of its uid, where the canvas's item is.
int WebRtcEngine::setupLocalVideo(const rtc::VideoCanvas &canvas)
{
    if (!m_initialized || !m_page)
        return rtc::kErrNotAvailable;
    // canvas.view must have been a QQuickItem pointer before it became void, or this cast would
    // give a wrong address. A null view removes the tile.
    m_page->setTile(canvas.sourceType == rtc::VideoSourceScreen ? QStringLiteral("screen") : QStringLiteral("0"),
                    static_cast<QQuickItem *>(canvas.view));
    return 0;
}

int WebRtcEngine::setupRemoteVideo(const rtc::VideoCanvas &canvas)
{
    if (!m_initialized || !m_page)
        return rtc::kErrNotAvailable;
    // The uid is turned into text because tiles are keyed by string; remote uid 7 is tile "7".
    m_page->setTile(QString::number(canvas.uid), static_cast<QQuickItem *>(canvas.view));
    return 0;
}

void WebRtcEngine::onPageEvent(const QString &name, const QJsonObject &args)
{
    rtc::RtcEventHandler *h = m_handler;
    // Events that come before initialize() or after release() are dropped, since the shared page
    // may go on sending them.
    if (!h || !m_initialized)
        return;
    if (name == u"joined") {
        h->onJoinChannelSuccess(args.value(QStringLiteral("channel")).toString(), uidOf(args));
    } else if (name == u"error") {
        // A missing code is reported as -1, so it cannot be mistaken for 0. The text joins place
        // and message, as in "join: refused", with the message cut to 500 characters.
        h->onError(int(args.value(QStringLiteral("code")).toDouble(-1)),
                   args.value(QStringLiteral("where")).toString() + QStringLiteral(": ")
                       + args.value(QStringLiteral("message")).toString().left(500));
    } else if (name == u"user-joined") {
        h->onUserJoined(uidOf(args));
    } else if (name == u"user-left") {
        h->onUserOffline(uidOf(args), offlineReasonFromPage(args.value(QStringLiteral("reason")).toString()));
    } else if (name == u"user-info") {
        const QString msg = args.value(QStringLiteral("msg")).toString();
        // Other "user-info" messages are ignored; these two share one handler call, with true for
        // muted.
        if (msg == u"mute-video" || msg == u"unmute-video")
            h->onUserMuteVideo(uidOf(args), msg == u"mute-video");
    } else if (name == u"remote-video") {
        // Every state but "decoding" counts as stopped.
        const bool decoding = args.value(QStringLiteral("state")).toString() == u"decoding";
        h->onRemoteVideoStateChanged(uidOf(args), decoding ? rtc::RemoteVideoDecoding : rtc::RemoteVideoStopped, 0);
    } else if (name == u"volume") {
        QList<rtc::AudioVolumeInfo> speakers;
        for (const QJsonValue &v : args.value(QStringLiteral("speakers")).toArray()) {
            const QJsonObject o = v.toObject();
            speakers.append(rtc::AudioVolumeInfo{uidOf(o), volumeFromPageLevel(o.value(QStringLiteral("level")).toDouble())});
        }
        h->onAudioVolumeIndication(speakers);
    } else if (name == u"token-will-expire") {
        h->onTokenPrivilegeWillExpire(m_token);
    } else if (name == u"token-did-expire") {
        h->onError(rtc::kErrTokenExpired, QStringLiteral("token hết hạn"));
    } else if (name == u"connection-state") {
        h->onConnectionStateChanged(connectionStateFromPage(args.value(QStringLiteral("state")).toString(),
                                                            args.value(QStringLiteral("reason")).toString()),
                                    0);
    }
}

bool installWebRtcEngine(const QString &sdkFile, QQuickItem *area, QQuickItem *below)
{
    auto page = std::make_shared<RtcWebPage>(sdkFile, area, below);
    // On failure the factory is left untouched and the page is freed on return.
    if (!page->available())
        return false;
    // The factory's lambda holds the page too, so it survives from one engine to the next, and its
    // loaded scripts and known devices with it.
    setRtcEngineFactory([page = std::move(page)] { return std::make_unique<WebRtcEngine>(page); });
    return true;
}

} // namespace kv
