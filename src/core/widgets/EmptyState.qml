import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// Nothing to show yet: a pulsing emblem, a title, an optional subtitle and an optional action (a
// filled button). `framed` puts it on a card with a dashed outline, at least 360 px high.
Item {
    id: root

    property string icon: "inbox"
    property string title
    property string subtitle
    property Component action: null
    property bool framed: false

    implicitWidth: framed ? card.implicitWidth + 40 : content.implicitWidth
    implicitHeight: framed ? Math.max(360, content.implicitHeight) + 40 : content.implicitHeight

    Rectangle {
        id: card
        visible: root.framed
        anchors.fill: parent
        anchors.margins: 20
        implicitWidth: content.implicitWidth
        radius: 16
        color: AppTheme.surface

        DashedOutline {
            anchors.fill: parent
            color: AppTheme.alpha(AppTheme.outlineVariant, 0.9)
            lineWidth: 1.6
            dash: 6
            gap: 5
        }
    }

    Column {
        id: content
        anchors.centerIn: parent
        padding: 40
        width: Math.min(implicitWidth, root.width)

        Item {
            id: emblem
            width: 104; height: 104
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle {
                anchors.centerIn: parent
                width: 96; height: 96; radius: 48
                color: AppTheme.alpha(AppTheme.brand, 0.07)
            }
            Rectangle {
                id: pulse
                anchors.centerIn: parent
                width: 64; height: 64; radius: 32
                color: AppTheme.alpha(AppTheme.brand, 0.14)
                AppIcon { anchors.centerIn: parent; name: root.icon; size: 32; color: AppTheme.brand }
                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    running: root.visible
                    NumberAnimation { from: 0.92; to: 1.06; duration: 1800; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.06; to: 0.92; duration: 1800; easing.type: Easing.InOutQuad }
                }
            }
            Rectangle {   // yellow dot, top right
                width: 14 + 5; height: width; radius: width / 2
                x: parent.width - 6 - width + 2.5; y: 2 - 2.5
                color: AppTheme.surface
                Rectangle { anchors.centerIn: parent; width: 14; height: 14; radius: 7; color: AppTokens.emblemSun }
            }
            Rectangle {   // green dot, bottom left
                width: 11 + 5; height: width; radius: width / 2
                x: 2 - 2.5; y: parent.height - 8 - width + 2.5
                color: AppTheme.surface
                Rectangle { anchors.centerIn: parent; width: 11; height: 11; radius: 5.5; color: AppTokens.emblemLeaf }
            }
        }

        Item { width: 1; height: 22 }
        AppText {
            objectName: "emptyTitle"
            width: Math.min(implicitWidth, Math.max(0, root.width - 80))
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            role: AppTheme.titleMedium
            font.pixelSize: AppTheme.scaled(18)
            font.weight: Font.Bold
            text: root.title
        }
        Item { width: 1; height: 8; visible: root.subtitle !== "" }
        AppText {
            objectName: "emptySubtitle"
            visible: root.subtitle !== ""
            width: Math.min(implicitWidth, Math.max(0, root.width - 80))
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            role: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            text: root.subtitle
        }
        Item { width: 1; height: 24; visible: root.action !== null }
        Loader {
            objectName: "emptyAction"
            visible: root.action !== null
            active: visible
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: root.action
        }
    }
}
