/*
 * Keeps the chosen channel and period and loads message counts per day for them. The period
 * actions build a new StatsPeriod and pass it to setPeriod(), which stores it, signals and calls
 * load(); a new channel calls load() directly. Loads may overlap, and m_generation decides which
 * one may store its result.
 */
#include "features/channel_stats/stats/bot_stats_controller.h"

#include "features/channel_stats/stats/period_reader.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QPointer>

namespace kv {

namespace {

const QString kCreatedAtColumn = QStringLiteral("created_at");
const QString kLogPrefix = QStringLiteral("[bot-stats] ");

QList<QString> createdAtOf(const QList<QJsonObject> &rows)
{
    QList<QString> out;
    out.reserve(rows.size());
    for (const QJsonObject &row : rows)
        out.append(row.value(kCreatedAtColumn).toString());
    return out;
}

} // namespace

BotStatsController::BotStatsController(QObject *parent) : QObject(parent) {}

BotStatsController::~BotStatsController() = default;

QDate BotStatsController::today()
{
    return clock().now().toLocalTime().date();
}

void BotStatsController::setGroupId(const QString &groupId)
{
    if (groupId == m_groupId)
        return;
    m_groupId = groupId;
    Q_EMIT groupIdChanged();
    load();
}

void BotStatsController::selectKind(StatsRange kind)
{
    // A custom range needs two dates, so it is set through setCustomRange() instead.
    if (kind == StatsRangeKind::Custom)
        return;
    // A fresh period, so the offset reached by stepping back is not carried over.
    StatsPeriod next;
    next.kind = kind;
    setPeriod(next);
}

void BotStatsController::goBack()
{
    if (!m_period.canGoBack())
        return;
    StatsPeriod next = m_period;
    --next.offset;
    setPeriod(next);
}

void BotStatsController::goForward()
{
    if (!m_period.canGoForward())
        return;
    StatsPeriod next = m_period;
    ++next.offset;
    setPeriod(next);
}

void BotStatsController::setCustomRange(const QDate &first, const QDate &last)
{
    if (!first.isValid() || !last.isValid())
        return;
    StatsPeriod next;
    next.kind = StatsRangeKind::Custom;
    // The dates may come in either order: the 10th and the 3rd give the 3rd to the 10th.
    next.customFirst = std::min(first, last);
    next.customLast = std::max(first, last);
    setPeriod(next);
}

void BotStatsController::setPeriod(const StatsPeriod &period)
{
    m_period = period;
    Q_EMIT periodChanged();
    Q_EMIT countsChanged();
    load();
}

void BotStatsController::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

QCoro::Task<> BotStatsController::load()
{
    if (m_groupId.isEmpty())
        co_return;
    // Marks this load as the newest. If load 2 starts while load 1 waits, load 1 resumes, finds 2
    // in m_generation and leaves without touching the counts or the loading flag, which load 2
    // will settle.
    const quint64 generation = ++m_generation;
    setLoading(true);
    QPointer<BotStatsController> self(this);
    const QDate first = firstDay();
    const QDate last = lastDay();
    QString groupId = m_groupId;
    QString columns = kCreatedAtColumn;
    auto read = PeriodReader::read(std::move(groupId), first, last, std::move(columns));
    const Result<QList<QJsonObject>> rows = co_await std::move(read);
    // self is tested first, because the controller may be gone and its generation unreadable.
    if (!self || generation != self->m_generation)
        co_return;
    // Stays empty when the read fails, so a failure replaces the earlier counts with none and is
    // written to the log.
    DailyCounts counts;
    if (rows)
        countIntoDays(counts, createdAtOf(rows.value()));
    else
        logLine(kLogPrefix, QStringLiteral("load failed: ") + rows.error().toString());
    self->m_counts = std::move(counts);
    Q_EMIT self->countsChanged();
    // Cleared last, so whoever reacts to the end of loading finds the new counts in place.
    self->setLoading(false);
}

} // namespace kv
