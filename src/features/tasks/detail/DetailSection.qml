import QtQuick
import QtQuick.Window
import Kestrovane.Widgets

// One section of the detail list: a card on wide windows, a collapsible block on narrow ones. The body
// and the trailing control are components so that the same ones serve either frame.
Item {
    id: section

    property string icon
    property string title
    property int count: -1
    property Component trailing: null
    property Component body: null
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
        trailing: section.trailing
        Loader { width: parent.width; active: section.wide; sourceComponent: section.body }
    }
    CollapsibleSection {
        id: collapsible
        visible: !section.wide
        width: parent.width
        height: implicitHeight
        icon: section.icon
        title: section.title
        count: section.count
        trailing: section.trailing
        Loader { width: parent.width; active: !section.wide; sourceComponent: section.body }
    }
}
