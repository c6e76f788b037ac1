import QtQuick
import Kestrovane.Documents

// One tab of the documents page: its list is made when the tab first shows, then kept with its place.
// Not a bound file: a loader cannot make a bound component (it makes it in a context of its own).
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

    sourceComponent: DocumentList {
        kind: slot.kind
        page: slot.page
        tab: slot.kind === DocumentsPageState.All ? slot.page.allTab
             : slot.kind === DocumentsPageState.Mine ? slot.page.mineTab
             : slot.kind === DocumentsPageState.Shared ? slot.page.sharedTab : slot.page.accessTab
        onCreateRequested: slot.createRequested()
        onRenameRequested: (id, name) => slot.renameRequested(id, name)
    }
}
