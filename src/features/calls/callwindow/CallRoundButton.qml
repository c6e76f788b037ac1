import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls

// One round control of the call window, 44 × 44: red when `danger`, else white when `active`, else dark
// and translucent with a thin light outline; the icon dark on white, white otherwise; `slash` strokes
// the icon through, `glow` adds a red halo to a danger button. Without `interactive` it is inert.
// Click, Enter or Space runs it; its tooltip is its accessible name.
Item {
    id: button

    property string icon
    property bool active: false
    property bool danger: false
    property bool slash: false
    property bool glow: false
    property bool interactive: true
    property string tip
    readonly property color fillColor: danger ? CallColors.decline
                                              : active ? CallColors.ink
                                                       : Qt.rgba(CallColors.background.r, CallColors.background.g,
                                                                 CallColors.background.b, 0.72)
    readonly property color iconColor: active && !danger ? CallColors.background : CallColors.ink

    signal tapped()

    // Gives the keyboard focus back to this button (after a picker it opened closes).
    function takeFocus() {
        focusArea.forceActiveFocus()
    }

    width: 44
    height: 44

    Rectangle {
        // the red halo of a hang-up button
        objectName: "roundButtonGlow"
        visible: button.glow && button.danger
        x: -1
        y: 2
        width: button.width + 2
        height: button.height + 2
        radius: width / 2
        color: Qt.rgba(CallColors.decline.r, CallColors.decline.g, CallColors.decline.b, 0.35)
    }
    Rectangle {
        // the shadow under every button
        y: 2
        width: button.width
        height: button.height
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    Rectangle {
        objectName: "roundButtonDisc"
        anchors.fill: parent
        radius: width / 2
        color: button.fillColor
        border.width: button.active || button.danger ? 0 : 1
        border.color: Qt.rgba(1, 1, 1, 0.3)
    }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 20
        color: button.iconColor
    }
    CallWindowSlash {
        objectName: "roundButtonSlash"
        anchors.centerIn: parent
        visible: button.slash
        iconColor: button.iconColor
        backgroundColor: button.fillColor
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.interactive
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
    FocusableArea {
        id: focusArea
        anchors.fill: parent
        radius: width / 2
        name: button.tip
        enabled: button.interactive
        onActivated: button.tapped()
    }
    AppToolTip {
        visible: pointer.containsMouse && button.tip !== ""
        text: button.tip
    }
}
