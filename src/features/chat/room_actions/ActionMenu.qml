pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A popup menu of message actions ([{id, label, icon, danger}]), 40 px rows with 14 px labels, or
// 44 px rows with an 18 px icon when `withIcons`. A divider follows the item named `dividerAfter`.
// `chosen(id)` after it closed.
Menu {
    id: menu

    property var entries: []
    property bool withIcons: false
    property string dividerAfter: ""
    property string picked: ""

    signal chosen(string id)

    objectName: "actionMenu"
    padding: 4
    modal: false
    // Only an entry pressed (by the mouse or a key) since the menu opened is picked: the release of
    // the click that opened the menu, landing on the entry under the pointer, is no choice.
    property bool pressedInside: false
    onAboutToShow: {
        picked = ""
        pressedInside = false
    }
    // The focus goes back to what had it (the list, for a menu opened from the keyboard) before the
    // choice runs, which may move it on (a reply focuses the composer).
    onClosed: {
        focusBack.restore()
        if (picked !== "")
            chosen(picked)
    }

    readonly property FocusReturn focusBack: FocusReturn { popup: menu; restoresOnClose: false }

    background: Rectangle {
        implicitWidth: 200
        color: AppTheme.menuSurface
        radius: AppTheme.menuRadius
        border.color: AppTheme.border
    }

    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            id: item
            required property var modelData
            // The menu's settings, read through guards: while a page goes, the menu's id reads null
            // before its items are gone, and their bindings run once more.
            readonly property bool icons: menu !== null && menu.withIcons
            readonly property bool dividerBelow: menu !== null && modelData.id === menu.dividerAfter
            objectName: "action_" + modelData.id
            text: modelData.label
            height: icons ? 44 : 40
            Accessible.name: modelData.label
            onPressedChanged: if (pressed) menu.pressedInside = true
            onTriggered: if (menu.pressedInside) menu.picked = modelData.id
            contentItem: Row {
                spacing: 12
                leftPadding: 4
                AppIcon {
                    visible: item.icons
                    name: item.modelData.icon
                    size: 18
                    color: item.modelData.danger ? ChatColors.danger : AppTheme.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: item.modelData.label
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodyMedium.size
                    color: item.modelData.danger && item.icons ? ChatColors.danger : AppTheme.textPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                color: item.highlighted || item.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
                radius: 6
                Rectangle {
                    visible: item.dividerBelow
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: AppTheme.divider
                }
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object as MenuItem)
        onObjectRemoved: (index, object) => menu.removeItem(object as MenuItem)
    }
}
