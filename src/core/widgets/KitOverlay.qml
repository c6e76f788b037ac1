import QtQuick
import QtQuick.Templates as T

// The shared kit's hosts in one piece: the root view puts one KitOverlay in each window. Toasts sit
// in the window's overlay layer, above pages and dialogs.
Item {
    id: overlay

    property real topInset: 0

    ToastHost {
        objectName: "toastHost"
        parent: T.Overlay.overlay
        anchors.fill: parent
        z: 10000
        topInset: overlay.topInset
    }
    GlobalSnackHost {
        objectName: "snackHost"
        anchors.fill: parent
    }
    DialogHost {
        anchors.fill: parent
    }
}
