/*
 * Presents the request counter as list rows and totals, using copies taken by refresh(). The
 * constructor fills the model and starts the timer; each tick refreshes and then schedules the
 * next one. Views read the copies, so what they show moves only when refresh() runs.
 */
#include "features/settings/debug/network_stats_model.h"

namespace kv {

namespace {
const QString kDash = QStringLiteral("—");
} // namespace

NetworkStatsModel::NetworkStatsModel(QObject *parent) : QAbstractListModel(parent)
{
    refresh();
    scheduleTick();
}

NetworkStatsModel::~NetworkStatsModel()
{
    // The callback captures a bare `this`, so a pending tick must not outlive the model.
    if (m_timer)
        clock().cancel(m_timer);
}

void NetworkStatsModel::scheduleTick()
{
    m_timer = clock().schedule(kRefreshMs, [this] {
        // This timer has fired, so its id is dropped before scheduleTick() stores the next.
        m_timer = 0;
        refresh();
        scheduleTick();
    });
}

int NetworkStatsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NetworkStatsModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range as well as invalid or nested indexes, which keeps the lookup below
    // in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const supabase::EndpointStat &s = m_rows.at(index.row());
    switch (role) {
    case EndpointRole:
        return s.endpoint;
    case CountRole:
        return int(s.count);
    case TimeoutsRole:
        return s.timeouts == 0 ? kDash : QString::number(s.timeouts);
    case LastAtRole:
        return s.lastAt.isValid() ? s.lastAt.toLocalTime().toString(QStringLiteral("HH:mm:ss")) : kDash;
    default:
        return {};
    }
}

QHash<int, QByteArray> NetworkStatsModel::roleNames() const
{
    return {{EndpointRole, "endpoint"}, {CountRole, "count"}, {TimeoutsRole, "timeoutsText"}, {LastAtRole, "lastAt"}};
}

QString NetworkStatsModel::startedAt() const
{
    return m_startedAt.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

void NetworkStatsModel::refresh()
{
    const supabase::RequestCounter &counter = supabase::requestCounter();
    QList<supabase::EndpointStat> next = counter.snapshot();
    // Rows are announced as removed or inserted at the end and changed in place, never as a reset.
    const int before = int(m_rows.size());
    const int after = int(next.size());
    // Rows are matched by position, not by endpoint. Going from 5 rows to 3 removes rows 3 to 4
    // and overwrites 0 to 2; going from 3 to 5 overwrites 0 to 2 and inserts 3 to 4. The last row
    // given to the begin calls is inclusive, hence the "- 1".
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.resize(after);
        endRemoveRows();
    }
    const int common = std::min(before, after);
    for (int i = 0; i < common; ++i)
        m_rows[i] = next.at(i);
    if (common > 0)
        Q_EMIT dataChanged(index(0), index(common - 1));
    if (after > before) {
        // The list may grow only between the begin and end calls, so views never see a row count
        // that was not announced.
        beginInsertRows({}, before, after - 1);
        for (int i = before; i < after; ++i)
            m_rows.append(next.at(i));
        endInsertRows();
    }
    m_startedAt = counter.startedAt();
    m_total = counter.total();
    m_hourCount = counter.currentHourCount();
    m_timeouts = counter.totalTimeouts();
    // Sent last, when rows and totals come from the same refresh, and sent even if no figure
    // changed.
    Q_EMIT statsChanged();
}

void NetworkStatsModel::reset()
{
    supabase::requestCounter().reset();
    refresh();
}

} // namespace kv
