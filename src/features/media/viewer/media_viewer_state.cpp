/*
 * Keeps what the media viewer shows: the items, the current index, zoom, pan, rotation, the rail's
 * rows and the current video. A payload enters from the session through setPayload, which rebuilds
 * the rows; later moves go through gotoIndex and setIndex. Both ways reset rotation and zoom, then
 * call syncVideo, so nothing carries over from the previous item except a video with the same id.
 * Changes are announced by signals.
 */
#include "features/media/viewer/media_viewer_state.h"

#include "features/media/viewer/rail_layout.h"
#include "features/media/window/media_window_session.h"
#include "utils/clock.h"

#include <cmath>

namespace kv {

QVariantMap mediaItemMap(const MediaWindowItem &item)
{
    return {
        {QStringLiteral("id"), item.id},
        {QStringLiteral("isVideo"), item.isVideo()},
        {QStringLiteral("url"), item.url},
        {QStringLiteral("fileName"), item.fileName},
        {QStringLiteral("mimeType"), item.mimeType},
        {QStringLiteral("senderName"), item.senderName},
        {QStringLiteral("senderAvatarUrl"), item.senderAvatarUrl.value_or(QString())},
        {QStringLiteral("createdAt"), item.createdAt},
    };
}

MediaViewerState::MediaViewerState(QObject *parent) : QObject(parent) {}

// The old session is disconnected first, so its payloads no longer arrive here. The new one's
// present payload is read at once, since the signal only tells of later changes. A null session
// leaves the shown items as they are.
void MediaViewerState::setSession(MediaWindowSession *session)
{
    if (m_session == session)
        return;
    disconnect(m_sessionConnection);
    m_session = session;
    if (session) {
        m_sessionConnection = connect(session, &MediaWindowSession::payloadChanged, this,
                                      [this] { setPayload(m_session->payload()); });
        setPayload(session->payload());
    }
    Q_EMIT sessionChanged();
}

void MediaViewerState::setPayload(const std::optional<MediaWindowPayload> &payload)
{
    m_items = payload ? payload->items : QList<MediaWindowItem>();
    m_railRows.clear();
    // Maps an item to its rail row, which differs because headers take rows too: header, item 0,
    // item 1, header, item 2 gives 1, 2, 4.
    m_rowOfItem.fill(-1, m_items.size());
    const QList<media_rail::RailRow> rows = media_rail::railRows(m_items, clock().now());
    for (const media_rail::RailRow &row : rows) {
        QVariantMap m{{QStringLiteral("header"), row.header}, {QStringLiteral("itemIndex"), row.itemIndex}};
        if (row.itemIndex >= 0) {
            const MediaWindowItem &item = m_items.at(row.itemIndex);
            m.insert(QStringLiteral("url"), item.url);
            m.insert(QStringLiteral("isVideo"), item.isVideo());
            m_rowOfItem[row.itemIndex] = int(m_railRows.size());
        }
        m_railRows.append(m);
    }
    const int wanted = payload ? payload->initialIndex : 0;
    // Set before the signals, so listeners find an index that fits the new items: a wanted 7 with
    // 3 items becomes 2.
    m_index = m_items.isEmpty() ? 0 : qBound(0, wanted, int(m_items.size()) - 1);
    Q_EMIT itemsChanged();
    m_rotation = 0;
    Q_EMIT rotationChanged();
    resetView();
    Q_EMIT indexChanged();
    syncVideo();
    // Counts up even when the index stays the same, so each new payload asks for a reveal.
    ++m_revealSerial;
    Q_EMIT revealRequested();
}

std::optional<MediaWindowItem> MediaViewerState::currentItem() const
{
    if (m_index < 0 || m_index >= m_items.size())
        return std::nullopt;
    return m_items.at(m_index);
}

QVariantMap MediaViewerState::current() const
{
    const std::optional<MediaWindowItem> item = currentItem();
    return item ? mediaItemMap(*item) : QVariantMap();
}

int MediaViewerState::railRowOfIndex() const
{
    return m_rowOfItem.value(m_index, -1);
}

void MediaViewerState::setAreaSize(const QSizeF &size)
{
    if (m_area == size)
        return;
    m_area = size;
    Q_EMIT areaSizeChanged();
}

// Takes the index as given; gotoIndex does the bounding.
void MediaViewerState::setIndex(int index)
{
    m_index = index;
    m_rotation = 0;
    Q_EMIT rotationChanged();
    resetView();
    Q_EMIT indexChanged();
    syncVideo();
    ++m_revealSerial;
    Q_EMIT revealRequested();
}

void MediaViewerState::gotoIndex(int index)
{
    if (m_items.isEmpty())
        return;
    const int clamped = qBound(0, index, int(m_items.size()) - 1);
    // At either end the bounded index equals the current one, so a further step keeps zoom and
    // rotation.
    if (clamped != m_index)
        setIndex(clamped);
}

void MediaViewerState::resetView()
{
    m_scale = 1.0;
    m_pan = QPointF();
    Q_EMIT zoomChanged();
}

void MediaViewerState::zoomAt(qreal factor, qreal x, qreal y)
{
    const qreal s = m_scale;
    const qreal t = qBound(kMinScale, factor * s, kMaxScale);
    // Also ends a zoom that is already at its limit, without a signal.
    if (std::abs(t - s) < 0.001)
        return;
    if (t > 1.001) {
        // Scale by t / s around the focal point, after the current transformation.
        const qreal k = t / s;
        // The picture point under (x, y) stays in place. From scale 1 without pan, doubling at
        // (100, 50) gives a pan of (-100, -50), and 100 * 2 - 100 is 100 again.
        const QPointF f(x, y);
        m_pan = f + k * (m_pan - f);
        m_scale = t;
    } else {
        // Snaps to exactly 1 without pan, so rounding leaves no small offset that panBy would then
        // refuse to move.
        m_scale = 1.0;
        m_pan = QPointF();
    }
    Q_EMIT zoomChanged();
}

void MediaViewerState::zoomBy(qreal factor)
{
    zoomAt(factor, m_area.width() / 2, m_area.height() / 2);
}

void MediaViewerState::doubleClicked()
{
    // A scale just above 1 still counts as not zoomed, so a double click at 1.04 zooms in.
    if (m_scale > 1.05)
        resetView();
    else
        zoomBy(2.4);
}

void MediaViewerState::wheel(qreal dy, qreal x, qreal y)
{
    if (dy == 0)
        return;
    // The two factors are inverse, so one step in and one out restore the scale, as long as no
    // limit is hit.
    zoomAt(dy < 0 ? 1.2 : 1 / 1.2, x, y);
}

void MediaViewerState::panBy(qreal dx, qreal dy)
{
    if (m_scale <= 1.0)
        return;
    m_pan += QPointF(dx, dy);
    Q_EMIT zoomChanged();
}

void MediaViewerState::rotate()
{
    // Counts quarter turns from 0 to 3; the fourth returns to 0.
    m_rotation = (m_rotation + 1) % 4;
    Q_EMIT rotationChanged();
}

void MediaViewerState::toggleRail()
{
    m_railShown = !m_railShown;
    Q_EMIT railShownChanged();
}

void MediaViewerState::toggleMute()
{
    m_muted = !m_muted;
    Q_EMIT mutedChanged();
}

// Returns whether the key was used. Repeats of a held key are turned down, so holding an arrow
// moves by one item only.
bool MediaViewerState::handleKey(int key, bool autoRepeat, bool hasPlayer)
{
    if (autoRepeat)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        if (m_session)
            m_session->requestClose();
        // Emitted with or without a session, so Escape reaches the view in both cases.
        Q_EMIT closeRequested();
        return true;
    case Qt::Key_Space:
        if (!hasPlayer)
            return false;
        Q_EMIT togglePlayRequested();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        gotoIndex(m_index - 1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        gotoIndex(m_index + 1);
        return true;
    default:
        return false;
    }
}

// Compares ids, not indexes, so a new payload showing the same video does not restart it. The
// serial rises with each change of the id, also when it is cleared.
void MediaViewerState::syncVideo()
{
    const std::optional<MediaWindowItem> item = currentItem();
    if (!item || !item->isVideo()) {
        if (!m_videoId.isEmpty()) {
            m_videoId.clear();
            ++m_videoSerial;
            Q_EMIT videoChanged();
        }
        return;
    }
    if (m_videoId == item->id)
        return; // the playing video keeps its player
    m_videoId = item->id;
    ++m_videoSerial;
    Q_EMIT videoChanged();
}

int MediaViewerState::estimateRailOffset() const
{
    return media_rail::estimateRailOffset(m_items, m_index, clock().now());
}

QString MediaViewerState::timeLabel(const QString &createdAt) const
{
    // A throwaway item lends its parsing of createdAt; text that does not parse is therefore
    // labelled as the current time.
    MediaWindowItem probe;
    probe.createdAt = createdAt;
    return media_rail::timeLabel(probe.createdAtDate(), clock().now());
}

} // namespace kv
