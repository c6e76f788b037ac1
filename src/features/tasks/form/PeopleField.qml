pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// One people field of the task form ("Thành viên" or "Người giao việc"): the chosen people as chips in a
// box, and under it, while open, the searchable list of everybody who can be chosen.
Column {
    id: field

    property string label
    property string icon
    property string placeholder
    property ChosenPeopleModel chosen: null
    property PeoplePickModel people: null
    property bool open: false
    signal toggleRequested()
    signal personTapped(string personId)
    signal removeRequested(string personId)

    spacing: 8

    onOpenChanged: {
        if (people)
            people.searchText = ""
        if (open)
            dropdown.searchField.forceActiveFocus()
    }

    FormLabel {
        icon: field.icon
        text: field.label
    }

    Rectangle {
        id: box
        objectName: "peopleFieldBox"
        width: parent.width
        implicitHeight: Math.max(48, chips.implicitHeight + 16)
        radius: 12
        color: AppTokens.inputFill
        border.color: field.open ? AppTheme.brand : AppTheme.border

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: field.toggleRequested()
        }
        FocusableArea {
            anchors.fill: parent
            name: field.label
            radius: 12
            onActivated: field.toggleRequested()
        }

        Flow {
            id: chips
            anchors.left: parent.left
            anchors.right: plus.left
            anchors.margins: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            AppText {
                visible: field.chosen !== null && field.chosen.count === 0
                height: 32
                verticalAlignment: Text.AlignVCenter
                role: AppTheme.bodyMedium
                color: AppTheme.textFaint
                text: field.placeholder
            }
            Repeater {
                model: field.chosen
                delegate: Rectangle {
                    id: chip
                    required property string personId
                    required property string displayName
                    required property string avatarUrl
                    required property string shortName
                    objectName: "personChip"
                    height: 32
                    width: chipRow.implicitWidth + 12
                    radius: 16
                    color: AppTheme.surface
                    border.color: AppTheme.border
                    Row {
                        id: chipRow
                        anchors.left: parent.left
                        anchors.leftMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        UserAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 12
                            imageUrl: chip.avatarUrl
                            displayName: chip.displayName
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            role: AppTheme.bodyMedium
                            color: AppTheme.textPrimary
                            text: chip.shortName
                        }
                        AppIcon {
                            objectName: "removePerson"
                            anchors.verticalCenter: parent.verticalCenter
                            name: "close"
                            size: 14
                            color: AppTheme.textSecondary
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -4
                                onClicked: field.removeRequested(chip.personId)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: plus
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 16
            color: AppTokens.brandTint
            AppIcon {
                anchors.centerIn: parent
                name: "plus"
                size: 18
                color: AppTheme.brand
            }
        }
    }

    PeopleDropdown {
        id: dropdown
        width: parent.width
        people: field.people
        visible: field.open
        height: field.open ? implicitHeight : 0
        Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        onPersonTapped: personId => field.personTapped(personId)
        onDismissRequested: if (field.open) field.toggleRequested()
    }
}
