/*
 * Turns the call window's snapshot, speaking set and media state into what the views draw, and
 * turns button presses into messages to the main window. Static functions hold the rules and
 * depend only on their arguments; the setters store new input, rebuild the tiles and then signal.
 * Tiles are computed afresh on each rebuild, and the tile model reduces the new list to row
 * changes so that unchanged rows stay put. start() wires the providers and loads the current
 * values; until then, or in its place, the setters can be called directly. Controls change no
 * stored call state here: they send a method name and wait for a later snapshot.
 */
#include "features/calls/window/call_window_view.h"

#include "features/calls/window/call_window_session.h"
#include "state/provider.h"
#include "utils/clock_text.h"

#include <algorithm>

namespace kv {

// ---- tiles

int CallWindowTileModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which would be a tile, has no children.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant CallWindowTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const CallWindowTile &t = m_tiles.at(index.row());
    switch (role) {
    case KeyRole: return t.key;
    case UidRole: return t.uid;
    case LocalRole: return t.local;
    case NameRole: return t.name;
    case AvatarUrlRole: return t.avatarUrl;
    case TagRole: return t.tag;
    case VideoOffRole: return t.videoOff;
    case ScreenRole: return t.screen;
    case SpeakingRole: return t.speaking;
    case StuckRole: return t.stuck;
    default: return {};
    }
}

QHash<int, QByteArray> CallWindowTileModel::roleNames() const
{
    // These are the names under which QML delegates read the roles, so renaming one breaks the
    // delegates that use it.
    return {{KeyRole, "key"},         {UidRole, "uid"},   {LocalRole, "local"},       {NameRole, "name"},
            {AvatarUrlRole, "avatarUrl"}, {TagRole, "tag"}, {VideoOffRole, "videoOff"}, {ScreenRole, "screen"},
            {SpeakingRole, "speaking"}, {StuckRole, "stuck"}};
}

// Rows are matched by key alone, so keys must be unique within a list. Example: [local, A, B]
// becoming [local, B, C] removes A, finds B already at row 1 and inserts C at row 2.
void CallWindowTileModel::update(const QList<CallWindowTile> &tiles)
{
    // Searching starts at the row being filled, because the rows before it are already settled.
    const auto indexOf = [this](const QString &key, qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < m_tiles.size(); ++i) {
            if (m_tiles.at(i).key == key)
                return i;
        }
        return -1;
    };
    // Tiles that went away.
    for (qsizetype i = m_tiles.size() - 1; i >= 0; --i) {
        // The loop runs from the end so that a removal doesn't shift the rows still to be checked.
        // The reference points into the list and must not be used after removeAt.
        const QString &key = m_tiles.at(i).key;
        const bool kept = std::any_of(tiles.cbegin(), tiles.cend(), [&](const CallWindowTile &t) { return t.key == key; });
        if (!kept) {
            beginRemoveRows({}, int(i), int(i));
            m_tiles.removeAt(i);
            endRemoveRows();
        }
    }
    // Then, row by row: the same tile changed in place, a tile further down moved up, or a new tile.
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const CallWindowTile &want = tiles.at(i);
        const qsizetype at = indexOf(want.key, i);
        if (at < 0) {
            beginInsertRows({}, int(i), int(i));
            m_tiles.insert(i, want);
            endInsertRows();
            continue;
        }
        if (at != i) {
            // Here the tile is always below row i, so the move goes upward and the destination is
            // simply i. A downward move would need the row after the target in Qt's numbering.
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_tiles.move(at, i);
            endMoveRows();
        }
        // Checked after a move too, since a tile can change place and content in the same update.
        // No roles are named, so views reread the whole row.
        if (!(m_tiles.at(i) == want)) {
            m_tiles[i] = want;
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
        }
    }
}

// ---- the rules

bool CallWindowViewModel::showVideoLayout(const CallWindowSnapshot &s)
{
    // The snapshot's isVideo plays no part: a voice call switches to the video layout as soon as
    // anyone has a camera or shared screen on.
    return s.cameraOn || s.screenSharing || !s.remoteVideoOnUids.isEmpty() || !s.remoteScreenSharingUids.isEmpty();
}

bool CallWindowViewModel::needsCallBackground(const CallWindowSnapshot &s)
{
    return s.showEndScreen || s.isIncoming || !showVideoLayout(s);
}

CallWindowViewModel::Screen CallWindowViewModel::screenFor(const std::optional<CallWindowSnapshot> &s)
{
    // The order matters: the end screen wins over an incoming call, and both win over the layouts,
    // even while cameras are still listed as on.
    if (!s)
        return Screen::Loading;
    if (s->showEndScreen)
        return Screen::End;
    if (s->isIncoming)
        return Screen::Incoming;
    return showVideoLayout(*s) ? Screen::Video : Screen::Audio;
}

QString CallWindowViewModel::statusTextFor(const QString &phase, qint64 elapsedSeconds)
{
    if (phase == u"connecting")
        return QStringLiteral("Đang kết nối...");
    if (phase == u"ringing")
        return QStringLiteral("Đang đổ chuông...");
    if (phase == u"active")
        return clockText(elapsedSeconds);
    // Other phases, including an empty one, have no status text.
    return {};
}

QString CallWindowViewModel::statusLineFor(const QString &status, qint64 remoteCount)
{
    // With 3 remote people, "Đang kết nối..." becomes "Đang kết nối... · 3 người đang gọi"; with
    // one or none the status stays bare.
    if (remoteCount <= 1)
        return status;
    return status + QStringLiteral(" · %1 người đang gọi").arg(remoteCount);
}

QString CallWindowViewModel::badgeTextFor(qint64 remoteCount)
{
    // One person is already represented by the title and avatar, so 3 remote people give "+2".
    return remoteCount > 1 ? QStringLiteral("+%1").arg(remoteCount - 1) : QString();
}

CallWindowViewModel::EndKind CallWindowViewModel::endKindFor(const CallWindowSnapshot &s)
{
    // Busy is tested first and wins when both flags are set.
    if (s.endedByBusy)
        return EndKind::Busy;
    if (s.endedByNetworkLoss)
        return EndKind::NetworkLoss;
    return EndKind::Ended;
}

QString CallWindowViewModel::endMessageFor(EndKind kind)
{
    switch (kind) {
    case EndKind::Busy: return QStringLiteral("Đang trong cuộc gọi, liên hệ lại sau");
    case EndKind::NetworkLoss: return QStringLiteral("Cuộc gọi bị gián đoạn do mất kết nối");
    case EndKind::Ended: break;
    }
    return QStringLiteral("Cuộc gọi đã kết thúc");
}

// Builds the own tile, then one tile per remote uid in the snapshot's order. Names and avatars
// come from the participant list, which may lack a uid that is already in the call.
QList<CallWindowTile> CallWindowViewModel::tilesFor(const CallWindowSnapshot &s, const CallWindowMediaState &media,
                                                    const std::set<qint64> &speaking)
{
    QList<CallWindowTile> tiles;
    CallWindowTile local;
    local.key = QStringLiteral("local");
    local.local = true;
    local.name = QStringLiteral("Bạn");
    local.avatarUrl = s.myAvatarUrl.value_or(QString());
    local.screen = s.screenSharing;
    local.videoOff = !s.screenSharing && !s.cameraOn;
    local.tag = s.screenSharing ? QStringLiteral("Bạn · màn hình") : QStringLiteral("Bạn");
    // The speaking set lists the own voice under uid 0, not under the snapshot's myUid.
    local.speaking = speaking.count(0) > 0;
    tiles.append(local);

    const bool single = s.remoteUids.size() == 1;
    for (const qint64 uid : s.remoteUids) {
        const CallWindowParticipant *who = nullptr;
        for (const CallWindowParticipant &p : s.remoteParticipants) {
            if (p.agoraUid == uid) {
                who = &p;
                break;
            }
        }
        CallWindowTile t;
        t.uid = uid;
        // Without a participant entry, a lone remote person takes the call's title; among several,
        // the title would be wrong for each, so the generic name is used.
        t.name = who ? who->name : (single ? s.title : QStringLiteral("Thành viên"));
        t.avatarUrl = who && who->avatarUrl ? *who->avatarUrl : s.avatarUrl.value_or(QString());
        // A remote tile has a picture when the snapshot lists either a camera or a screen share
        // for that uid.
        t.videoOff = !s.remoteVideoOnUids.contains(uid) && !s.remoteScreenSharingUids.contains(uid);
        // The snapshot's word that someone shares is not enough: until the media state confirms
        // the uid, the tile is treated as a camera picture.
        t.screen = !t.videoOff && media.confirmedScreenSharingUids.count(uid) > 0;
        // When uid 7 goes from camera to screen, the key changes from "remote-7-camera" to
        // "remote-7-screen", so the model removes the old row and inserts a new one instead of
        // updating it.
        t.key = QStringLiteral("remote-%1-%2").arg(uid).arg(t.screen ? QStringLiteral("screen") : QStringLiteral("camera"));
        t.tag = t.screen ? t.name + QStringLiteral(" · màn hình") : t.name;
        t.speaking = speaking.count(uid) > 0;
        t.stuck = t.screen && media.stuckScreenShareUids.count(uid) > 0;
        tiles.append(t);
    }
    return tiles;
}

CallWindowViewModel::TileLayout CallWindowViewModel::tileLayoutFor(qsizetype remotes)
{
    if (remotes <= 0)
        return TileLayout::Single;
    return remotes == 1 ? TileLayout::Inset : TileLayout::Grid;
}

int CallWindowViewModel::gridColumnsFor(qsizetype tiles)
{
    // The own tile counts: with 4 remote people there are 5 tiles and so 3 columns.
    return tiles >= 5 ? 3 : 2;
}

QSizeF CallWindowViewModel::insetSizeFor(bool screenSharing)
{
    // A shared screen gets a wide inset, a camera a tall one.
    return screenSharing ? QSizeF(176, 112) : QSizeF(104, 148);
}

QVariantList CallWindowViewModel::screenSourceEntries(const QList<ScreenSource> &sources)
{
    // Two lists keep each group's received order even when screens and windows arrive mixed.
    QVariantList screens;
    QVariantList windows;
    for (const ScreenSource &s : sources) {
        const QVariantMap entry{{QStringLiteral("kind"), s.isWindow ? QStringLiteral("window") : QStringLiteral("screen")},
                                {QStringLiteral("id"), s.id},
                                {QStringLiteral("isWindow"), s.isWindow},
                                {QStringLiteral("name"), s.name}};
        (s.isWindow ? windows : screens).append(entry);
    }
    QVariantList entries = screens;
    if (!screens.isEmpty() && !windows.isEmpty())
        entries.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("divider")}});
    entries.append(windows);
    return entries;
}

// Returns text, so the argument travels as a JSON string and not as an object. Source 12 as a
// window gives {"sourceId":12,"isWindow":true}.
QString CallWindowViewModel::screenSharePayload(qint64 sourceId, bool isWindow)
{
    // Written by hand: a JSON object of Qt's would sort the keys.
    return QStringLiteral("{\"sourceId\":%1,\"isWindow\":%2}")
        .arg(sourceId)
        .arg(isWindow ? QStringLiteral("true") : QStringLiteral("false"));
}

// ---- the model

CallWindowViewModel::CallWindowViewModel(QObject *parent) : QObject(parent) {}

CallWindowViewModel::~CallWindowViewModel() = default;

void CallWindowViewModel::start(ProviderContainer *container)
{
    // Only the first call with a container takes effect; a repeat would connect the signals twice.
    if (m_container || !container)
        return;
    m_container = container;
    const auto snapshots = container->read(callWindowSnapshotProvider);
    const auto speaking = container->read(callWindowSpeakingUidsProvider);
    const auto media = container->read(callWindowMediaProvider);
    const auto session = container->read(callWindowSessionProvider);
    // The sender holds a weak pointer, so calls made after the session is gone are dropped.
    QPointer<CallWindowSession> weakSession = session.get();
    m_sender = [weakSession](const QString &method, const QJsonValue &argument) {
        if (weakSession)
            weakSession->send(method, argument);
    };
    QPointer<CallWindowSnapshotController> weakSnapshots = snapshots.get();
    connect(snapshots.get(), &CallWindowSnapshotController::stateChanged, this, [this, weakSnapshots] {
        if (weakSnapshots)
            setSnapshot(weakSnapshots->state());
    });
    QPointer<CallWindowSpeakingUidsController> weakSpeaking = speaking.get();
    connect(speaking.get(), &CallWindowSpeakingUidsController::stateChanged, this, [this, weakSpeaking] {
        if (weakSpeaking)
            setSpeaking(weakSpeaking->state());
    });
    // Speaking and media state go in before the snapshot, so the first tiles are built from all
    // three inputs.
    m_speaking = speaking->state();
    setMediaController(media.get());
    setSnapshot(snapshots->state());
}

// Replaces any earlier controller and takes over the new one's state at once. Null only detaches:
// the last media state stays in use.
void CallWindowViewModel::setMediaController(CallWindowMediaController *media)
{
    if (m_media)
        disconnect(m_media, nullptr, this, nullptr);
    m_media = media;
    if (!media)
        return;
    connect(media, &CallWindowMediaController::stateChanged, this, [this] {
        if (m_media)
            setMediaState(m_media->state());
    });
    setMediaState(media->state());
}

void CallWindowViewModel::setSnapshot(std::optional<CallWindowSnapshot> snapshot)
{
    // Both values must be taken before the new snapshot overwrites the old one.
    const std::optional<QDateTime> previousStart = m_snapshot ? m_snapshot->startedAt : std::nullopt;
    const bool had = m_snapshot.has_value();
    m_snapshot = std::move(snapshot);
    if (!m_snapshot) {
        // The body goes away with its timer; the next call starts from zero.
        m_timer.stop();
        m_elapsed = 0;
    } else if (!had || m_snapshot->startedAt != previousStart) {
        // The timer restarts only for a first snapshot or a changed start time, so snapshots for a
        // mute or camera change don't disturb the one-second rhythm.
        restartTimerIfNeeded();
    }
    // Tiles are rebuilt before the signals, so listeners reading them find the new state.
    rebuildTiles();
    Q_EMIT snapshotChanged();
    Q_EMIT statusChanged();
}

void CallWindowViewModel::setSpeaking(std::set<qint64> speaking)
{
    if (speaking == m_speaking)
        return;
    const bool was = !m_speaking.empty();
    m_speaking = std::move(speaking);
    rebuildTiles();
    // The property tells only whether anyone speaks. Going from {0} to {0, 7} changes a tile but
    // sends no signal.
    if (was != !m_speaking.empty())
        Q_EMIT speakingChanged();
}

void CallWindowViewModel::setMediaState(const CallWindowMediaState &media)
{
    // Compared before m_engine is overwritten; other media changes reach the views through the
    // tiles.
    const bool engineMoved = m_engine != media.engine;
    m_mediaState = media;
    m_engine = media.engine;
    rebuildTiles();
    if (engineMoved)
        Q_EMIT engineChanged();
}

void CallWindowViewModel::restartTimerIfNeeded()
{
    m_timer.stop();
    if (!m_snapshot || !m_snapshot->startedAt)
        return; // the elapsed time keeps its last value
    // Computed at once, so the clock is right before the first tick a second later.
    recomputeElapsed();
    QPointer self(this);
    m_timer.startPeriodic(1000, [self] {
        if (!self)
            return;
        self->recomputeElapsed();
        Q_EMIT self->statusChanged();
    });
}

void CallWindowViewModel::recomputeElapsed()
{
    if (!m_snapshot || !m_snapshot->startedAt)
        return;
    // Derived from the start time and not counted per tick, so late ticks add no drift. Division
    // drops the fraction: 61999 ms gives 61.
    m_elapsed = m_snapshot->startedAt->msecsTo(clock().now()) / 1000;
}

void CallWindowViewModel::rebuildTiles()
{
    if (!m_snapshot) {
        m_tiles.update({});
        return;
    }
    // The model must be updated first, because gridColumns() counts its rows.
    m_tiles.update(tilesFor(*m_snapshot, m_mediaState, m_speaking));
    const TileLayout layout = tileLayoutFor(m_snapshot->remoteUids.size());
    const int columns = gridColumns();
    const QSizeF inset = insetSize();
    // The stored columns and inset only remember what was last announced, while their getters
    // compute live values. The inset starts as an invalid size, so the first snapshot always
    // announces a layout.
    if (layout != m_layout || columns != m_columns || inset != m_inset) {
        m_layout = layout;
        m_columns = columns;
        m_inset = inset;
        Q_EMIT tileLayoutChanged();
    }
}

bool CallWindowViewModel::ringing() const
{
    return m_snapshot && (m_snapshot->phase == u"connecting" || m_snapshot->phase == u"ringing");
}

QString CallWindowViewModel::incomingText() const
{
    return isVideo() ? QStringLiteral("Cuộc gọi video đến...") : QStringLiteral("Cuộc gọi thoại đến...");
}

QString CallWindowViewModel::statusText() const
{
    return m_snapshot ? statusTextFor(m_snapshot->phase, m_elapsed) : QString();
}

QString CallWindowViewModel::statusLine() const
{
    // The count is the snapshot's own remoteCount, not the length of remoteUids.
    return statusLineFor(statusText(), m_snapshot ? m_snapshot->remoteCount : 0);
}

CallWindowViewModel::TileLayout CallWindowViewModel::tileLayout() const
{
    return m_layout;
}

// ---- the controls

void CallWindowViewModel::send(const QString &method, const QJsonValue &argument)
{
    // Without a sender the method is dropped silently.
    if (m_sender)
        m_sender(method, argument);
}

void CallWindowViewModel::toggleMic()
{
    send(QStringLiteral("toggleMic"));
}

void CallWindowViewModel::toggleCamera()
{
    send(QStringLiteral("toggleCamera"));
}

void CallWindowViewModel::hangUp()
{
    send(QStringLiteral("hangUp"));
}

void CallWindowViewModel::startScreenShare(qint64 sourceId, bool isWindow)
{
    send(QStringLiteral("startScreenShare"), screenSharePayload(sourceId, isWindow));
}

void CallWindowViewModel::stopScreenShare()
{
    send(QStringLiteral("stopScreenShare"));
}

void CallWindowViewModel::accept()
{
    // The call id tells the main window which call is meant; it is empty when there is no
    // snapshot.
    send(QStringLiteral("accept"), callId());
}

void CallWindowViewModel::decline()
{
    send(QStringLiteral("decline"), callId());
}

void CallWindowViewModel::dismissEnded()
{
    send(QStringLiteral("dismissEnded"));
}

void CallWindowViewModel::retryScreenShare(qint64 uid)
{
    // Handled by this window's media controller; nothing goes to the main window.
    if (m_media)
        (void)m_media->retryScreenShare(uid);
}

QVariantList CallWindowViewModel::screenSources()
{
    return screenSourceEntries(m_media ? m_media->listScreenSources() : QList<ScreenSource>());
}

QVariantMap CallWindowViewModel::audioOutputs()
{
    const CallAudioOutputs outputs = m_media ? m_media->audioOutputs() : CallAudioOutputs();
    QVariantList devices;
    for (const auto &[id, name] : outputs.devices)
        devices.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
    return {{QStringLiteral("currentId"), outputs.currentId.value_or(QString())}, {QStringLiteral("devices"), devices}};
}

void CallWindowViewModel::chooseAudioOutput(const QString &deviceId)
{
    const CallAudioOutputs outputs = m_media ? m_media->audioOutputs() : CallAudioOutputs();
    // An unknown current device never matches, so the choice then goes through.
    if (outputs.currentId && *outputs.currentId == deviceId)
        return;
    if (m_media)
        m_media->setPlaybackDevice(deviceId);
    send(QStringLiteral("setAudioOutput"), deviceId);
}

} // namespace kv
