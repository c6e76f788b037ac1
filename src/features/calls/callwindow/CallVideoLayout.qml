import QtQuick
import Kestrovane.Theme
import Kestrovane.Calls

// The call with video somewhere: the pictures fill the window, the title and status sit at the top and
// the controls at the bottom. Until this window's engine is up, the spinner stands in for the pictures.
Item {
    id: layout
    objectName: "callVideoLayout"

    required property CallWindowViewModel view

    CallSpinner {
        objectName: "videoSpinner"
        anchors.centerIn: parent
        visible: layout.view.engine === null
    }

    Item {
        objectName: "videoStage"
        anchors.fill: parent
        visible: layout.view.engine !== null
        CallTileArea {
            anchors.fill: parent
            view: layout.view
        }
        Column {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 6
            spacing: 2

            Text {
                objectName: "videoTitle"
                width: parent.width
                text: layout.view.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                color: CallColors.ink
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.5)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(15)
                font.bold: true
            }
            Text {
                objectName: "videoStatus"
                width: parent.width
                visible: text !== ""
                text: layout.view.statusText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: Qt.rgba(1, 1, 1, 0.85)
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.5)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
            }
        }
    }
    // The controls stay while the engine is missing: turning the camera off, or hanging up, is always
    // at hand (this machine has no engine at all).
    CallControlsRow {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        view: layout.view
    }
}
