#pragma once

#include "state/provider.h"
#include "utils/clock.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace kv {

// The ring time-out of the calls ringing on this device, counted from the moment a call is announced,
// whether or not its incoming-call page ever opens. When it runs out the user's own participant row
// becomes "missed" (only while it still rings) and the ringing is withdrawn here: the notification,
// the shown-page mark and the ringing id go, and timedOut() tells an open incoming-call page to close.
class RingTimeouts : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kRingTimeoutMs = 45000;

    explicit RingTimeouts(Ref ref, QObject *parent = nullptr);
    ~RingTimeouts() override;

    // Starts the call's time-out; a time-out already running for it keeps its start.
    void arm(const QString &callId);
    // Stops it (answered, declined, ended or dismissed); an unknown id is ignored.
    void cancel(const QString &callId);
    bool isArmed(const QString &callId) const { return m_timers.contains(callId); }

Q_SIGNALS:
    // After the row was written (or the write failed).
    void timedOut(const QString &callId);

private:
    void expire(const QString &callId);
    void withdraw(const QString &callId);

    Ref m_ref;
    QHash<QString, Clock::TimerId> m_timers;
};

// One per signed-in user: a new user starts with no time-out running.
extern const Provider<RingTimeouts> ringTimeoutsProvider;

} // namespace kv
