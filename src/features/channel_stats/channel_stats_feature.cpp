/*
 * Fills in the descriptor of this feature: its name and one page with its QML address and
 * Vietnamese title.
 */
#include "features/channel_stats/channel_stats_feature.h"

namespace kv {

FeatureDescriptor channelStatsFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("channel_stats");
    d.pages.append({QStringLiteral("BotStatsPage"), QUrl(QStringLiteral("qrc:/Kestrovane/ChannelStats/BotStatsPage.qml")),
                    QStringLiteral("Thống kê tin nhắn")});
    return d;
}

} // namespace kv
