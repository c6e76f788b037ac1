/*
 * Turns pointer movements into a clamped row offset and an armed state. `dragBy` keeps the two in
 * step, `release` decides on the reply from the offset alone, and both report through
 * `offsetChanged`.
 */
#include "features/chat/room/swipe_reply.h"

#include <QtMath>

namespace kv {

void SwipeReply::setSwipeRight(bool v)
{
    if (m_swipeRight == v)
        return;
    m_swipeRight = v;
    Q_EMIT swipeRightChanged();
}

void SwipeReply::setOffset(qreal v)
{
    if (qFuzzyCompare(m_offset + 1, v + 1))
        return;
    m_offset = v;
    Q_EMIT offsetChanged();
}

qreal SwipeReply::progress() const
{
    return qBound<qreal>(0, qAbs(m_offset) / kTrigger, 1);
}

void SwipeReply::dragBy(qreal dx)
{
    qreal next = m_offset + dx;
    next = m_swipeRight ? qBound<qreal>(0, next, kMaxOffset) : qBound<qreal>(-kMaxOffset, next, 0);
    if (next == m_offset)
        return;
    // Arms once until the drag falls back under the trigger: 50 + 5 = 55 fires the haptic, 60
    // stays silent, 40 disarms, 52 fires again.
    if (qAbs(next) >= kTrigger && !m_armed) {
        m_armed = true;
        Q_EMIT haptic();
    } else if (qAbs(next) < kTrigger && m_armed) {
        m_armed = false;
    }
    m_offset = next;
    Q_EMIT offsetChanged();
}

bool SwipeReply::release()
{
    const bool reply = qAbs(m_offset) >= kTrigger;
    m_armed = false;
    if (reply)
        Q_EMIT replyRequested();
    Q_EMIT offsetChanged();
    return reply;
}

} // namespace kv
