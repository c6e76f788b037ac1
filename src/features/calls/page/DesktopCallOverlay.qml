import QtQuick
import Kestrovane.Calls

// Laid over the routed pages and drawing nothing: it keeps the call window bridge alive from the routed
// application's first frame on, for as long as the window's providers live.
Item {
    objectName: "desktopCallOverlay"

    CallWindowBridgeKeeper {}
}
