/*
 * Follows a statistics controller's channel and period and fetches the Ads IDs for them on
 * request. fetch() starts run(), which awaits collect() and reports its outcome by signal.
 * collect() reads the message rows, then extracts the IDs in the thread pool. m_loading guards the
 * whole course: it is set before the first wait and, after a success, cleared by dialogClosed().
 */
#include "features/channel_stats/ads/ads_id_card.h"

#include "features/channel_stats/ads/ads_extract.h"
#include "features/channel_stats/stats/bot_stats_controller.h"
#include "features/channel_stats/stats/period_reader.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace kv {

namespace {

const QString kContentColumn = QStringLiteral("content");
const QString kFailedPrefix = QStringLiteral("Lỗi tải dữ liệu: ");

// A row without a text content gives an empty string, which yields no ID.
QStringList contentsOf(const QList<QJsonObject> &rows)
{
    QStringList out;
    out.reserve(rows.size());
    for (const QJsonObject &row : rows)
        out.append(row.value(kContentColumn).toString());
    return out;
}

QFuture<QStringList> extractInPool(QStringList texts)
{
    // The lambda owns the texts, so the pool thread does not depend on the caller's data.
    return QtConcurrent::run([texts = std::move(texts)] { return extractAdsIds(texts); });
}

} // namespace

AdsIdCard::AdsIdCard(QObject *parent) : QObject(parent) {}

AdsIdCard::~AdsIdCard() = default;

void AdsIdCard::setStats(BotStatsController *stats)
{
    if (stats == m_stats)
        return;
    // Without this, changes in the former controller would still overwrite the card's period.
    if (m_stats)
        disconnect(m_stats, nullptr, this, nullptr);
    m_stats = stats;
    const auto follow = [this] {
        if (m_stats)
            setPeriod(m_stats->groupId(), m_stats->firstDay(), m_stats->lastDay());
    };
    if (m_stats) {
        connect(m_stats, &BotStatsController::groupIdChanged, this, follow);
        connect(m_stats, &BotStatsController::periodChanged, this, follow);
    }
    // Takes over the current values at once instead of waiting for the next change. With null
    // statistics it does nothing, so the last channel and period stay.
    follow();
    Q_EMIT statsChanged();
}

void AdsIdCard::setPeriod(const QString &groupId, QDate first, QDate last)
{
    // One change of the statistics may arrive through both connections; the repeat ends here
    // without a signal.
    if (groupId == m_groupId && first == m_first && last == m_last)
        return;
    m_groupId = groupId;
    m_first = first;
    m_last = last;
    Q_EMIT periodChanged();
}

QString AdsIdCard::periodText() const
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    return m_first.toString(f) + QStringLiteral(" – ") + m_last.toString(f);
}

void AdsIdCard::fetch()
{
    // Also ignored while the dialog is open, since loading is still set then.
    if (m_loading || m_groupId.isEmpty() || !m_first.isValid() || !m_last.isValid())
        return;
    run();
}

void AdsIdCard::dialogClosed()
{
    setLoading(false);
}

void AdsIdCard::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

// Static and with parameters taken by value, so it can continue after the card is destroyed. The
// QStringList alternative means success, even when empty; the QString one carries the error.
QCoro::Task<std::variant<QStringList, QString>> AdsIdCard::collect(QString groupId, QDate first, QDate last)
{
    QString columns = kContentColumn;
    auto read = PeriodReader::read(std::move(groupId), first, last, std::move(columns));
    const Result<QList<QJsonObject>> rows = co_await std::move(read);
    if (!rows)
        co_return kFailedPrefix + rows.error().toString();
    QFuture<QStringList> extraction = extractInPool(contentsOf(rows.value()));
    QStringList ids = co_await extraction;
    co_return ids;
}

QCoro::Task<> AdsIdCard::run()
{
    setLoading(true);
    // The card may be destroyed during the wait, so members are reached through this pointer
    // afterwards.
    QPointer<AdsIdCard> self(this);
    QString groupId = m_groupId;
    auto collecting = collect(std::move(groupId), m_first, m_last);
    const std::variant<QStringList, QString> outcome = co_await std::move(collecting);
    if (!self)
        co_return;
    if (const auto *ids = std::get_if<QStringList>(&outcome)) {
        // The indicator stays while the dialog is open.
        Q_EMIT self->entriesReady(*ids);
    } else {
        self->setLoading(false);
        Q_EMIT self->failed(std::get<QString>(outcome));
    }
}

} // namespace kv
