pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Leave

// The approver sheet ("Chọn người duyệt", the board's pool) and the handover sheet ("Chọn người nhận
// bàn giao", everyone else, searchable by name or department); a tap answers the person
// {id, displayName, avatarUrl, role}. Content of an adaptive sheet; whoever opens it calls
// start(kind, currentId).
LeavePickerShell {
    id: root

    property int kind: LeavePeopleSheetState.Approver
    readonly property bool handover: kind === LeavePeopleSheetState.Handover

    function start(kind, currentId) {
        root.kind = kind
        people.start(kind, currentId)
    }

    objectName: handover ? "leaveHandoverPicker" : "leaveApproverPicker"
    icon: handover ? "account-plus" : "shield-check"
    title: handover ? "Chọn người nhận bàn giao" : "Chọn người duyệt"
    subtitle: handover ? "Người tiếp nhận công việc khi bạn vắng" : "Ban Giám Đốc"

    LeavePeopleSheetState { id: people }

    Item {
        visible: root.handover
        width: root.width
        height: visible ? 60 : 0
        PickerSearchField {
            id: search
            objectName: "leaveHandoverSearch"
            x: 16
            y: 12
            width: parent.width - 32
            placeholderText: "Tìm theo tên hoặc phòng ban"
            onTextChanged: people.setQuery(text)
        }
    }
    BusyIndicator {
        x: (root.width - width) / 2
        visible: people.status === LeavePeopleSheetState.Loading
        height: visible ? 48 : 0
        running: visible
    }
    AppText {
        objectName: "leavePeopleMessage"
        visible: text !== ""
        width: root.width
        height: visible ? 64 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: AppTheme.textSecondary
        text: people.status === LeavePeopleSheetState.Failed
              ? (root.handover ? "Không tải được danh sách nhân sự." : "Không tải được danh sách người duyệt.")
              : people.status === LeavePeopleSheetState.Ready && root.handover && people.rows.length === 0
              ? "Không tìm thấy ai phù hợp." : ""
    }
    Repeater {
        model: people.status === LeavePeopleSheetState.Ready ? people.rows : []
        delegate: LeavePickerTile {
            id: tile
            required property var modelData
            objectName: "leavePersonTile"
            width: root.width
            title: modelData.displayName
            subtitle: modelData.subtitle
            selected: modelData.selected
            LeavePickerAvatar {
                displayName: tile.modelData.displayName
                avatarUrl: tile.modelData.avatarUrl
                selected: tile.selected
            }
            onTapped: {
                if (root.sheet)
                    root.sheet.closeWith({ id: tile.modelData.id, displayName: tile.modelData.displayName,
                                           avatarUrl: tile.modelData.avatarUrl, role: tile.modelData.role })
            }
        }
    }
    Item { width: root.width; height: 12 }
}
