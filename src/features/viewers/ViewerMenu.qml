pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import Kestrovane.Theme
import Kestrovane.Widgets

// A menu of [{label, value, icon}] rows (16 pt label, 24 px gap, 22 px icon, 48 px high).
Menu {
    id: menu

    property var entries: []
    signal chosen(string value)

    function popupAt(x, y) { menu.popup(x, y) }

    Instantiator {
        model: menu.entries
        onObjectAdded: (index, object) => menu.insertItem(index, object as MenuItem)
        onObjectRemoved: (index, object) => menu.removeItem(object as MenuItem)
        delegate: MenuItem {
            id: item
            required property var modelData
            height: 48
            text: modelData.label
            Accessible.name: modelData.label
            contentItem: Row {
                spacing: 24
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.label
                    font.pixelSize: AppTheme.scaled(16)
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: item.modelData.icon
                    size: 22
                    color: AppTheme.textSecondary
                }
            }
            onTriggered: menu.chosen(item.modelData.value)
        }
    }
}
