pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// Who takes part in an event. Content of an adaptive sheet; whoever opens it calls start(people)
// ([{id, displayName, avatarUrl, role}]); "Xong" closes the sheet with the ticked people in ticking
// order, every other way answers nothing.
LeavePickerShell {
    id: root

    function start(people) { participants.start(people) }

    objectName: "participantsPicker"
    icon: "group"
    title: "Chọn người tham gia"
    subtitle: "Ai được chọn sẽ thấy lịch và được bot nhắc khi tới giờ"
    steadyHeight: true

    ParticipantsSheetState { id: participants }

    Item { width: root.width; height: 10 }
    PickerSearchField {
        objectName: "participantsSearch"
        x: 16
        width: root.width - 32
        placeholderText: "Tìm theo tên hoặc phòng ban"
        onTextChanged: participants.setQuery(text)
    }
    Item { width: root.width; height: 6 }
    BusyIndicator {
        visible: participants.loading
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
        height: visible ? implicitHeight : 0
    }
    Repeater {
        model: participants.loading ? [] : participants.people
        delegate: LeavePickerTile {
            id: personRow
            required property var modelData
            objectName: "participantRow"
            width: root.width
            title: modelData.name
            subtitle: modelData.department
            selected: modelData.selected
            LeavePickerAvatar {
                displayName: personRow.modelData.name
                avatarUrl: personRow.modelData.avatarUrl
                selected: personRow.selected
            }
            onTapped: participants.toggle(modelData.id)
        }
    }
    Text {
        visible: !participants.loading && (participants.failed || participants.people.length === 0)
        width: root.width
        height: visible ? 64 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: participants.failed ? "Không tải được danh sách nhân sự." : "Không tìm thấy ai phù hợp."
        textFormat: Text.PlainText
        color: AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
    }
    Item { width: root.width; height: 8 }
    // The footer stays in view however long the list above it is.
    footerItems: [
        Rectangle { width: root.width; height: 1; color: AppTheme.divider },
        Item {
            width: root.width
            height: 68
            Text {
                objectName: "participantsCount"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: participants.countText
                textFormat: Text.PlainText
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppDialogButton { kind: "cancel"; text: "Huỷ"; onClicked: root.close() }
                AppDialogButton {
                    objectName: "participantsDone"
                    text: participants.doneText
                    onClicked: if (root.sheet) root.sheet.closeWith(participants.result())
                }
            }
        }
    ]
}
