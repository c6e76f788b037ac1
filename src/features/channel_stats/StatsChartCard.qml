import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.ChannelStats

// "Lượng tin nhắn theo ngày": the bar chart of the period with its tooltip and legend, or "Không có dữ
// liệu" for a period without days.
StatsCard {
    id: card

    required property BotStats stats

    Column {
        width: parent.width
        spacing: 12

        Row {
            spacing: 8
            Rectangle { width: 4; height: 18; radius: 2; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Lượng tin nhắn theo ngày"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(15)
                font.bold: true
                color: AppTheme.textPrimary
            }
        }

        Item {
            width: parent.width
            height: 240

            StatsBarChart {
                id: chart
                objectName: "statsChart"
                anchors.fill: parent
                visible: card.stats.dayCount > 0
                stats: card.stats
                accent: AppTheme.brand
                textColor: AppTheme.textSecondary
                gridColor: AppTheme.divider
                fontFamily: AppTheme.fontFamily
                Accessible.role: Accessible.Chart
                Accessible.name: "Lượng tin nhắn theo ngày"
            }

            Rectangle {
                id: tip
                visible: chart.visible && chart.hoveredIndex >= 0
                width: tipColumn.implicitWidth + 16
                height: tipColumn.implicitHeight + 10
                radius: AppTheme.tooltipRadius
                color: AppTheme.tooltipBackground
                x: Math.max(0, Math.min(parent.width - width, chart.tooltipAnchor.x - width / 2))
                y: Math.max(0, chart.tooltipAnchor.y - height - 6)
                Column {
                    id: tipColumn
                    anchors.centerIn: parent
                    Text {
                        text: chart.tooltipDay
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySmall.size
                        color: AppTheme.onBrand
                    }
                    Text {
                        text: chart.tooltipCount
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(12)
                        font.bold: true
                        color: chart.tooltipToday ? AppTheme.brand : AppTheme.onBrand
                    }
                }
            }

            Column {
                anchors.centerIn: parent
                visible: !chart.visible
                spacing: 6
                AppIcon { name: "poll"; size: 36; color: AppTheme.textFaint; anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    text: "Không có dữ liệu"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    color: AppTheme.textSecondary
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }

        Row {
            anchors.right: parent.right
            spacing: 16
            Row {
                spacing: 6
                Rectangle { width: 10; height: 10; radius: 2; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: "Hôm nay"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.bodySmall.size; color: AppTheme.textSecondary }
            }
            Row {
                spacing: 6
                Rectangle { width: 10; height: 10; radius: 2; color: AppTheme.alpha(AppTheme.brand, 0.35); anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: "Ngày khác"; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.bodySmall.size; color: AppTheme.textSecondary }
            }
        }
    }
}
