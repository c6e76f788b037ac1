import QtQuick
import QtQuick.Window
import Kestrovane.Chat
import Kestrovane.Theme
import Kestrovane.Widgets

// A tag section header, the tag name dialog and the tag picker of an untagged channel, in a narrow window.
Window {
    id: window
    width: 420
    height: 640
    visible: true
    color: AppTheme.pageBackground

    property string lastName: "<none>"

    function openNameDialog(initial, title) {
        return TagDialogs.showTagNameDialog(header, initial, title, function (name) { window.lastName = name })
    }

    TagSectionHeader {
        id: header
        objectName: "header"
        y: 16
        width: parent.width
        name: "Ads"
        count: 3
        unread: 150
        tagId: "t1"
        first: true
        last: true
    }
    TagPicker {
        id: picker
        objectName: "picker"
        groupId: "g1"
        currentTagId: ""
    }
    function openPicker() {
        return picker.open()
    }
    KitOverlay { anchors.fill: parent }
}
