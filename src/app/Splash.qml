pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme

// Shown while the authentication state loads: the brand tile, the product name and a small spinner,
// entering with a short fade and scale.
Rectangle {
    id: splash
    objectName: "splash"
    color: AppTheme.pageBackground

    property real t
    NumberAnimation on t { from: 0; to: 1; duration: 520; easing.type: Easing.OutCubic }

    Column {
        anchors.centerIn: parent
        opacity: Math.max(0, Math.min(1, splash.t))
        scale: 0.94 + 0.06 * splash.t

        Item {
            width: 84; height: 84
            anchors.horizontalCenter: parent.horizontalCenter
            // The green glow below the tile (offset 0, 8; blur 24; 35 %), drawn as soft rings.
            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    readonly property real spread: (index + 1) * 4
                    x: -spread / 2; y: 8 - spread / 2
                    width: 84 + spread; height: 84 + spread
                    radius: 24 + spread / 2
                    color: AppTheme.alpha(AppTheme.brand, 0.35 / 6 * (1 - index / 7))
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: AppTheme.brand
                FrameIcon {
                    objectName: "splashIcon"
                    anchors.centerIn: parent
                    name: "forum"
                    size: 42
                    color: "white"
                }
            }
        }
        Item { width: 1; height: 18 }
        AppText {
            objectName: "splashTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            role: AppTheme.titleLarge
            font.pixelSize: AppTheme.titleLarge.size
            font.weight: 800
            font.letterSpacing: -0.4
            color: AppTheme.textPrimary
            text: "Kestrovane"
        }
        Item { width: 1; height: 26 }
        SplashSpinner {
            objectName: "splashSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
