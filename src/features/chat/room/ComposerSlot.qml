import QtQuick
import Kestrovane.Chat

// The place of the composer under the list. The composer's view reads its room and the row actions
// through this loader (`parent as ComposerSlot`). Unloaded (a topic group back to its "Chủ đề mới"
// button after an edit), it gives its height back: a loader keeps its last item's size otherwise.
Loader {
    property ChatRoomController room
    property RoomRowActions actions

    height: active && item ? implicitHeight : 0
    visible: active
}
