#include "utils/minute_tick.h"

#include "utils/clock.h"

#include <QMetaMethod>
#include <QPointer>

namespace kv {

MinuteTick &MinuteTick::instance()
{
    static MinuteTick *tick = new MinuteTick; // process-wide, never destroyed
    return *tick;
}

void MinuteTick::connectNotify(const QMetaMethod &signal)
{
    // The first listener starts it afresh: the call armed for earlier ones may have gone with their clock.
    if (signal == QMetaMethod::fromSignal(&MinuteTick::ticked)
        && (m_armedOn != &clock() || receivers(SIGNAL(ticked())) == 1))
        arm();
}

// One pending call at a time: a call armed before (on a clock since replaced) finds its generation
// outdated and does nothing.
void MinuteTick::arm()
{
    const quint64 generation = ++m_generation;
    m_armedOn = &clock();
    QPointer<MinuteTick> self(this);
    m_armedOn->schedule(kIntervalMs, [self, generation] {
        if (self)
            self->fire(generation);
    });
}

void MinuteTick::fire(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_armedOn = nullptr;
    if (!isSignalConnected(QMetaMethod::fromSignal(&MinuteTick::ticked)))
        return;
    arm();
    Q_EMIT ticked();
}

} // namespace kv
