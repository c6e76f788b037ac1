import QtQuick
import QtQuick.Window
import Kestrovane.Widgets

// One section of the detail list: a card on wide windows, a collapsible block on narrow ones. Its content
// and its trailing control move into whichever frame shows, so one set of items serves both.
Item {
    id: section

    property string icon
    property string title
    property int count: -1
    default property alias content: holder.data
    property alias trailing: trailingHolder.data
    readonly property bool wide: Kit.isWideLayout(Window.width)

    implicitHeight: wide ? card.implicitHeight : collapsible.implicitHeight

    SectionCard {
        id: card
        visible: section.wide
        width: parent.width
        height: implicitHeight
        icon: section.icon
        title: section.title
        count: section.count
    }
    CollapsibleSection {
        id: collapsible
        visible: !section.wide
        width: parent.width
        height: implicitHeight
        icon: section.icon
        title: section.title
        count: section.count
    }
    Item {
        id: holder
        parent: section.wide ? card.bodyItem : collapsible.bodyItem
        width: parent ? parent.width : 0
        height: childrenRect.height
    }
    Item {
        id: trailingHolder
        parent: section.wide ? card.trailingItem : collapsible.trailingItem
        width: childrenRect.width
        height: childrenRect.height
    }
}
