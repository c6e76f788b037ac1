pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme

// "Agent đang xử lý" with three dots pulsing in turn (one 1100 ms animation while shown).
Item {
    id: typing

    property real phase

    objectName: "agentTyping"
    implicitHeight: box.height + 6

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1100
        loops: Animation.Infinite
        running: typing.visible
    }

    Rectangle {
        id: box
        x: 12
        width: row.implicitWidth + 24
        height: row.implicitHeight + 20
        radius: 16
        color: AppTheme.surface
        border.width: AppTheme.dark ? 0 : 1
        border.color: AppTheme.border
        Row {
            id: row
            x: 12
            y: 10
            spacing: 8
            AppText {
                text: "Agent đang xử lý"
                textFormat: Text.PlainText
                color: AppTheme.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    readonly property real p: (typing.phase + index / 3) % 1
                    readonly property real s: p < 0.5 ? 2 * p : 2 * (1 - p)
                    y: Math.round((row.height - height) / 2)
                    width: 6
                    height: 6
                    radius: 3
                    color: AppTheme.brand
                    opacity: 0.25 + 0.75 * s
                }
            }
        }
    }
}
