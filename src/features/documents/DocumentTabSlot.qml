pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Documents

// One tab of the documents page: its list is made when the tab first shows, then kept with its place.
Loader {
    id: slot

    required property int kind
    required property DocumentsPageState page
    property bool current: false
    property bool shown: false

    signal createRequested()
    signal renameRequested(string id, string name)

    active: shown || current
    onCurrentChanged: if (current) shown = true

    // By URL, with the list's properties: a loader cannot make a component of this file (they are bound).
    Component.onCompleted: setSource("DocumentList.qml", {
        kind: slot.kind,
        page: slot.page,
        tab: slot.kind === DocumentsPageState.All ? slot.page.allTab
             : slot.kind === DocumentsPageState.Mine ? slot.page.mineTab
             : slot.kind === DocumentsPageState.Shared ? slot.page.sharedTab : slot.page.accessTab
    })
    onLoaded: {
        const list = item as DocumentList
        list.createRequested.connect(createRequested)
        list.renameRequested.connect(renameRequested)
    }
}
