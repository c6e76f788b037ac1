pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A voice clip in a bubble: the round play/pause button, the 30-bar waveform that fills while it plays
// and seeks where it is tapped, and the time (the position while playing or paused, else the length).
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader
    readonly property var message: host && host.row ? host.row.message : null
    readonly property bool mine: host !== null && host.row !== null && host.row.isMine
    readonly property color onColor: mine ? (AppTheme.dark ? ChatColors.onPill : AppTheme.alpha(ChatColors.mediaInk, 0.87))
                                          : AppTheme.textPrimary
    readonly property color accent: mine && AppTheme.dark ? ChatColors.onPill : AppTheme.brand
    readonly property VoiceClipState clip: clipState

    objectName: "voiceClipBody"
    implicitWidth: 10 + 44 + 10 + 160 + 10
    implicitHeight: 10 + Math.max(44, 36 + 2 + time.height) + 8
    width: implicitWidth
    height: implicitHeight

    VoiceClipState {
        id: clipState
        message: body.message
        onPlayFailed: ToastController.showAppError("Không phát được tin nhắn thoại")
    }

    Rectangle {
        id: button
        objectName: "voicePlayButton"
        x: 10
        y: 10
        width: 44
        height: 44
        radius: 22
        color: AppTheme.alpha(body.accent, body.mine && !AppTheme.dark ? 0.12 : 0.18)
        border.width: 1.5
        border.color: AppTheme.alpha(body.accent, 0.5)
        Behavior on color { ColorAnimation { duration: 150 } }

        LoadingView {
            anchors.centerIn: parent
            visible: clipState.loading
            scale: 0.5
        }
        AppIcon {
            anchors.centerIn: parent
            visible: !clipState.loading
            name: clipState.playing ? "pause" : "play"
            size: 26
            color: body.accent
        }
        TapHandler { onTapped: clipState.toggle() }
        FocusableArea {
            anchors.fill: parent
            name: clipState.playing ? "Tạm dừng tin nhắn thoại" : "Phát tin nhắn thoại"
            radius: 22
            onActivated: clipState.toggle()
        }
    }

    Item {
        id: wave
        objectName: "voiceWave"
        x: 64
        y: 10
        width: 160
        height: 36

        Repeater {
            model: clipState.waveHeights
            delegate: Rectangle {
                required property int index
                required property int modelData
                readonly property bool played: index < clipState.playedBars
                objectName: "voiceBar" + index
                x: index * (160 / 30) + 1.2
                y: (36 - height) / 2
                width: 160 / 30 - 2.4
                height: modelData
                radius: 3
                color: played ? AppTheme.alpha(body.accent, 0.9) : AppTheme.alpha(body.onColor, 0.22)
                Behavior on color { ColorAnimation { duration: 80 } }
            }
        }
        // A tap anywhere in the box (gaps included) seeks; the rule measures from the view's left edge.
        TapHandler { onTapped: (point) => clipState.seekAt(wave.x + point.position.x) }
    }

    Text {
        id: time
        objectName: "voiceTime"
        x: 64
        y: wave.y + wave.height + 2
        text: clipState.timeText
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(11)
        font.weight: Font.Medium
        color: AppTheme.alpha(body.onColor, 0.65)
    }
}
