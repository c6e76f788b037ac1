import QtQuick
import Kestrovane.Theme
import Kestrovane.ChannelStats

// The four figures: one row of equal cards when wider than 650, else two columns.
Grid {
    id: grid

    required property BotStats stats
    readonly property int cols: width > 650 ? 4 : 2

    columns: cols
    spacing: 12

    readonly property real cellWidth: (width - (cols - 1) * spacing) / cols

    StatCard {
        objectName: "statTotal"
        width: grid.cellWidth
        label: "Tổng tin nhắn"
        value: String(grid.stats.total)
        icon: "chat"
        iconColor: AppTheme.brand
    }
    StatCard {
        objectName: "statAverage"
        width: grid.cellWidth
        label: "Trung bình/ngày"
        value: String(grid.stats.average)
        icon: "poll"
        iconColor: StatsColors.green
    }
    StatCard {
        objectName: "statToday"
        width: grid.cellWidth
        label: "Hôm nay"
        value: String(grid.stats.todayCount)
        icon: "calendar"
        iconColor: StatsColors.amber
        valueColor: grid.stats.todayCount > 0 ? AppTheme.brand : AppTheme.textPrimary
    }
    StatCard {
        objectName: "statPeak"
        width: grid.cellWidth
        label: "Ngày cao nhất"
        value: grid.stats.peakText
        icon: "arrow-up"
        iconColor: StatsColors.red
    }
}
