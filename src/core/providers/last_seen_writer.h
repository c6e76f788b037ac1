#pragma once

#include "providers/app_visibility.h"
#include "providers/before_quit_hooks.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>

namespace kv {

// Refreshes the signed-in user's `profiles.last_seen_at` through `touch_last_seen`: on entering the
// foreground, every 300 s while there, on leaving it, and when stopped while in the foreground.
class LastSeenWriter
{
public:
    static constexpr qint64 kIntervalMs = 300000;

    LastSeenWriter() = default;
    LastSeenWriter(const LastSeenWriter &) = delete;
    LastSeenWriter &operator=(const LastSeenWriter &) = delete;

    void applyVisibility(AppVisibility v);
    void stop();
    bool isRunning() const { return m_running; }

    // Calls `touch_last_seen` and completes when it answered; a failure is ignored without a log line.
    static QCoro::Task<> touchNow();

private:
    void resume();
    void pause();

    Timer m_timer;
    bool m_running = false;
};

// While alive with a user signed in, the last-seen writer runs and a before-quit hook touches once
// more when the program quits (see BeforeQuitHooks).
extern const Provider<bool> lastSeenWriterProvider;

} // namespace kv
