import QtQuick
import Kestrovane.Calls

// Below the title bar: the spinner until the first snapshot, then the end screen, the incoming screen,
// the video layout or the audio layout, as the snapshot says. A screen is built anew only when the
// choice changes, so the controls' and the incoming screen's guards hold while snapshots arrive.
Item {
    id: body

    required property CallWindowViewModel view

    CallSpinner {
        objectName: "callWindowSpinner"
        anchors.centerIn: parent
        visible: body.view.screen === CallWindowViewModel.Loading
        running: visible
    }

    Loader {
        id: screenLoader
        objectName: "callScreenLoader"
        anchors.fill: parent
    }

    // Each screen is its own file, loaded by URL with the view-model handed in.
    readonly property string screenFile: {
        switch (body.view.screen) {
        case CallWindowViewModel.End: return "CallEndScreen.qml"
        case CallWindowViewModel.Incoming: return "CallIncomingScreen.qml"
        case CallWindowViewModel.Video: return "CallVideoLayout.qml"
        case CallWindowViewModel.Audio: return "CallAudioLayout.qml"
        default: return ""
        }
    }
    onScreenFileChanged: show()
    Component.onCompleted: show()

    function show() {
        if (body.screenFile === "")
            screenLoader.source = ""
        else
            screenLoader.setSource(Qt.resolvedUrl(body.screenFile), { view: body.view })
    }
}
