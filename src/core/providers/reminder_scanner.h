#pragma once

#include "providers/app_visibility.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// Triggers the backend's reminder jobs (`run_deadline_reminders`, then `run_event_reminders`) while the
// app is in the foreground: at once when the foreground begins for the first time or after more than
// 300 s away, then every 300 s from that moment.
class DeadlineScanner
{
public:
    static constexpr qint64 kIntervalMs = 300000;

    DeadlineScanner() = default;
    DeadlineScanner(const DeadlineScanner &) = delete;
    DeadlineScanner &operator=(const DeadlineScanner &) = delete;

    void applyVisibility(AppVisibility v);
    void stop();
    bool isRunning() const { return m_running; }

    // Both procedures in order; a failure of either is ignored without a log line.
    static QCoro::Task<> scan();

private:
    void resume();
    void pause();

    Timer m_timer;
    bool m_running = false;
    std::optional<QDateTime> m_pausedAt;
};

// While alive with a user signed in, the reminder scanner runs. A change of user starts a new scanner.
extern const Provider<bool> deadlineScanProvider;

} // namespace kv
