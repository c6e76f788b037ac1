import QtQuick
import Kestrovane.Calls

// The call window's controls, 12 apart: microphone, camera (not while sharing the screen), screen
// share, audio output and hang up. Each asks the main window and the next snapshot shows the effect;
// hang up is sent once per row.
Row {
    id: controls

    required property CallWindowViewModel view
    property bool hangingUp: false

    spacing: 12

    CallRoundButton {
        objectName: "callMicButton"
        icon: "microphone"
        active: controls.view.micMuted
        danger: controls.view.micMuted
        slash: controls.view.micMuted
        tip: controls.view.micMuted ? "Bật mic" : "Tắt mic"
        onTapped: controls.view.toggleMic()
    }
    CallRoundButton {
        // In a video call the camera is the usual state, so an off camera is the warning; in a voice
        // call a camera that is on is what stands out.
        readonly property bool cameraOff: !controls.view.cameraOn
        objectName: "callCameraButton"
        visible: !controls.view.screenSharing
        icon: "video"
        active: controls.view.isVideo ? cameraOff : controls.view.cameraOn
        danger: controls.view.isVideo && cameraOff
        slash: controls.view.isVideo && cameraOff
        tip: controls.view.cameraOn ? "Tắt camera" : "Bật camera"
        onTapped: controls.view.toggleCamera()
    }
    CallScreenShareButton {
        view: controls.view
    }
    CallAudioOutputButton {
        view: controls.view
    }
    CallRoundButton {
        objectName: "callHangUpButton"
        icon: "phone-declined"
        active: true
        danger: true
        glow: true
        tip: "Cúp máy"
        interactive: !controls.hangingUp
        onTapped: {
            if (controls.hangingUp)
                return
            controls.hangingUp = true
            controls.view.hangUp()
        }
    }
}
