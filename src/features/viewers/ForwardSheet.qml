import QtQuick
import Kestrovane.Widgets
import Kestrovane.Viewers

// The sheet that asks where to forward a picture; its content reads `targets`.
AdaptiveSheet {
    property var targets: []

    objectName: "forwardSheet"
    showDragHandle: true
    isScrollControlled: true
    builder: Component { ForwardSheetContent {} }
}
