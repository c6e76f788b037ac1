import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// The search entry: a pill with a magnifying glass and the hint, and optionally the caller's button 4
// to its right. A tap pushes `location` ("/search") through `router` (the window's router) and says
// `opened()`.
RowLayout {
    id: pill

    property string hint: "Tìm kiếm"
    property Component trailing: null
    property var router: null
    property string location: "/search"

    signal opened()

    objectName: "searchPill"
    spacing: 4

    Rectangle {
        objectName: "searchPillBox"
        Layout.fillWidth: true
        implicitHeight: 40
        radius: height / 2
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surfaceContainerLow
        border.width: AppTheme.dark ? 0 : 1
        border.color: AppTokens.hairline
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            spacing: 8
            AppIcon {
                name: "search"; size: 20
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.onSurfaceVariant
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.hint
                color: AppTheme.onSurfaceVariant
                font.pixelSize: AppTheme.scaled(14)
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (pill.router && typeof pill.router.push === "function")
                    pill.router.push(pill.location)
                pill.opened()
            }
        }
    }
    Loader {
        objectName: "searchPillTrailing"
        active: pill.trailing !== null
        visible: active
        sourceComponent: pill.trailing
    }
}
