#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

namespace kv::supabase {

// Requests and time-outs seen for one endpoint ("METHOD /path").
struct EndpointStat
{
    QString endpoint;
    qint64 count = 0;
    qint64 timeouts = 0;
    QDateTime lastAt; // local time; null until a request is counted
};

// Statistics of the backend client's HTTP requests for the network debug page: per endpoint, per
// local clock hour, with time-outs. Runs on the UI thread only.
class RequestCounter
{
public:
    RequestCounter();

    void record(const QString &endpoint);
    void recordTimeout(const QString &endpoint);
    // Requests counted in the current local clock hour (0 once the hour has turned).
    qint64 currentHourCount() const;
    // Every stat, highest count first.
    QList<EndpointStat> snapshot() const;
    // Clears everything but startedAt.
    void reset();

    QDateTime startedAt() const { return m_startedAt; }
    qint64 total() const { return m_total; }
    qint64 totalTimeouts() const { return m_totalTimeouts; }

    // The endpoint key of a request: upper-case method, a space, and the URL path without query.
    static QString endpointKey(const QByteArray &method, const QUrl &url);

private:
    EndpointStat &statFor(const QString &endpoint);

    QDateTime m_startedAt;
    QList<EndpointStat> m_stats; // insertion order
    QHash<QString, qsizetype> m_index;
    QDateTime m_hourStart;
    qint64 m_hourCount = 0;
    qint64 m_total = 0;
    qint64 m_totalTimeouts = 0;
};

// The process-wide counter, created at first use.
RequestCounter &requestCounter();

} // namespace kv::supabase
