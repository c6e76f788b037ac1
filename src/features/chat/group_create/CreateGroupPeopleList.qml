import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The group creation page's one scrolling list: the form (its header) above the people rows. The
// header and the rows reach the form through the list (`ListView.view`).
ListView {
    id: list

    required property CreateGroupController form

    objectName: "createGroupList"
    clip: true
    bottomMargin: 16
    model: form.people
    keyNavigationEnabled: false
    // No current row: a current row would take the focus from the search field whenever the search
    // changes the rows.
    currentIndex: -1
    ScrollBar.vertical: AppScrollBar {}
    header: CreateGroupFormHeader {}
    delegate: CreateGroupPersonRow {}
}
