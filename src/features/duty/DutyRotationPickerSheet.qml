pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// Who is on duty on each weekday, Monday to Saturday: the overview, and per weekday a searchable list
// of people. Content of an adaptive sheet; whoever opens it calls start(assignments); "Xong" closes the
// sheet with the assignments ([{weekday, id, displayName, avatarUrl, role}]), every other way answers
// nothing.
LeavePickerShell {
    id: root

    function start(assignments) { rotationState.start(assignments) }

    objectName: "dutyRotationPicker"
    icon: "calendar"
    title: rotationState.title
    subtitle: rotationState.subtitle

    DutyRotationSheetState { id: rotationState }

    Item { width: root.width; height: 8 }

    // The overview.
    Repeater {
        model: rotationState.picking === 0 ? rotationState.weekdays : []
        delegate: LeavePickerTile {
            id: dayRow
            required property var modelData
            objectName: "rotationWeekday"
            width: root.width
            title: modelData.label
            subtitle: modelData.name
            selected: modelData.assigned
            Item {
                implicitWidth: 40
                implicitHeight: 40
                LeavePickerAvatar {
                    visible: dayRow.modelData.assigned
                    displayName: dayRow.modelData.name
                    avatarUrl: dayRow.modelData.avatarUrl
                    selected: true
                }
                AppIcon {
                    visible: !dayRow.modelData.assigned
                    anchors.centerIn: parent
                    name: "person"
                    size: 22
                    color: AppTheme.textSecondary
                }
            }
            onTapped: rotationState.openWeekday(modelData.weekday)
        }
    }

    // Picking a person for one weekday.
    BusyIndicator {
        visible: rotationState.picking !== 0 && rotationState.loading
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
        height: visible ? implicitHeight : 0
    }
    Text {
        visible: rotationState.picking !== 0 && rotationState.failed
        width: root.width
        height: visible ? 72 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "Không tải được danh sách nhân sự."
        textFormat: Text.PlainText
        color: AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
    }
    Column {
        visible: rotationState.picking !== 0 && !rotationState.loading && !rotationState.failed
        width: root.width
        spacing: 0
        PickerSearchField {
            id: search
            objectName: "rotationSearch"
            x: 16
            width: parent.width - 32
            placeholderText: "Tìm theo tên hoặc phòng ban"
            onTextChanged: rotationState.setQuery(text)
        }
        Item { width: parent.width; height: 6 }
        LeavePickerTile {
            objectName: "rotationClear"
            visible: rotationState.showClear
            height: visible ? implicitHeight : 0
            width: parent.width
            title: "Bỏ gán thứ này"
            subtitle: rotationState.clearSubtitle
            AppIcon { name: "no-entry"; size: 22; color: AppTheme.danger }
            onTapped: rotationState.clearWeekday()
        }
        Repeater {
            model: rotationState.people
            delegate: LeavePickerTile {
                id: personRow
                required property var modelData
                objectName: "rotationPerson"
                width: root.width
                title: modelData.name
                subtitle: modelData.department
                selected: modelData.selected
                LeavePickerAvatar {
                    displayName: personRow.modelData.name
                    avatarUrl: personRow.modelData.avatarUrl
                    selected: personRow.selected
                }
                onTapped: rotationState.assign(modelData.id)
            }
        }
        Text {
            visible: rotationState.people.length === 0
            width: root.width
            height: visible ? 64 : 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Không tìm thấy ai phù hợp."
            textFormat: Text.PlainText
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
        }
    }

    Item { width: root.width; height: 8 }
    // The footer stays in view however long the list above it is.
    footerItems: [
        Rectangle { width: root.width; height: 1; color: AppTheme.divider },
        Item {
            width: root.width
            height: 68
            visible: !(rotationState.picking !== 0 && (rotationState.loading || rotationState.failed))
            Text {
                objectName: "rotationCount"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: rotationState.picking === 0 ? rotationState.countText : rotationState.pickingLabel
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
                AppDialogButton {
                    kind: "cancel"
                    text: rotationState.picking === 0 ? "Huỷ" : "Quay lại"
                    onClicked: {
                        if (rotationState.picking === 0) {
                            root.close()
                        } else {
                            search.text = ""
                            rotationState.backToOverview()
                        }
                    }
                }
                AppDialogButton {
                    objectName: "rotationDone"
                    visible: rotationState.picking === 0
                    enabled: rotationState.canFinish
                    text: "Xong"
                    onClicked: if (root.sheet) root.sheet.closeWith(rotationState.result())
                }
            }
        }
    ]

    // A weekday opens with an empty search.
    Connections {
        target: rotationState
        function onChanged() {
            if (rotationState.picking === 0 && search.text !== "")
                search.text = ""
        }
    }
}
