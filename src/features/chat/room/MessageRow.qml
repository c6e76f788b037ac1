pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Chat

// One row of the message list: a day or time divider, or a message with its bubble, swipe and reader
// avatars. The row's parts are loaded by kind and read the row through their loader.
Item {
    id: row

    required property ChatRoomController room
    required property RoomRowActions actions
    property bool wide: false
    required property int index
    required property int rowKind
    required property string rowKey
    required property string dividerText
    required property var message
    required property bool isMine
    required property bool firstInRun
    required property bool lastInRun
    required property var readers
    required property int moreReaders
    required property string moreReaderNames
    required property bool sent
    required property bool pending
    required property int bubbleLayout
    required property int bubbleBody
    required property string senderColor
    required property string timeText
    required property var reactions
    required property bool forwarded
    required property bool editedLabel
    required property bool isCard
    required property bool swipeable
    required property var callLog
    required property string previewText
    required property var sticker

    readonly property bool isDivider: rowKind === 0
    // The pointer is over the row's selectable text, which keeps the hover from the row's own handler.
    property bool textHovered: false

    // A Ctrl+click on the row or on its text (wide windows): the message goes into the selection, or
    // out of it. A system line is never selected.
    function toggleSelected() {
        if (wide && message.contentType !== "system" && actions.messageActions !== null)
            actions.messageActions.toggleSelection(message)
    }

    implicitHeight: part.item ? (part.item as Item).height : 0
    height: implicitHeight

    Loader {
        id: part
        width: row.width
        source: row.isDivider ? "DayDivider.qml" : "MessageRowContent.qml"
    }
}
