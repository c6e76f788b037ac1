import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// "Hôm nay", "Hôm qua", the date, or "HH:mm" after a long gap: a centred pill between rows.
Item {
    id: divider
    readonly property MessageRow row: parent ? parent.parent as MessageRow : null

    objectName: "dayDivider"
    width: row ? row.width : 0
    height: pill.height + 24

    Rectangle {
        id: pill
        anchors.centerIn: parent
        width: label.implicitWidth + 24
        height: label.implicitHeight + 12
        radius: 14
        color: ChatColors.pill
        Text {
            id: label
            anchors.centerIn: parent
            text: divider.row ? divider.row.dividerText : ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.labelMedium.size
            font.weight: Font.DemiBold
            color: ChatColors.onPill
        }
    }
}
