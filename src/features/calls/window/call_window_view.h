#pragma once

#include "features/calls/engine/agora_service.h"
#include "features/calls/window/call_window_media.h"
#include "features/calls/window/call_window_snapshot.h"
#include "utils/clock.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <set>

namespace kv {

class ProviderContainer;

// One tile of the call window's video layout: the own picture (uid 0) or a remote person's.
struct CallWindowTile
{
    QString key;       // "local", or "remote-<uid>-camera" / "remote-<uid>-screen": a new key, a new view
    qint64 uid = 0;
    bool local = false;
    QString name;      // on the video-off placeholder
    QString avatarUrl;
    QString tag;       // the name tag
    bool videoOff = false;
    bool screen = false;   // a shared screen: black under a fitted picture, the screen mark on the tag
    bool speaking = false;
    bool stuck = false;    // a remote share showing no picture: the banner with "Làm mới"

    bool operator==(const CallWindowTile &other) const = default;
};

// The tiles in order, the own tile first. Updates announce inserts, moves, removals and changed
// rows, so a tile whose speaking flag flips repaints alone.
class CallWindowTileModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        UidRole,
        LocalRole,
        NameRole,
        AvatarUrlRole,
        TagRole,
        VideoOffRole,
        ScreenRole,
        SpeakingRole,
        StuckRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CallWindowTile> &tiles() const { return m_tiles; }
    void update(const QList<CallWindowTile> &tiles);

private:
    QList<CallWindowTile> m_tiles;
};

// What the call window draws for the current snapshot: which screen, the texts, the elapsed time on
// the program's clock, the tiles of the video layout, the entries of the two pickers; and the
// controls' methods to the main window. Reads the window's snapshot, speaking set and media state.
class CallWindowViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY snapshotChanged)
    Q_PROPERTY(bool needsCallBackground READ needsCallBackground NOTIFY snapshotChanged)
    Q_PROPERTY(QString callId READ callId NOTIFY snapshotChanged)
    Q_PROPERTY(QString title READ title NOTIFY snapshotChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY snapshotChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY snapshotChanged)
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY snapshotChanged)
    Q_PROPERTY(bool micMuted READ micMuted NOTIFY snapshotChanged)
    Q_PROPERTY(bool screenSharing READ screenSharing NOTIFY snapshotChanged)
    Q_PROPERTY(bool ringing READ ringing NOTIFY snapshotChanged)
    Q_PROPERTY(bool active READ active NOTIFY snapshotChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY snapshotChanged)
    Q_PROPERTY(QString incomingText READ incomingText NOTIFY snapshotChanged)
    Q_PROPERTY(EndKind endKind READ endKind NOTIFY snapshotChanged)
    Q_PROPERTY(QString endMessage READ endMessage NOTIFY snapshotChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY snapshotChanged)
    Q_PROPERTY(double myUid READ myUidValue NOTIFY snapshotChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    Q_PROPERTY(kv::AgoraService *engine READ engine NOTIFY engineChanged)
    Q_PROPERTY(TileLayout tileLayout READ tileLayout NOTIFY tileLayoutChanged)
    Q_PROPERTY(int gridColumns READ gridColumns NOTIFY tileLayoutChanged)
    Q_PROPERTY(QSizeF insetSize READ insetSize NOTIFY tileLayoutChanged)
    Q_PROPERTY(kv::CallWindowTileModel *tiles READ tiles CONSTANT)

public:
    enum class Screen { Loading, End, Incoming, Video, Audio };
    Q_ENUM(Screen)
    enum class TileLayout { Single, Inset, Grid };
    Q_ENUM(TileLayout)
    enum class EndKind { Ended, NetworkLoss, Busy };
    Q_ENUM(EndKind)

    // Sends one method to the main window without waiting (the session's channel; tests record).
    using Sender = std::function<void(const QString &method, const QJsonValue &argument)>;

    explicit CallWindowViewModel(QObject *parent = nullptr);
    ~CallWindowViewModel() override;

    // Follows the snapshot, speaking set and media state of this window's container, and sends through
    // its session.
    void start(ProviderContainer *container);
    void setSender(Sender sender) { m_sender = std::move(sender); }
    // Follows this media controller's state and asks it for sources, devices and retries.
    void setMediaController(CallWindowMediaController *media);

    // The rules, for the views and the tests.
    static bool showVideoLayout(const CallWindowSnapshot &s);
    static bool needsCallBackground(const CallWindowSnapshot &s);
    static Screen screenFor(const std::optional<CallWindowSnapshot> &s);
    static QString statusTextFor(const QString &phase, qint64 elapsedSeconds);
    static QString statusLineFor(const QString &status, qint64 remoteCount);
    static QString badgeTextFor(qint64 remoteCount);
    static EndKind endKindFor(const CallWindowSnapshot &s);
    static QString endMessageFor(EndKind kind);
    static QList<CallWindowTile> tilesFor(const CallWindowSnapshot &s, const CallWindowMediaState &media,
                                          const std::set<qint64> &speaking);
    static TileLayout tileLayoutFor(qsizetype remotes);
    static int gridColumnsFor(qsizetype tiles);
    static QSizeF insetSizeFor(bool screenSharing);
    // The screen picker's entries: the screens in the order received, a divider when there are screens
    // and windows, then the windows. Each is {"kind": "screen" | "window" | "divider", "id", "isWindow",
    // "name"}.
    static QVariantList screenSourceEntries(const QList<ScreenSource> &sources);
    // The argument of "startScreenShare": {"sourceId": id, "isWindow": bool}, keys in that order.
    static QString screenSharePayload(qint64 sourceId, bool isWindow);

    bool hasSnapshot() const { return m_snapshot.has_value(); }
    Screen screen() const { return screenFor(m_snapshot); }
    bool needsCallBackground() const { return m_snapshot && needsCallBackground(*m_snapshot); }
    QString callId() const { return m_snapshot ? m_snapshot->callId : QString(); }
    QString title() const { return m_snapshot ? m_snapshot->title : QString(); }
    QString avatarUrl() const { return m_snapshot ? m_snapshot->avatarUrl.value_or(QString()) : QString(); }
    bool isVideo() const { return m_snapshot && m_snapshot->isVideo; }
    bool cameraOn() const { return m_snapshot && m_snapshot->cameraOn; }
    bool micMuted() const { return m_snapshot && m_snapshot->micMuted; }
    bool screenSharing() const { return m_snapshot && m_snapshot->screenSharing; }
    // The ripple runs while the call connects or rings.
    bool ringing() const;
    bool active() const { return m_snapshot && m_snapshot->phase == u"active"; }
    QString badgeText() const { return badgeTextFor(m_snapshot ? m_snapshot->remoteCount : 0); }
    QString incomingText() const;
    EndKind endKind() const { return m_snapshot ? endKindFor(*m_snapshot) : EndKind::Ended; }
    QString endMessage() const { return endMessageFor(endKind()); }
    QString channelName() const { return m_snapshot ? m_snapshot->channelName : QString(); }
    qint64 myUid() const { return m_snapshot ? m_snapshot->myUid : 0; }
    double myUidValue() const { return double(myUid()); }
    QString statusText() const;
    QString statusLine() const;
    qint64 elapsedSeconds() const { return m_elapsed; }
    bool speaking() const { return !m_speaking.empty(); }
    AgoraService *engine() const { return m_engine; }
    TileLayout tileLayout() const;
    int gridColumns() const { return gridColumnsFor(m_tiles.tiles().size()); }
    QSizeF insetSize() const { return insetSizeFor(screenSharing()); }
    CallWindowTileModel *tiles() { return &m_tiles; }

    // The controls. Each sends its method and returns at once; the next snapshot shows the effect.
    Q_INVOKABLE void toggleMic();
    Q_INVOKABLE void toggleCamera();
    Q_INVOKABLE void hangUp();
    Q_INVOKABLE void startScreenShare(qint64 sourceId, bool isWindow);
    Q_INVOKABLE void stopScreenShare();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();
    Q_INVOKABLE void dismissEnded();
    // The stuck banner's "Làm mới" for a remote share.
    Q_INVOKABLE void retryScreenShare(qint64 uid);
    // The screen picker's entries from this window's engine (none without one).
    Q_INVOKABLE QVariantList screenSources();
    // The output picker: {"currentId": text (empty when unknown), "devices": [{"id", "name"}]}.
    Q_INVOKABLE QVariantMap audioOutputs();
    // A device picked in the output picker: unless it is the engine's current one, this window's engine
    // plays through it and the main window hears of it ("setAudioOutput").
    Q_INVOKABLE void chooseAudioOutput(const QString &deviceId);

    // Applies a snapshot directly (tests without a container).
    void setSnapshot(std::optional<CallWindowSnapshot> snapshot);
    void setSpeaking(std::set<qint64> speaking);
    void setMediaState(const CallWindowMediaState &media);

Q_SIGNALS:
    void snapshotChanged();
    void statusChanged();
    void speakingChanged();
    void engineChanged();
    void tileLayoutChanged();

private:
    void send(const QString &method, const QJsonValue &argument = {});
    void restartTimerIfNeeded();
    void recomputeElapsed();
    void rebuildTiles();

    ProviderContainer *m_container = nullptr;
    QPointer<CallWindowMediaController> m_media;
    Sender m_sender;
    std::optional<CallWindowSnapshot> m_snapshot;
    std::set<qint64> m_speaking;
    CallWindowMediaState m_mediaState;
    QPointer<AgoraService> m_engine;
    qint64 m_elapsed = 0;
    Timer m_timer;
    CallWindowTileModel m_tiles;
    TileLayout m_layout = TileLayout::Single;
    int m_columns = 2;
    QSizeF m_inset;
};

} // namespace kv
