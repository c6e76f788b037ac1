#pragma once

#include "supabase/request_counter.h"
#include "utils/clock.h"

#include <QAbstractListModel>
#include <QList>

namespace kv {

// The network debug page's figures: a fresh copy of the process-wide request counter, taken at once
// and then every second while the page lives. Rows are the endpoints, highest count first.
class NetworkStatsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString startedAt READ startedAt NOTIFY statsChanged)
    Q_PROPERTY(int total READ totalInt NOTIFY statsChanged)
    Q_PROPERTY(int hourCount READ hourCountInt NOTIFY statsChanged)
    Q_PROPERTY(int timeouts READ timeoutsInt NOTIFY statsChanged)
    Q_PROPERTY(int endpointCount READ endpointCount NOTIFY statsChanged)
public:
    enum Role {
        EndpointRole = Qt::UserRole + 1,
        CountRole,    // int
        TimeoutsRole, // "—" for 0
        LastAtRole,   // "HH:mm:ss" local, or "—"
    };
    Q_ENUM(Role)

    static constexpr qint64 kRefreshMs = 1000;

    explicit NetworkStatsModel(QObject *parent = nullptr);
    ~NetworkStatsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString startedAt() const;
    qint64 total() const { return m_total; }
    qint64 hourCount() const { return m_hourCount; }
    qint64 timeouts() const { return m_timeouts; }
    int endpointCount() const { return int(m_rows.size()); }
    // For the view (counts of one run stay far below 2^31).
    int totalInt() const { return int(m_total); }
    int hourCountInt() const { return int(m_hourCount); }
    int timeoutsInt() const { return int(m_timeouts); }

    // Reads the counter again.
    Q_INVOKABLE void refresh();
    // Clears the counter (its start time stays) and shows it at once.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void statsChanged();

private:
    void scheduleTick();

    QList<supabase::EndpointStat> m_rows;
    QDateTime m_startedAt;
    qint64 m_total = 0;
    qint64 m_hourCount = 0;
    qint64 m_timeouts = 0;
    Clock::TimerId m_timer = 0;
};

} // namespace kv
