pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One message of the assistant chat: the user's at the right in the accent green, the agent's at the
// left on the card colour with its Markdown rendered (links open outside through `linkActivated`).
// Pictures of a reply come first; the agent's HTML went through our Markdown filter and loads nothing.
Item {
    id: bubble

    property bool fromUser: false
    property string text
    property string html
    property var imageUrls: []
    property real maxWidth: 560

    signal linkActivated(string link)

    readonly property real bubbleWidth: Math.min(maxWidth, bubble.width - 24)
    readonly property color ink: fromUser ? AppTheme.onBrand : AppTheme.textPrimary

    implicitHeight: card.height + 6

    Rectangle {
        id: card
        objectName: bubble.fromUser ? "agentUserBubble" : "agentReplyBubble"
        x: bubble.fromUser ? bubble.width - width - 12 : 12
        width: Math.max(content.wanted, 48) + 24
        height: content.height + 20
        radius: 16
        color: bubble.fromUser ? AppTheme.brand : AppTheme.surface
        border.width: bubble.fromUser || AppTheme.dark ? 0 : 1
        border.color: AppTheme.border
        // The sender's lower corner is the sharp one.
        Rectangle {
            width: 16
            height: 16
            radius: 4
            color: card.color
            border.width: card.border.width
            border.color: card.border.color
            x: bubble.fromUser ? card.width - width : 0
            y: card.height - height
            z: -1
        }

        Column {
            id: content
            x: 12
            y: 10
            spacing: 8
            readonly property real textWidth: bubble.bubbleWidth - 24
            readonly property real wanted: {
                let w = 0
                if (bubble.imageUrls.length > 0)
                    w = 160
                if (bubble.text !== "")
                    w = Math.max(w, bubble.fromUser ? Math.min(plain.implicitWidth, textWidth)
                                                    : Math.min(rich.implicitWidth, textWidth))
                return w
            }
            width: wanted

            Repeater {
                model: bubble.imageUrls
                delegate: Rectangle {
                    id: picture
                    required property string modelData
                    width: Math.min(content.textWidth, 280)
                    height: image.status === Image.Ready ? Math.min(width * image.implicitHeight / Math.max(1, image.implicitWidth), 320) : 120
                    radius: 10
                    color: AppTheme.surfaceContainerHigh
                    clip: true
                    Image {
                        id: image
                        anchors.fill: parent
                        source: picture.modelData
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Rectangle {
                        id: loadingRing
                        anchors.centerIn: parent
                        visible: image.status === Image.Loading
                        width: 14
                        height: 14
                        radius: 7
                        color: "transparent"
                        border.width: 2
                        border.color: bubble.ink
                        opacity: 0.6
                        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: loadingRing.visible }
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: image.status === Image.Error
                        name: "image-broken"
                        size: 32
                        color: bubble.ink
                        opacity: 0.6
                    }
                }
            }

            TextEdit {
                id: plain
                objectName: "agentBubbleText"
                visible: bubble.fromUser && bubble.text !== ""
                width: visible ? content.textWidth : 0
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: bubble.fromUser ? bubble.text : ""
                color: bubble.ink
                selectionColor: AppTheme.alpha(AppTheme.onBrand, 0.35)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(15)
            }

            TextEdit {
                id: rich
                objectName: "agentBubbleMarkdown"
                visible: !bubble.fromUser && bubble.text !== ""
                width: visible ? content.textWidth : 0
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                // The reply's Markdown made HTML by our filter: raw HTML escaped, no pictures.
                textFormat: TextEdit.RichText
                text: bubble.fromUser ? "" : bubble.html
                color: bubble.ink
                selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(15)
                onLinkActivated: link => bubble.linkActivated(link)
                HoverHandler { cursorShape: rich.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor }
            }
        }
    }
}
