import QtQuick
import Kestrovane.Chat

// Loads one of a bubble's optional parts (the avatar, the sender's name, the edited label, the
// reaction chips) and hands it the row: each part reads `(parent as RowPartLoader).row`, whichever
// bubble loaded it.
Loader {
    property MessageRow row
}
