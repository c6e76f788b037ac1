import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One event of the day list: a bar in the event's colour, the time ("Cả ngày" or "09:00 – 10:30"),
// the title on at most two lines, the place and the number of people, and a chevron.
Item {
    id: tile

    property var entry: ({})
    signal tapped()

    objectName: "eventTile"
    implicitHeight: Math.max(56, content.implicitHeight + 20)

    Rectangle {
        anchors.fill: parent
        color: mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
    }
    Rectangle {
        x: 12
        y: 10
        width: 4
        height: parent.height - 20
        radius: 2
        color: tile.entry.color
    }
    Column {
        id: content
        x: 26
        y: 10
        width: parent.width - 26 - 32
        spacing: 2
        Row {
            spacing: 4
            AppText {
                objectName: "tileTime"
                text: tile.entry.timeText
                textFormat: Text.PlainText
                color: tile.entry.color
                font.weight: Font.DemiBold
                role: AppTheme.labelMedium
            }
            Text {
                visible: !!tile.entry.repeating
                text: Kit.icon("refresh")
                textFormat: Text.PlainText
                font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                color: tile.entry.color
            }
        }
        AppText {
            objectName: "tileTitle"
            width: parent.width
            text: tile.entry.title
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppText {
            objectName: "tileMeta"
            visible: text !== ""
            width: parent.width
            text: tile.entry.meta
            textFormat: Text.PlainText
            color: AppTheme.textSecondary
            role: AppTheme.bodySmall
            elide: Text.ElideRight
        }
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: CalendarKit.icon("chevron-right")
        textFormat: Text.PlainText
        font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
        font.pixelSize: 18 // fixed: icon
        color: AppTheme.textSecondary
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
    FocusableArea {
        anchors.fill: parent
        radius: 6
        name: tile.entry.title || ""
        onActivated: tile.tapped()
    }
}
