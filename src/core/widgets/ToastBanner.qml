import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The banner of the toast on screen. All timing lives in ToastController; this view plays the
// 220 ms entry and exit motion and forwards taps, the action and flings.
Item {
    id: banner

    property bool wide: false
    property real availableWidth: 400

    readonly property int toastType: ToastController.type
    readonly property color accent: toastType === ToastController.Error ? AppTheme.danger
                                  : toastType === ToastController.Info ? AppTokens.info : AppTheme.brand
    readonly property color tint: toastType === ToastController.Error ? AppTokens.dangerTint
                                : toastType === ToastController.Info ? AppTokens.infoTint : AppTokens.brandTint
    readonly property string iconName: toastType === ToastController.Error ? "error"
                                     : toastType === ToastController.Info ? "info" : "success"
    readonly property real padH: wide ? 24 : 16
    readonly property real padV: wide ? 14 : 12
    readonly property real gap: wide ? 16 : 12
    readonly property real iconSize: wide ? 28 : 20
    readonly property real fontSize: AppTheme.scaled(wide ? 16.5 : 14)
    readonly property real maxWidth: Math.min(wide ? 560 : 420, availableWidth)
    readonly property bool hasAction: ToastController.actionLabel !== ""

    // 0 = hidden above its place, 1 = in place.
    property real progress

    objectName: "toastBanner"
    width: card.width
    height: card.height
    opacity: 1 - Math.pow(1 - progress, 2)              // ease-out fade
    transform: Translate { y: -0.35 * banner.height * Math.pow(1 - banner.progress, 3) } // ease-out cubic

    NumberAnimation on progress {
        id: enter
        from: 0; to: 1; duration: 220; running: true
    }
    NumberAnimation {
        id: exit
        target: banner; property: "progress"; to: 0; duration: 220
    }
    Connections {
        target: ToastController
        function onToastChanged() {
            if (ToastController.closing && !exit.running) {
                enter.stop()
                exit.start()
            }
        }
    }

    // The message on one line, never shown: its width is what the message needs unwrapped.
    Text {
        id: naturalWidth
        visible: false
        text: ToastController.message
        textFormat: Text.PlainText
        font: messageText.font
    }

    // Two soft shadows under the card.
    Rectangle {
        x: card.x; y: card.y + 4; width: card.width; height: card.height
        radius: card.radius; color: AppTokens.cardShadowNear
    }
    Rectangle {
        x: card.x; y: card.y + 2; width: card.width; height: card.height
        radius: card.radius; color: AppTokens.cardShadowFar
    }

    Rectangle {
        id: card
        width: Math.min(row.implicitWidth + 2 * banner.padH, banner.maxWidth)
        height: row.implicitHeight + 2 * banner.padV
        radius: banner.wide ? 16 : 12
        color: AppTheme.dark ? AppTheme.dialogSurface : banner.tint
        border.width: AppTheme.dark ? 1 : 0
        border.color: AppTheme.alpha(banner.accent, 0.55)

        MouseArea {
            id: gesture
            property real pressY: 0
            property double pressTime: 0
            property bool dragged: false
            anchors.fill: parent
            onPressed: (mouse) => { pressY = mouse.y; pressTime = Date.now(); dragged = false }
            onPositionChanged: (mouse) => { if (Math.abs(mouse.y - pressY) > 6) dragged = true }
            onReleased: (mouse) => {
                if (!dragged) {
                    ToastController.close()
                    return
                }
                const dt = Math.max(1, Date.now() - pressTime) / 1000
                ToastController.fling((mouse.y - pressY) / dt)
            }
        }

        Row {
            id: row
            x: banner.padH
            y: banner.padV
            spacing: banner.gap

            AppIcon {
                objectName: "toastIcon"
                name: banner.iconName
                size: banner.iconSize
                color: banner.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: messageText
                objectName: "toastMessage"
                readonly property real room: banner.maxWidth - 2 * banner.padH - banner.iconSize - banner.gap
                                             - (banner.hasAction ? banner.gap + action.width : 0)
                // The unwrapped width comes from a measure of its own: a wrapping text's implicit width
                // follows the width it is given, so reading its own would loop.
                width: Math.min(naturalWidth.implicitWidth, Math.max(40, room))
                anchors.verticalCenter: parent.verticalCenter
                text: ToastController.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTokens.toastText
                font.family: AppTheme.fontFamily
                font.pixelSize: banner.fontSize
                font.weight: Font.Medium
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(banner.fontSize * 1.3)
            }
            Rectangle {
                id: action
                objectName: "toastAction"
                visible: banner.hasAction
                width: visible ? actionText.implicitWidth + 2 * (banner.wide ? 12 : 10) : 0
                height: actionText.implicitHeight + 8
                radius: height / 2
                color: actionArea.containsMouse ? AppTheme.alpha(banner.accent, 0.12) : "transparent"
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: actionText
                    anchors.centerIn: parent
                    text: ToastController.actionLabel
                    textFormat: Text.PlainText
                    color: banner.accent
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(banner.wide ? 16 : 13.5)
                    font.weight: Font.Bold
                }
                MouseArea {
                    id: actionArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: ToastController.triggerAction()
                }
            }
        }
    }
}
