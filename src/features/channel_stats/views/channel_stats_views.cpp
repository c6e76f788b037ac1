/*
 * Connects the statistics and Ads ID types to the screen: it opens the range picker and hands the
 * chosen days to the controller, and it turns the Ads ID signals into toasts. The picker coroutine
 * is suspended while the user chooses, so it checks the item before opening and its own object
 * after the wait.
 */
#include "features/channel_stats/views/channel_stats_views.h"

#include "widgets/app_calendar/date_pickers.h"
#include "widgets/toast_controller.h"

namespace kv {

namespace {

// The picker works with date-times; only their date part is read back from its result.
QDateTime atMidnight(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

void BotStats::pickCustomRange(QQuickItem *context)
{
    // The task is not awaited; the coroutine runs on by itself after this call returns.
    pick(QPointer<QQuickItem>(context));
}

QCoro::Task<> BotStats::pick(QPointer<QQuickItem> context)
{
    if (!context)
        co_return;
    const QDate today = BotStatsController::today();
    AppDateRangePickerArgs args;
    args.title = QStringLiteral("Khoảng thống kê");
    args.firstDate = atMidnight(QDate(2020, 1, 1));
    args.lastDate = atMidnight(today);
    args.initialRange = DateRange{atMidnight(firstDay()), atMidnight(lastDay())};
    for (const StatsPreset &p : statsPresets(today))
        args.presets.append(CalendarPreset{p.id, p.label, DateRange{atMidnight(p.start), atMidnight(p.end)}});
    // The page may be destroyed while the picker is open, so this pointer is checked before any
    // member is used again.
    QPointer<BotStats> self(this);
    auto picking = DatePickers::instance()->appDateRangePicker(context.data(), std::move(args));
    const std::optional<CalendarRangeResult> result = co_await std::move(picking);
    if (!self || !result || !result->range)
        co_return;
    self->setCustomRange(result->range->start.date(), result->range->end.date());
}

AdsIdCardState::AdsIdCardState(QObject *parent) : AdsIdCard(parent)
{
    connect(this, &AdsIdCard::failed, this, [](const QString &message) { ToastController::instance()->showAppError(message); });
}

AdsIdDialogState::AdsIdDialogState(QObject *parent) : AdsIdList(parent)
{
    connect(this, &AdsIdList::toast, this, [](const QString &message, bool failed) {
        if (failed)
            ToastController::instance()->showAppError(message);
        else
            ToastController::instance()->showAppSuccess(message);
    });
}

} // namespace kv
