pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// The four figures of the period: one row of four when wider than 650 px, else two columns of cards
// 1.6 times as wide as high.
Item {
    id: cards

    required property DutyReportState report
    readonly property bool oneRow: width > 650
    readonly property real cardWidth: oneRow ? (width - 3 * 10) / 4 : (width - 10) / 2
    readonly property real cardHeight: oneRow ? 96 : cardWidth / 1.6

    function accent(index) {
        return [AppTheme.brand, CalendarKit.accent, AppTokens.warning, AppTheme.danger][index]
    }

    implicitHeight: oneRow ? cardHeight : 2 * cardHeight + 10

    Grid {
        columns: cards.oneRow ? 4 : 2
        spacing: 10
        Repeater {
            model: cards.report.cards
            delegate: Rectangle {
                id: statCard
                required property var modelData
                objectName: "dutyReportCard"
                property string value: modelData.value
                width: cards.cardWidth
                height: cards.cardHeight
                radius: 14
                color: AppTheme.surface
                border.color: AppTheme.divider
                Rectangle {
                    x: 12
                    y: 12
                    width: 32
                    height: 32
                    radius: 8
                    color: AppTheme.alpha(cards.accent(statCard.modelData.accent), 0.14)
                    AppIcon { anchors.centerIn: parent; name: statCard.modelData.icon; size: 18; color: cards.accent(statCard.modelData.accent) }
                }
                Column {
                    x: 12
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 10
                    width: parent.width - 24
                    AppText {
                        width: parent.width
                        text: statCard.modelData.title
                        role: AppTheme.labelSmall
                        color: AppTheme.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        objectName: "dutyReportCardValue"
                        width: parent.width
                        text: statCard.modelData.value
                        color: AppTheme.textPrimary
                        font.pixelSize: AppTheme.headlineSmall.size
                        font.weight: Font.Bold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
