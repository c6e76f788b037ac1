import QtQuick
import Kestrovane.Chat

// The place of the composer under the list. The composer's view reads its room and the row actions
// through this loader (`parent as ComposerSlot`).
Loader {
    property ChatRoomController room
    property RoomRowActions actions
}
