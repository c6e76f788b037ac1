import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.ChannelStats

// "/bot-stats/<id>" ("Thống kê tin nhắn"): a notification channel's messages per day of a week, a month
// or a chosen range, with the period toolbar, the four figures, the chart and the Ads ID card. Wider
// than 900: two columns (3 : 2, at most 1100 wide); otherwise one column at most 600 wide.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property BotStats stats: botStats

    objectName: "botStatsPage"
    color: AppTheme.dark ? AppTheme.surface : StatsColors.lightPage

    BotStats {
        id: botStats
        groupId: page.routeArgs && page.routeArgs.groupId ? String(page.routeArgs.groupId) : ""
    }

    Rectangle {
        id: appBar
        width: parent.width
        height: 56
        color: AppTheme.bar
        AbstractButton {
            id: back
            objectName: "botStatsBack"
            x: 8
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Quay lại"
            onClicked: {
                if (page.router && page.router.canPop)
                    page.router.pop()
            }
            contentItem: AppIcon { name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
            background: Rectangle {
                radius: 20
                color: back.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                border.width: back.visualFocus ? 2 : 0
                border.color: AppTheme.brand
            }
        }
        AppText {
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: "Thống kê tin nhắn"
        }
    }

    LoadingView {
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: botStats.loading
    }

    Flickable {
        id: scroller
        objectName: "botStatsBody"
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !botStats.loading
        clip: true
        contentWidth: width
        contentHeight: content.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        Item {
            id: content

            readonly property bool wide: scroller.width > 900
            readonly property real gap: 16
            readonly property real leftWidth: wide ? (width - gap) * 3 / 5 : width
            readonly property real rightX: wide ? leftWidth + gap : 0
            readonly property real rightWidth: wide ? width - rightX : width

            width: Math.min(wide ? 1100 : 600, scroller.width - 32)
            x: Math.round((scroller.width - width) / 2)
            y: 16
            height: wide ? Math.max(chart.y + chart.height, ads.y + ads.height)
                         : ads.y + ads.height

            StatsToolbarCard {
                id: toolbar
                width: content.leftWidth
                stats: botStats
            }
            StatsGrid {
                id: grid
                x: content.rightX
                y: content.wide ? 0 : toolbar.height + content.gap
                width: content.rightWidth
                stats: botStats
            }
            StatsChartCard {
                id: chart
                y: content.wide ? toolbar.height + content.gap : grid.y + grid.height + content.gap
                width: content.leftWidth
                stats: botStats
            }
            AdsIdCard {
                id: ads
                objectName: "adsIdCard"
                x: content.rightX
                y: content.wide ? grid.height + content.gap : chart.y + chart.height + content.gap
                width: content.rightWidth
                stats: botStats
            }
        }
    }
}
