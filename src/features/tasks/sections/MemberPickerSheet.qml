pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Chọn thành viên" / "Chọn người giao việc": the title with a close button, "Tìm thành viên...", the people
// with a check when selected, and "Xong (N)", which closes the sheet with true.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property MemberPickerState picker: host ? host.state as MemberPickerState : null

    objectName: "memberPicker"
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16; y: 16
        width: body.width - 32
        spacing: 12
        Item {
            width: parent.width
            height: 36
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                text: body.picker ? body.picker.title : ""
            }
            RoundIconButton {
                objectName: "pickerClose"
                iconName: "close"
                tooltip: "Đóng"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: body.host.sheet.close()
            }
        }
        TextField {
            id: search
            objectName: "memberSearch"
            width: parent.width
            height: 40
            leftPadding: 34
            focus: true
            placeholderText: "Tìm thành viên..."
            onTextEdited: if (body.picker) body.picker.people.searchText = text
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
        }
        ListView {
            id: list
            objectName: "memberList"
            width: parent.width
            height: Math.min(contentHeight, body.host ? body.host.windowHeight * 0.5 : 320)
            visible: body.picker !== null && !body.picker.people.noMatch
            clip: true
            model: body.picker ? body.picker.people : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            delegate: Rectangle {
                id: row
                required property string personId
                required property string displayName
                required property string avatarUrl
                required property bool chosen
                objectName: "memberRow"
                width: ListView.view.width
                height: 48
                radius: 8
                color: hover.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
                HoverHandler { id: hover }
                UserAvatar {
                    id: avatar
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 16
                    imageUrl: row.avatarUrl
                    displayName: row.displayName
                    tapAction: function () { body.picker.toggle(row.personId) }
                }
                AppText {
                    anchors.left: avatar.right
                    anchors.leftMargin: 10
                    anchors.right: mark.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: row.displayName
                }
                AppIcon {
                    id: mark
                    objectName: row.chosen ? "memberChosen" : "memberNotChosen"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.chosen ? "check-circle" : "plus-circle"
                    size: 22
                    color: row.chosen ? TaskColors.accent : AppTheme.alpha(AppTheme.textSecondary, 0.5)
                }
                MouseArea { anchors.fill: parent; onClicked: body.picker.toggle(row.personId) }
                FocusableArea { anchors.fill: parent; name: row.displayName; onActivated: body.picker.toggle(row.personId) }
            }
        }
        AppText {
            objectName: "noMemberFound"
            visible: body.picker !== null && body.picker.people.noMatch
            anchors.horizontalCenter: parent.horizontalCenter
            color: AppTheme.textSecondary
            text: "Không tìm thấy thành viên"
        }
        OutlineButton {
            objectName: "pickerDone"
            width: parent.width
            filled: true
            text: body.picker ? body.picker.doneText : ""
            onClicked: body.host.sheet.closeWith(true)
        }
    }
}
