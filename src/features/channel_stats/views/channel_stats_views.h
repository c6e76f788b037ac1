#pragma once

// The statistics page's view types: its state with the custom range picker, the Ads ID card and the
// Ads ID dialog's list, whose outcomes become toasts.

#include "features/channel_stats/ads/ads_id_card.h"
#include "features/channel_stats/ads/ads_id_list.h"
#include "features/channel_stats/stats/bot_stats_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace kv {

class BotStats : public kv::BotStatsController
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BotStats)
public:
    explicit BotStats(QObject *parent = nullptr) : BotStatsController(parent) {}

    // "Khoảng thống kê": the range picker over `context`, from 1 January 2020 to today, starting on the
    // period shown, with the presets "7 ngày", "30 ngày" and "Tháng này". A chosen range becomes the
    // custom period; a dismissal changes nothing.
    Q_INVOKABLE void pickCustomRange(QQuickItem *context);

private:
    QCoro::Task<> pick(QPointer<QQuickItem> context);
};

class AdsIdCardState : public kv::AdsIdCard
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdsIdCardState)
public:
    explicit AdsIdCardState(QObject *parent = nullptr);
};

class AdsIdDialogState : public kv::AdsIdList
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdsIdDialogState)
public:
    explicit AdsIdDialogState(QObject *parent = nullptr);
};

struct BotStatsControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::BotStatsController)
    QML_NAMED_ELEMENT(BotStatsController)
    QML_UNCREATABLE("Use BotStats")
};

struct StatsRangeForeign
{
    Q_GADGET
    QML_FOREIGN(kv::StatsRangeKind)
    QML_NAMED_ELEMENT(StatsRange)
    QML_UNCREATABLE("Only its enum is used")
};

} // namespace kv
