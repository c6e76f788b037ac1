import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// One subtask in its hover card: title (struck through when done) and description on the left; the
// assignee and due chip, the status chip and the controls the user's role allows on the right from
// 640 px when they fit beside 200 px of text, below the text otherwise; a chip wider than the card is cut
// at its edge.
Rectangle {
    id: card

    property var row: ({})
    property TaskSubtaskList subtasks: null
    readonly property bool sideBySide: width >= 640 && actions.implicitActionsWidth <= width - 24 - 12 - 200
    readonly property color statusTone: TaskColors.status(row.status)
    property bool hovered: hover.hovered

    objectName: "subtaskRow"
    implicitHeight: (sideBySide ? Math.max(info.implicitHeight, actions.implicitHeight)
                                : info.implicitHeight + 10 + actions.implicitHeight) + 24
    radius: 12
    color: hovered ? Qt.tint(AppTheme.surface, AppTheme.alpha(AppTheme.textPrimary, 0.04)) : AppTheme.surface
    border.width: AppTheme.dark ? 0 : 1
    border.color: AppTheme.outlineVariant
    Behavior on color { ColorAnimation { duration: 120 } }

    HoverHandler { id: hover }

    function openEditor() {
        const editor = card.subtasks.editorFor(card.row.id)
        if (!editor)
            return
        const id = card.row.id
        const list = card.subtasks
        const sheet = Sheets.showAdaptiveSheet(card, editorComponent, { isScrollControlled: true }, function (result) {
            list.writeEdit(id, editor)
        })
        if (sheet && sheet.contentRoot)
            (sheet.contentRoot as SubtaskEditor).editor = editor
    }

    Component {
        id: editorComponent
        SubtaskEditor {}
    }

    Column {
        id: info
        x: 12; y: 12
        width: card.sideBySide ? Math.max(120, card.width - 24 - 12 - actions.width) : card.width - 24
        spacing: 4
        TextEdit {
            objectName: "subtaskTitle"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
            font.weight: Font.Bold
            font.strikeout: card.row.done === true
            color: card.row.done ? AppTheme.textSecondary : AppTheme.textPrimary
            text: card.row.title ?? ""
        }
        TextEdit {
            objectName: "subtaskDescription"
            visible: (card.row.description ?? "") !== ""
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(12)
            color: AppTheme.textSecondary
            text: card.row.description ?? ""
        }
    }

    Flow {
        id: actions
        x: card.sideBySide ? card.width - 12 - width : 12
        y: card.sideBySide ? 12 : info.y + info.height + 10
        width: card.sideBySide ? Math.min(implicitActionsWidth, card.width - 24 - 12 - 200) : card.width - 24
        readonly property real implicitActionsWidth: peopleChip.width + statusChip.width + 8
            + (claimButton.visible ? claimButton.implicitWidth + 8 : 0)
            + (statusButton.visible ? statusButton.implicitWidth + 8 : 0)
            + (editButton.visible ? 2 * (34 + 8) : 0)
        spacing: 8
        layoutDirection: Qt.LeftToRight

        Rectangle {
            id: peopleChip
            objectName: "peopleChip"
            width: Math.min(peopleRow.implicitWidth + 16, card.width - 24)
            clip: true
            height: 30
            radius: 15
            color: AppTheme.alpha(AppTheme.textPrimary, 0.05)
            Row {
                id: peopleRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon {
                    visible: !card.row.hasAssignee
                    name: "person"; size: 16; color: AppTheme.textSecondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                UserAvatar {
                    visible: card.row.hasAssignee === true
                    radius: 9
                    imageUrl: card.row.assigneeAvatar ?? ""
                    displayName: card.row.assigneeName ?? ""
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    objectName: "subtaskAssignee"
                    width: Math.min(implicitWidth, 130)
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                    color: card.row.hasAssignee ? AppTheme.textPrimary : AppTheme.textSecondary
                    text: card.row.hasAssignee ? card.row.assigneeName : "Chưa giao"
                }
                Rectangle {
                    visible: (card.row.dueText ?? "") !== ""
                    width: 1; height: 14
                    color: AppTheme.outlineVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppIcon {
                    visible: (card.row.dueText ?? "") !== ""
                    name: "clock"; size: 14
                    color: card.row.overdue ? TaskColors.danger : AppTheme.textSecondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    objectName: "subtaskDue"
                    visible: text !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: AppTheme.scaled(12)
                    color: card.row.overdue ? TaskColors.danger : AppTheme.textSecondary
                    text: card.row.dueText ?? ""
                }
            }
        }
        Rectangle {
            id: statusChip
            objectName: "subtaskStatus"
            width: statusRow.implicitWidth + 16
            height: 30
            radius: 15
            color: AppTheme.alpha(card.statusTone, 0.12)
            border.width: 1
            border.color: AppTheme.alpha(card.statusTone, 0.30)
            Row {
                id: statusRow
                anchors.centerIn: parent
                spacing: 5
                AppIcon {
                    visible: card.row.statusDone === true
                    name: "check-circle"; size: 14; color: card.statusTone
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    visible: card.row.statusDone !== true
                    width: 6; height: 6; radius: 3
                    color: card.statusTone
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    objectName: "subtaskStatusLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: AppTheme.scaled(11)
                    font.weight: Font.Bold
                    color: card.statusTone
                    text: card.row.statusLabel ?? ""
                }
            }
        }
        OutlineButton {
            id: claimButton
            objectName: "claimButton"
            visible: card.row.claim === true
            implicitHeight: 30
            iconName: "account-plus"
            text: "Nhận làm"
            onClicked: card.subtasks.claim(card.row.id)
        }
        StatusActionLabelButton {
            id: statusButton
            objectName: "subtaskStatusButton"
            visible: card.row.statusButton === true
            label: card.row.actionLabel ?? ""
            primary: card.row.actionPrimary === true
            onClicked: card.subtasks.changeStatus(card.row.id, card.row.actionTarget)
        }
        RoundIconButton {
            id: editButton
            objectName: "editSubtask"
            visible: card.row.manage === true
            iconName: "pencil"
            tooltip: "Sửa task con"
            onClicked: card.openEditor()
        }
        RoundIconButton {
            objectName: "deleteSubtask"
            visible: card.row.manage === true
            iconName: "delete"
            tooltip: "Xoá task con"
            onClicked: card.subtasks.remove(card.row.id)
        }
    }
}
