import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The scrolling body of the task form: title, description with its images, the properties card
// (members, owners, due with its chips, priority) and, for a new task, the subtask drafts.
Flickable {
    id: body

    property TaskForm form: null
    property bool wide: false
    // Which people list is open: "members", "owners" or "".
    property string openField: ""
    signal dueRequested()
    signal subtaskRequested(int position)

    objectName: "taskFormBody"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 16 + 24
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: AppScrollBar {}

    // A tap outside the fields takes the keyboard focus away and closes the open people list.
    MouseArea {
        width: body.contentWidth
        height: Math.max(body.height, body.contentHeight)
        onPressed: mouse => {
            body.openField = ""
            body.forceActiveFocus()
            mouse.accepted = false
        }
    }

    Column {
        id: column
        x: body.wide ? 24 : 16
        y: 16
        width: body.width - 2 * x
        spacing: 16

        TextField {
            id: titleField
            objectName: "taskTitleField"
            width: parent.width
            placeholderText: "Nhập tiêu đề nhiệm vụ..."
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.headlineSmall.size
            font.weight: Font.Bold
            leftPadding: 0
            background: Item {}
            text: body.form ? body.form.title : ""
            onTextEdited: if (body.form) body.form.title = text
        }

        DescriptionField {
            width: parent.width
            form: body.form
        }

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.divider
        }

        Rectangle {
            id: card
            objectName: "taskPropertiesCard"
            width: parent.width
            implicitHeight: cardLayout.implicitHeight + 32
            radius: 16
            color: AppTheme.surface
            border.color: AppTheme.border

            Grid {
                id: cardLayout
                x: 16
                y: 16
                width: parent.width - 32
                columns: body.wide ? 2 : 1
                columnSpacing: 24
                rowSpacing: 24
                readonly property real cellWidth: body.wide ? (width - 24) / 2 : width

                Column {
                    width: cardLayout.cellWidth
                    spacing: 16
                    PeopleField {
                        objectName: "membersField"
                        width: parent.width
                        label: "Thành viên"
                        icon: "group"
                        placeholder: "Chưa thêm thành viên"
                        chosen: body.form ? body.form.members : null
                        people: body.form ? body.form.memberSearch : null
                        open: body.openField === "members"
                        onToggleRequested: body.openField = body.openField === "members" ? "" : "members"
                        onPersonTapped: personId => { if (body.form) body.form.toggleMember(personId) }
                        onRemoveRequested: personId => { if (body.form) body.form.removeMember(personId) }
                    }
                    PeopleField {
                        objectName: "ownersField"
                        width: parent.width
                        label: "Người giao việc"
                        icon: "account"
                        placeholder: "Mặc định là bạn — bấm để đổi"
                        chosen: body.form ? body.form.owners : null
                        people: body.form ? body.form.ownerSearch : null
                        open: body.openField === "owners"
                        onToggleRequested: body.openField = body.openField === "owners" ? "" : "owners"
                        onPersonTapped: personId => { if (body.form) body.form.toggleOwner(personId) }
                        onRemoveRequested: personId => { if (body.form) body.form.removeOwner(personId) }
                    }
                    Column {
                        width: parent.width
                        spacing: 8
                        FormLabel {
                            icon: "clock"
                            text: "Hạn chót"
                        }
                        DueCard {
                            width: parent.width
                            hasDue: body.form !== null && body.form.hasDue
                            dateLine: body.form ? body.form.dueDateLine : ""
                            timeLine: body.form ? body.form.dueTimeLine : ""
                            onPickRequested: body.dueRequested()
                        }
                        DueChipRow {
                            width: parent.width
                            chipList: body.form ? body.form.dueChips : []
                            onChipTapped: index => { if (body.form) body.form.applyDueChip(index) }
                        }
                    }
                }
                PriorityField {
                    width: cardLayout.cellWidth
                    options: body.form ? body.form.priorityOptions : []
                    value: body.form ? body.form.priority : ""
                    onChosen: value => { if (body.form) body.form.priority = value }
                }
            }
        }

        Rectangle {
            visible: body.form !== null && !body.form.editing
            width: parent.width
            height: 1
            color: AppTheme.divider
        }
        SubtaskDraftList {
            objectName: "subtaskDrafts"
            visible: body.form !== null && !body.form.editing
            width: parent.width
            drafts: body.form ? body.form.drafts : null
            onEditRequested: position => body.subtaskRequested(position)
            onRemoveRequested: position => { if (body.form) body.form.removeDraft(position) }
        }
    }
}
