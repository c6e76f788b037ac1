pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The subtask editor's content inside an adaptive sheet: name, description, "Người làm" with its
// searchable list, "Hạn chót" with the quick chips, and "Huỷ" / "Thêm" ("Lưu"). The sheet closes with
// true after a submit that the editor accepted, with nothing otherwise.
Item {
    id: root

    property AdaptiveSheet sheet: null
    property SubtaskEditorState editor: null

    objectName: "subtaskEditor"
    implicitHeight: header.height + body.implicitHeight + 24

    function submit() {
        if (root.editor && root.editor.submit() && root.sheet)
            root.sheet.closeWith(true)
    }
    function pickDue() {
        if (!root.editor)
            return
        const editor = root.editor
        DatePickers.showRuvaDatePicker(root, editor.hasDue ? editor.due : null, function (result) {
            if (result === undefined || !root.editor)
                return
            editor.setDue(result)
        })
    }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => { root.forceActiveFocus(); mouse.accepted = false }
    }

    // The name takes the keys as the sheet opens, so that the first typed letters are not lost.
    Connections {
        target: root.sheet
        function onAboutToShow() { titleField.forceActiveFocus() }
        function onOpened() {
            if (!titleField.activeFocus)
                titleField.forceActiveFocus()
        }
    }

    Rectangle {
        id: header
        width: parent.width
        height: 76
        color: AppTokens.brandTint
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 12
            color: AppTheme.brand
            AppIcon {
                anchors.centerIn: parent
                name: root.editor && root.editor.editMode ? "pencil" : "plus"
                size: 22
                color: AppTheme.onBrand
            }
        }
        Column {
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                objectName: "subtaskEditorHeading"
                role: AppTheme.titleLarge
                font.weight: Font.ExtraBold
                color: AppTheme.textPrimary
                text: root.editor ? root.editor.heading : ""
            }
            AppText {
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: "Đặt tên, người làm và hạn chót"
            }
        }
        AppIcon {
            id: close
            objectName: "subtaskEditorClose"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 22
            color: AppTheme.textSecondary
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: if (root.sheet) root.sheet.close()
            }
            AppToolTip {
                visible: closeHover.hovered
                text: "Đóng"
            }
            HoverHandler { id: closeHover }
        }
    }

    Column {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        TextField {
            id: titleField
            objectName: "subtaskTitleField"
            width: parent.width
            height: 46
            placeholderText: "Tên task con"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyLarge.size
            text: root.editor ? root.editor.title : ""
            onTextEdited: if (root.editor) root.editor.title = text
            onAccepted: root.submit()
            background: Rectangle {
                radius: 12
                color: AppTokens.inputFill
                border.color: titleField.activeFocus ? AppTheme.brand : "transparent"
            }
        }
        TextArea {
            id: descField
            objectName: "subtaskDescriptionField"
            width: parent.width
            height: Math.min(Math.max(implicitHeight, 2 * 22 + 24), 4 * 22 + 24)
            wrapMode: TextEdit.Wrap
            placeholderText: "Mô tả (không bắt buộc)"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            textFormat: TextEdit.PlainText
            text: root.editor ? root.editor.description : ""
            onTextChanged: if (root.editor && root.editor.description !== text) root.editor.description = text
            background: Rectangle {
                radius: 12
                color: AppTokens.inputFill
                border.color: descField.activeFocus ? AppTheme.brand : "transparent"
            }
        }

        FormLabel {
            icon: "group"
            text: "Người làm"
        }
        Rectangle {
            id: tile
            objectName: "assigneeTile"
            width: parent.width
            height: 48
            radius: 12
            color: AppTokens.inputFill
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (root.editor) root.editor.toggleList()
            }
            FocusableArea {
                anchors.fill: parent
                name: "Người làm"
                radius: 12
                onActivated: if (root.editor) root.editor.toggleList()
            }
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: tilePlus.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                UserAvatar {
                    visible: root.editor !== null && root.editor.hasAssignee
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 12
                    imageUrl: root.editor ? root.editor.assigneeAvatar : ""
                    displayName: root.editor ? root.editor.assigneeName : ""
                }
                AppText {
                    objectName: "assigneeTileText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40
                    elide: Text.ElideRight
                    role: AppTheme.bodyMedium
                    color: root.editor && root.editor.hasAssignee ? AppTheme.textPrimary : AppTheme.textFaint
                    text: root.editor && root.editor.hasAssignee ? root.editor.assigneeName : "Chưa giao"
                }
            }
            Rectangle {
                id: tilePlus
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
            width: parent.width
            maxHeight: 300
            people: root.editor ? root.editor.people : null
            visible: root.editor !== null && root.editor.listOpen
            height: visible ? implicitHeight : 0
            Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            onPersonTapped: personId => { if (root.editor) root.editor.pickPerson(personId) }
            onDismissRequested: if (root.editor && root.editor.listOpen) root.editor.toggleList()
        }

        FormLabel {
            icon: "clock"
            text: "Hạn chót"
        }
        DueCard {
            width: parent.width
            hasDue: root.editor !== null && root.editor.hasDue
            showClear: true
            dateLine: root.editor ? root.editor.dueDateLine : ""
            timeLine: root.editor ? root.editor.dueTimeLine : ""
            onPickRequested: root.pickDue()
            onClearRequested: if (root.editor) root.editor.setDue("clear")
        }
        DueChipRow {
            width: parent.width
            chipList: root.editor ? root.editor.dueChips : []
            onChipTapped: index => { if (root.editor) root.editor.applyDueChip(index) }
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            Button {
                objectName: "subtaskEditorCancel"
                flat: true
                height: 42
                contentItem: AppText {
                    role: AppTheme.labelLarge
                    color: AppTheme.textSecondary
                    text: "Huỷ"
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {}
                onClicked: if (root.sheet) root.sheet.close()
            }
            Button {
                objectName: "subtaskEditorSubmit"
                height: 42
                leftPadding: 20
                rightPadding: 20
                contentItem: AppText {
                    role: AppTheme.labelLarge
                    color: AppTheme.onBrand
                    text: root.editor ? root.editor.submitLabel : ""
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 10
                    color: AppTheme.brand
                }
                onClicked: root.submit()
            }
        }
    }
}
