pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The searchable list under a people field or the subtask editor's assignee tile: "Tìm thành viên..."
// filters the people as typed; a tap on a row asks for that person. Escape in the search asks to close the
// list only, so it never reaches the page (where it would leave the form and its draft).
Rectangle {
    id: dropdown

    property PeoplePickModel people: null
    property real maxHeight: 320
    readonly property alias searchField: search
    signal personTapped(string personId)
    signal dismissRequested()

    objectName: "peopleDropdown"
    implicitHeight: Math.min(maxHeight, 56 + Math.max(list.contentHeight, 44) + 8)
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.border
    clip: true

    TextField {
        id: search
        objectName: "peopleSearch"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        height: 40
        leftPadding: 34
        rightPadding: 34
        placeholderText: "Tìm thành viên..."
        text: dropdown.people ? dropdown.people.searchText : ""
        onTextEdited: if (dropdown.people) dropdown.people.searchText = text
        Keys.onEscapePressed: event => {
            event.accepted = true
            dropdown.dismissRequested()
        }
        color: AppTheme.textPrimary
        placeholderTextColor: AppTheme.textFaint
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
        background: Rectangle {
            radius: 10
            color: AppTokens.inputFill
            border.color: search.activeFocus ? AppTheme.brand : "transparent"
        }
        AppIcon {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: AppTheme.textSecondary
        }
        AppIcon {
            id: clearSearch
            objectName: "peopleSearchClear"
            visible: search.text.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 16
            color: AppTheme.textSecondary
            MouseArea {
                anchors.fill: parent
                onClicked: if (dropdown.people) dropdown.people.searchText = ""
            }
        }
    }

    ListView {
        id: list
        objectName: "peopleList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: search.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 4
        clip: true
        model: dropdown.people
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        delegate: PersonRow {
            width: ListView.view.width
            onTapped: dropdown.personTapped(personId)
        }
    }
    AppText {
        objectName: "noPeopleFound"
        visible: dropdown.people !== null && dropdown.people.noMatch
        anchors.top: search.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        role: AppTheme.bodyMedium
        color: AppTheme.textSecondary
        text: "Không tìm thấy thành viên"
    }
}
