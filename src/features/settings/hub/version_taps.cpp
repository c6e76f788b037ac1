/*
 * Counts quick taps against the program's clock; a pause over 2000 ms restarts the run at 1.
 */
#include "features/settings/hub/version_taps.h"

#include "utils/clock.h"

namespace kv {

bool VersionTaps::tap()
{
    const QDateTime now = clock().now();
    if (m_last.isValid() && m_last.msecsTo(now) > kMaxGapMs)
        m_count = 0;
    m_last = now;
    ++m_count;
    const bool open = m_count >= kTapsToOpen;
    // Reset before the signal, so listeners never see 5.
    if (open)
        m_count = 0;
    Q_EMIT countChanged();
    return open;
}

} // namespace kv
