import QtQuick
import QtQuick.Templates as T
import Kestrovane.Widgets

// The shared kit's hosts in one piece: the root view puts one KitOverlay in each window. A toast sits
// in the window's overlay layer, above pages and dialogs; with none shown the host leaves that layer,
// which otherwise stays up and makes the controls look up the item under every wheel notch.
Item {
    id: overlay

    property real topInset: 0
    // Whether the app's confirm dialogs show here. They are asked for process-wide, so only the main
    // window hosts them: a secondary window would keep a copy of each, answered or not.
    property bool confirmDialogs: true

    ToastHost {
        objectName: "toastHost"
        parent: ToastController.visible ? T.Overlay.overlay as Item : overlay
        anchors.fill: parent
        z: 10000
        topInset: overlay.topInset
    }
    GlobalSnackHost {
        objectName: "snackHost"
        anchors.fill: parent
    }
    Loader {
        anchors.fill: parent
        active: overlay.confirmDialogs
        sourceComponent: Component { DialogHost {} }
    }
}
