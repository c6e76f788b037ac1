pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The avatars of the members who read up to this message, overlapping from the right (the first reader
// on top), then "+n" for the rest.
Item {
    id: strip

    property var readers: []
    property int moreCount: 0
    property string moreNames: ""
    property real avatarRadius: 7
    readonly property int shown: readers.length

    signal tapped()

    objectName: "seenAvatars"
    // Insets: 2 above, 14 right, 3 below.
    width: shown === 0 ? 0 : avatars.width + (moreCount > 0 ? disc.width + 3 : 0) + 14
    height: shown === 0 ? 0 : 2 * avatarRadius + 2.4 + 5

    Item {
        id: avatars
        y: 2
        x: 0
        width: strip.shown === 0 ? 0 : (strip.shown - 1) * (strip.avatarRadius + 2) + 2 * strip.avatarRadius + 2.4
        height: 2 * strip.avatarRadius + 2.4

        Repeater {
            model: strip.readers
            delegate: Rectangle {
                id: ring
                required property var modelData
                required property int index
                width: 2 * strip.avatarRadius + 2.4
                height: width
                radius: width / 2
                x: avatars.width - width - index * (strip.avatarRadius + 2)
                z: strip.shown - index
                color: AppTheme.surface
                UserAvatar {
                    anchors.centerIn: parent
                    radius: strip.avatarRadius
                    imageUrl: ring.modelData.avatarUrl
                    displayName: ring.modelData.displayName
                    tapAction: () => strip.tapped()
                }
                HoverHandler { id: hover }
                AppToolTip {
                    visible: hover.hovered
                    text: ring.modelData.displayName
                    delay: 300
                }
            }
        }
    }

    Rectangle {
        id: disc
        objectName: "moreReaders"
        visible: strip.moreCount > 0
        anchors.left: avatars.right
        anchors.leftMargin: 3
        y: 2
        height: avatars.height
        width: Math.max(height, more.implicitWidth + 6)
        radius: height / 2
        color: AppTheme.surfaceContainerHigh
        border.width: 1.2
        border.color: AppTheme.surface
        Text {
            id: more
            anchors.centerIn: parent
            text: "+" + strip.moreCount
            textFormat: Text.PlainText
            font.pixelSize: 1.07 * strip.avatarRadius // fixed: avatar initials, sized with the avatar
            font.bold: true
            color: AppTheme.textPrimary
        }
        HoverHandler { id: moreHover }
        AppToolTip {
            visible: moreHover.hovered
            text: strip.moreNames
            delay: 300
        }
    }

    TapHandler { onTapped: strip.tapped() }
}
