import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Settings

// "Khác", the last tab of narrow windows: what has no tab of its own there, with the counts waiting for
// the user (leave requests to approve, today's remaining events).
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property MoreCounts counts: countsWatch.value

    objectName: "morePage"
    color: AppTheme.pageBackground

    MoreCountsWatch { id: countsWatch }

    function push(location) { if (router) router.push(location) }

    PageBar {
        id: bar
        width: parent.width
        title: "Khác"
        router: page.router
        back: false
    }

    Column {
        anchors.top: bar.bottom
        anchors.topMargin: 16
        x: 16
        width: parent.width - 32
        SettingsCard {
            SettingsTile {
                objectName: "moreLeaves"
                icon: "calendar-month"
                accent: AppTokens.warning
                title: "Đơn xin phép"
                badge: page.counts ? page.counts.approvalsBadge : ""
                onActivated: page.push("/leaves")
            }
            SettingsTile {
                objectName: "moreCalendar"
                divider: true
                icon: "calendar"
                accent: AppTokens.info
                title: "Lịch"
                badge: page.counts ? page.counts.eventsBadge : ""
                onActivated: page.push("/calendar")
            }
            SettingsTile {
                objectName: "moreAssistant"
                divider: true
                icon: "sparkles"
                accent: AppTheme.brand
                title: "Trợ lý AI"
                onActivated: page.push("/assistant")
            }
            SettingsTile {
                objectName: "moreSettings"
                divider: true
                icon: "cog"
                accent: AppTheme.textSecondary
                title: "Cài đặt"
                onActivated: page.push("/settings/all")
            }
        }
    }
}
