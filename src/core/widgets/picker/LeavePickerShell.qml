import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// The frame of every picker sheet of the calendar, duty and leave features: a green header band (icon,
// title, subtitle, and on wide windows a close button) over the body the caller gives, no taller than
// its content. Opened as a sheet's content (Sheets.showAdaptiveSheet), it receives the sheet through
// `sheet` and its close button closes it without a result. Items in `footerItems` stay pinned under the
// body; when header, body and footer are taller than `maxHeight` (the sheet sets it) the body scrolls
// between them, so a long list never pushes the footer's buttons out of reach.
Item {
    id: shell

    property var sheet: null
    property string icon
    property string title
    property string subtitle
    default property alias body: bodyColumn.data
    property alias footerItems: footerColumn.data
    property real maxHeight: Infinity
    // On wide windows the body takes all the height the sheet allows, so a centred dialog whose list
    // is filtered while typing keeps its size and place.
    property bool steadyHeight: false
    readonly property bool wide: Kit.isWideLayout(Window.width > 0 ? Window.width : width)

    signal closeRequested()

    function close() {
        if (shell.sheet)
            shell.sheet.close()
        shell.closeRequested()
    }

    implicitWidth: 380
    implicitHeight: header.height + bodyFlick.height + footerColumn.implicitHeight

    Rectangle {
        id: header
        objectName: "pickerHeader"
        width: parent.width
        height: 76
        color: AppTheme.brand

        Rectangle {
            id: iconDisc
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            height: 42
            radius: 21
            color: Qt.rgba(1, 1, 1, 0.2)
            AppIcon {
                anchors.centerIn: parent
                name: shell.icon
                size: 22
                color: "white"
            }
        }
        Column {
            anchors.left: iconDisc.right
            anchors.leftMargin: 12
            anchors.right: closeButton.visible ? closeButton.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "pickerTitle"
                width: parent.width
                text: shell.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.titleLarge.size
                font.weight: Font.Bold
            }
            Text {
                objectName: "pickerSubtitle"
                width: parent.width
                visible: text !== ""
                text: shell.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.85)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
            }
        }
        Rectangle {
            id: closeButton
            objectName: "pickerClose"
            visible: shell.wide
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 18
            color: closeMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                name: "close"
                size: 20
                color: "white"
            }
            MouseArea {
                id: closeMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: shell.close()
            }
            FocusableArea {
                anchors.fill: parent
                radius: 18
                name: "Đóng"
                onActivated: shell.close()
            }
            AppToolTip {
                visible: closeMouse.containsMouse
                text: "Đóng"
            }
        }
    }

    Flickable {
        id: bodyFlick
        objectName: "pickerBody"
        anchors.top: header.bottom
        width: parent.width
        readonly property real room: shell.maxHeight - header.height - footerColumn.implicitHeight
        height: Math.max(0, shell.steadyHeight && shell.wide && isFinite(room) ? room : Math.min(bodyColumn.implicitHeight, room))
        contentWidth: width
        contentHeight: bodyColumn.implicitHeight
        clip: contentHeight > height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: bodyColumn
            width: bodyFlick.width
        }
        // Whatever takes the keyboard focus in the body scrolls into view.
        FocusInView { flickable: bodyFlick }
    }

    Column {
        id: footerColumn
        anchors.top: bodyFlick.bottom
        width: parent.width
    }
}
