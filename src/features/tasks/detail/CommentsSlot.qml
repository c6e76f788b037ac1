import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// Slot: the comments. On wide windows the comments card (later inside the comment drop zone), on narrow
// ones a divider and the list under its own header. The comment list, the composer and the mark-read when
// comments arrive fill it.
Item {
    id: slot
    required property TaskDetailState detail
    readonly property bool wide: Kit.isWideLayout(Window.width)
    objectName: "commentsSlot"
    implicitHeight: wide ? card.implicitHeight : narrow.implicitHeight

    SectionCard {
        id: card
        visible: slot.wide
        width: parent.width
        height: implicitHeight
        icon: "forum"
        title: "Bình luận"
        Item { width: 1; height: 8 }
    }
    Column {
        id: narrow
        visible: !slot.wide
        width: parent.width
        spacing: 12
        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
        SectionHeader { icon: "forum"; title: "Bình luận" }
    }
}
