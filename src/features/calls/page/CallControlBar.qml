import QtQuick
import Kestrovane.Calls

// The call page's controls in one row, 16 px apart, scaled down as a whole when the window is too
// narrow. Every button is always enabled; the camera hides while this user shares a screen, the
// camera switch shows while the camera is on and nothing is shared.
Item {
    id: bar

    required property CallPageModel call

    implicitHeight: 52
    implicitWidth: row.implicitWidth

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 16
        scale: Math.min(1, bar.width / Math.max(1, implicitWidth))

        CircleButton {
            objectName: "callMicButton"
            icon: "microphone"
            tip: bar.call.micMuted ? "Bật mic" : "Tắt mic"
            highlighted: bar.call.micMuted
            crossed: bar.call.micMuted
            onActivated: bar.call.toggleMic()
        }
        CircleButton {
            objectName: "callCameraButton"
            visible: !bar.call.screenSharing
            icon: "video"
            tip: bar.call.cameraOn ? "Tắt camera" : "Bật camera"
            highlighted: bar.call.cameraOn
            onActivated: bar.call.toggleCamera()
        }
        CircleButton {
            objectName: "callSwitchCameraButton"
            visible: bar.call.cameraOn && !bar.call.screenSharing
            icon: "camera-flip"
            tip: "Đổi camera trước/sau"
            onActivated: bar.call.switchCamera()
        }
        CircleButton {
            objectName: "callScreenButton"
            icon: "monitor-share"
            tip: bar.call.screenSharing ? "Dừng chia sẻ màn hình" : "Chia sẻ màn hình"
            highlighted: bar.call.screenSharing
            onActivated: bar.call.toggleScreenShare()
        }
        CircleButton {
            objectName: "callSpeakerButton"
            icon: "volume-high"
            tip: bar.call.speakerOn ? "Tắt loa ngoài" : "Bật loa ngoài"
            highlighted: bar.call.speakerOn
            onActivated: bar.call.toggleSpeaker()
        }
        CircleButton {
            objectName: "callHangUpButton"
            icon: "phone-declined"
            tip: "Cúp máy"
            fill: CallColors.decline
            onActivated: bar.call.hangUp()
        }
    }
}
