import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One person the new group can take: avatar, name, department or role, and a check box. A tap on the
// row (or Space) toggles the person; the check box sets its new value. A picked row is tinted green.
Item {
    id: row

    required property string personId
    required property string displayName
    required property string avatarUrl
    required property string subtitle
    required property bool selected
    readonly property CreateGroupController form: (ListView.view as CreateGroupPeopleList).form

    function toggle() {
        row.form.toggle(row.personId)
    }

    objectName: "createGroupPersonRow"
    width: ListView.view.width
    implicitHeight: 68
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: displayName
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onToggleAction: row.toggle()
    Accessible.onPressAction: row.toggle()
    Keys.onSpacePressed: row.toggle()
    Keys.onReturnPressed: row.toggle()

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        radius: 12
        color: row.selected ? AppTheme.alpha(AppTheme.brand, 0.08)
                            : (rowMouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent")
        border.width: row.activeFocus ? 2 : (row.selected ? 1 : 0)
        border.color: AppTheme.brand

        MouseArea {
            id: rowMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.toggle()
        }

        UserAvatar {
            id: avatar
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            radius: 22
            imageUrl: row.avatarUrl
            displayName: row.displayName
        }

        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: check.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                font.weight: Font.DemiBold
                color: AppTheme.textPrimary
                elide: Text.ElideRight
                text: row.displayName
            }
            AppText {
                width: parent.width
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                elide: Text.ElideRight
                text: row.subtitle
            }
        }

        Rectangle {
            id: check
            objectName: "createGroupCheck"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            radius: 6
            color: row.selected ? AppTheme.brand : "transparent"
            border.width: row.selected ? 0 : 2
            border.color: AppTheme.outline
            AppIcon {
                anchors.centerIn: parent
                visible: row.selected
                name: "check"
                size: 16
                color: AppTheme.onBrand
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                cursorShape: Qt.PointingHandCursor
                onClicked: row.form.setSelected(row.personId, !row.selected)
            }
        }
    }
}
