#include "supabase/request_counter.h"

#include "utils/clock.h"

#include <QUrl>

#include <algorithm>

namespace kv::supabase {

namespace {
QDateTime hourStartOf(const QDateTime &local)
{
    return QDateTime(local.date(), QTime(local.time().hour(), 0), local.timeSpec());
}
} // namespace

RequestCounter::RequestCounter() : m_startedAt(localNow()) {}

QString RequestCounter::endpointKey(const QByteArray &method, const QUrl &url)
{
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + url.path();
}

EndpointStat &RequestCounter::statFor(const QString &endpoint)
{
    auto it = m_index.constFind(endpoint);
    if (it != m_index.constEnd())
        return m_stats[*it];
    m_index.insert(endpoint, m_stats.size());
    m_stats.append(EndpointStat{endpoint, 0, 0, {}});
    return m_stats.last();
}

void RequestCounter::record(const QString &endpoint)
{
    const QDateTime now = localNow();
    ++m_total;
    EndpointStat &stat = statFor(endpoint);
    ++stat.count;
    stat.lastAt = now;
    const QDateTime hour = hourStartOf(now);
    if (m_hourStart.isNull() || hour != m_hourStart) {
        m_hourStart = hour;
        m_hourCount = 0;
    }
    ++m_hourCount;
}

void RequestCounter::recordTimeout(const QString &endpoint)
{
    ++m_totalTimeouts;
    ++statFor(endpoint).timeouts;
}

qint64 RequestCounter::currentHourCount() const
{
    if (m_hourStart.isNull() || hourStartOf(localNow()) != m_hourStart)
        return 0;
    return m_hourCount;
}

QList<EndpointStat> RequestCounter::snapshot() const
{
    QList<EndpointStat> out = m_stats;
    std::stable_sort(out.begin(), out.end(),
                     [](const EndpointStat &a, const EndpointStat &b) { return a.count > b.count; });
    return out;
}

void RequestCounter::reset()
{
    m_stats.clear();
    m_index.clear();
    m_hourStart = QDateTime();
    m_hourCount = 0;
    m_total = 0;
    m_totalTimeouts = 0;
}

RequestCounter &requestCounter()
{
    static RequestCounter counter;
    return counter;
}

} // namespace kv::supabase
