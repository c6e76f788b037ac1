import QtQuick
import QtQuick.Window
import Kestrovane.Chat
import Kestrovane.Theme
import Kestrovane.Widgets

// The poll form opened from the composer's entry and the vote sheet's option dialog, in a wide window.
Window {
    id: window
    width: 960
    height: 720
    visible: true
    color: AppTheme.pageBackground

    Item { id: anchor; anchors.fill: parent }

    property string lastOption: "<none>"

    function askOption() {
        return AddPollOptionDialog.ask(anchor, function (text) { window.lastOption = text })
    }

    function openCreate() {
        return PollDialogs.openCreate(anchor, "")
    }
}
