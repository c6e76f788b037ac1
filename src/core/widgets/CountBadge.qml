import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The red count pill: nothing (no size at all) for 0 or less, "cap+" above the cap.
Item {
    id: root

    property int count: 0
    property int cap: 5
    readonly property string label: Kit.countBadgeText(count, cap)

    visible: label !== ""
    implicitWidth: visible ? Math.max(18, text.implicitWidth + 10) : 0
    implicitHeight: visible ? 18 : 0
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: AppTokens.countBadge
        Text {
            id: text
            objectName: "countBadgeText"
            anchors.centerIn: parent
            text: root.label
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 11 // fixed: count pill, sized with its 18 px pill
            font.weight: Font.Bold
            lineHeightMode: Text.FixedHeight
            lineHeight: 11
        }
    }
}
