pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The popup beside another member's avatar, shaped as a speech bubble whose pointer aims at the tap:
// "Nhắn tin" (outside DMs), "Gọi thoại", "Chat video". `chosen(id)` after it closed.
Popup {
    id: popup

    required property UserActions users
    property var entries: []
    property bool above: true
    property real arrowX: 16
    property point tap: Qt.point(0, 0)
    property string picked: ""

    signal chosen(string id)

    function show(scenePos) {
        entries = users.entries()
        const p = users.placement(scenePos.x, scenePos.y, parent ? parent.width : 0, 0)
        above = p.above
        arrowX = p.arrowX
        tap = scenePos
        x = p.left
        picked = ""
        open()
    }

    objectName: "userActionsPopup"
    parent: T.Overlay.overlay
    width: 240
    height: column.implicitHeight
    y: above ? tap.y - 6 - height : tap.y + 6
    padding: 0
    modal: true
    // Focused when open, so that Escape closes it.
    focus: true
    dim: false
    T.Overlay.modal: Item {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (picked !== "") chosen(picked)
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 140; easing.type: Easing.OutCubic }
    }

    background: SpeechBubble {
        arrowX: popup.arrowX
        pointsDown: popup.above
        fillColor: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
        strokeColor: AppTheme.border
    }

    Column {
        id: column
        topPadding: popup.above ? 6 : 16
        bottomPadding: popup.above ? 16 : 6
        Repeater {
            model: popup.entries
            delegate: AbstractButton {
                id: entry
                required property var modelData
                objectName: "userAction_" + modelData.id
                width: popup.width
                height: 47
                Accessible.name: modelData.label
                onClicked: {
                    popup.picked = modelData.id
                    popup.close()
                }
                background: Rectangle {
                    color: entry.hovered || entry.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 18
                    spacing: 16
                    AppIcon { name: entry.modelData.icon; size: 22; color: AppTheme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: entry.modelData.label
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(15)
                        font.weight: Font.Medium
                        color: AppTheme.textPrimary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
