/*
 * Decides which position a seek slider shows and passes its drags to the player. value() prefers
 * the dragged position, then the one held after release, then the player's own. Moves of a drag
 * feed scrub(), which keeps one command in flight; the release seeks exactly and begins a hold,
 * which onPosition() ends.
 */
#include "features/media/viewer/video_seek_bar_state.h"

#include "utils/clock.h"
#include "utils/clock_text.h"

#include <cmath>

namespace kv {

VideoSeekBarState::VideoSeekBarState(QObject *parent) : QObject(parent) {}

void VideoSeekBarState::setPlayer(MediaPlayer *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    // Another player is another video: nothing of the last one's drag or hold carries over.
    m_dragging = false;
    m_dragValue = 0;
    // m_scrubbing is left as it is: a scrub still waiting for its command clears it when its loop
    // ends.
    m_pendingScrub.reset();
    m_heldValue.reset();
    m_holdUntilMs = 0;
    if (player) {
        connect(player, &MediaPlayer::positionChanged, this, &VideoSeekBarState::onPosition);
        connect(player, &MediaPlayer::durationChanged, this, &VideoSeekBarState::onPosition);
    }
    Q_EMIT playerChanged();
    Q_EMIT changed();
}

void VideoSeekBarState::onPosition()
{
    if (m_heldValue && m_player) {
        const qint64 p = m_player->position();
        // Held at 60000 ms, a report of 59400 is 600 away and ends the hold; 59300 is exactly 700
        // away and does not. The time limit is checked only when the player reports something.
        if (std::abs(qreal(p) - *m_heldValue) < kCaughtUpMs || clock().nowMs() > m_holdUntilMs)
            m_heldValue.reset();
    }
    Q_EMIT changed();
}

qreal VideoSeekBarState::maximum() const
{
    const qint64 d = m_player ? m_player->duration() : 0;
    // At least 1, so the slider keeps a usable range while there is no player or duration.
    return d >= 1 ? qreal(d) : 1.0;
}

qreal VideoSeekBarState::value() const
{
    qreal v = 0;
    if (m_dragging)
        v = m_dragValue;
    else if (m_heldValue)
        v = *m_heldValue;
    else if (m_player)
        v = qreal(m_player->position());
    return qBound(0.0, v, maximum());
}

qreal VideoSeekBarState::buffered() const
{
    const qreal b = m_player ? qreal(m_player->buffered()) : 0;
    // The shown position is the lower bound, so the buffered part never ends behind the handle,
    // even when it is dragged ahead.
    return qBound(value(), b, maximum());
}

QString VideoSeekBarState::elapsedText() const
{
    return format(qRound64(value()));
}

QString VideoSeekBarState::durationText() const
{
    return format(m_player ? m_player->duration() : 0);
}

QString VideoSeekBarState::format(qint64 ms)
{
    return clockText(ms / 1000);
}

void VideoSeekBarState::dragStart(qreal v)
{
    m_dragging = true;
    m_dragValue = v;
    Q_EMIT changed();
}

void VideoSeekBarState::dragMove(qreal v)
{
    m_dragValue = v;
    Q_EMIT changed();
    scrub(v);
}

void VideoSeekBarState::dragEnd(qreal v)
{
    // Cleared before the seek, so a waiting scrub loop stops instead of sending another keyframe
    // seek after the exact one, unless a new drag has begun by then.
    m_dragging = false;
    m_heldValue = v;
    m_holdUntilMs = clock().nowMs() + kHoldMs;
    if (m_player)
        m_player->seek(qRound64(v));
    Q_EMIT changed();
}

QCoro::Task<> VideoSeekBarState::scrub(qreal v)
{
    if (!m_player || !m_player->isMpv())
        co_return;
    // Only the newest position waits: moves to 1000, 2000 and 3000 ms during the first command
    // send 1.000 and then 3.000.
    if (m_scrubbing) {
        m_pendingScrub = v;
        co_return;
    }
    QPointer self(this);
    m_scrubbing = true;
    std::optional<qreal> next = v;
    while (next && self && m_dragging && m_player) {
        m_pendingScrub.reset();
        QStringList args{QStringLiteral("seek"), QString::number(*next / 1000.0, 'f', 3),
                         QStringLiteral("absolute+keyframes")};
        QPointer<MediaPlayer> player = m_player;
        const bool ok = co_await player->command(args);
        // The bar may be gone after the wait, so self is tested before members are touched.
        if (!self || !ok)
            break;
        next = m_pendingScrub;
    }
    if (self)
        m_scrubbing = false;
}

} // namespace kv
