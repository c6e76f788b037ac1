pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// The coming occurrences of a series, each with a switch: off skips it, on again restores it. Content
// of an adaptive sheet; whoever opens it calls start(event), and the sheet reads the event's skips
// itself: while they load, or when they fail to, it lists nothing to flip. "Lưu" closes the sheet with
// {restore, skip}, every other way answers nothing.
LeavePickerShell {
    id: root

    function start(event) { occurrences.start(event) }

    objectName: "manageOccurrencesSheet"
    icon: "sync"
    title: "Các buổi sắp tới"
    subtitle: "Tắt buổi nào thì buổi đó không diễn ra"

    OccurrencesSheetState { id: occurrences }

    Item { width: root.width; height: 8 }
    Column {
        objectName: "occurrencesLoading"
        visible: occurrences.status === OccurrencesSheetState.Loading
        width: root.width
        height: visible ? 80 : 0
        spacing: 8
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Đang tải các buổi…"
            textFormat: Text.PlainText
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
        }
    }
    Column {
        objectName: "occurrencesFailed"
        visible: occurrences.status === OccurrencesSheetState.Failed
        width: root.width
        height: visible ? implicitHeight + 16 : 0
        topPadding: 8
        spacing: 10
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Không tải được các buổi đã bỏ."
            textFormat: Text.PlainText
            color: AppTheme.danger
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
        }
        AppDialogButton {
            objectName: "occurrencesRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Thử lại"
            onClicked: occurrences.retry()
        }
    }
    Text {
        objectName: "occurrencesEmpty"
        visible: occurrences.status === OccurrencesSheetState.Ready && occurrences.rows.length === 0
        width: root.width
        height: visible ? 80 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "Chuỗi lặp này không còn buổi nào sắp tới."
        textFormat: Text.PlainText
        color: AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
    }
    Repeater {
        model: occurrences.rows
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            readonly property color tone: modelData.willSkip ? AppTheme.danger : AppTheme.brand
            objectName: "occurrenceRow"
            width: root.width
            height: 66
            activeFocusOnTab: true
            Accessible.role: Accessible.CheckBox
            Accessible.name: modelData.dayText
            Accessible.checked: !modelData.willSkip
            Keys.onSpacePressed: occurrences.toggle(index)
            Keys.onReturnPressed: occurrences.toggle(index)

            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 3
                anchors.bottomMargin: 3
                radius: 14
                color: row.modelData.changed ? AppTheme.alpha(row.tone, 0.08) : "transparent"
                border.width: row.modelData.changed || row.activeFocus ? (row.activeFocus ? 2 : 1) : 0
                border.color: row.activeFocus ? AppTheme.brand : row.tone

                Rectangle {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 10
                    color: AppTheme.alpha(row.tone, 0.12)
                    Column {
                        anchors.centerIn: parent
                        AppText { anchors.horizontalCenter: parent.horizontalCenter; text: row.modelData.weekday; color: row.tone; role: AppTheme.labelSmall }
                        AppText { anchors.horizontalCenter: parent.horizontalCenter; text: String(row.modelData.dayNumber); color: row.tone; font.weight: Font.Bold }
                    }
                }
                Column {
                    x: 66
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 66 - 64
                    spacing: 2
                    Row {
                        spacing: 6
                        AppText {
                            text: row.modelData.dayText
                            font.weight: Font.Bold
                            font.strikeout: row.modelData.willSkip
                            color: row.modelData.willSkip ? AppTheme.textSecondary : AppTheme.textPrimary
                        }
                        OccurrenceBadge { visible: row.modelData.tag !== ""; text: row.modelData.tag; tone: AppTheme.brand }
                    }
                    Row {
                        spacing: 6
                        AppText {
                            text: row.modelData.timeText + (row.modelData.willSkip ? " · Đã bỏ" : "")
                            color: AppTheme.textSecondary
                            role: AppTheme.labelMedium
                        }
                        OccurrenceBadge {
                            visible: row.modelData.changed
                            text: row.modelData.willSkip ? "sẽ bỏ" : "sẽ mở lại"
                            tone: row.tone
                        }
                    }
                }
                AppSwitch {
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    checked: !row.modelData.willSkip
                    enabled: false
                    opacity: 1
                    focusPolicy: Qt.NoFocus
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: occurrences.toggle(row.index)
            }
        }
    }
    Text {
        objectName: "occurrencesHidden"
        visible: occurrences.hiddenNote !== ""
        width: root.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 6
        wrapMode: Text.Wrap
        text: occurrences.hiddenNote
        textFormat: Text.PlainText
        color: AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodySmall.size
    }
    Item { width: root.width; height: 8 }
    // The summary and the buttons stay in view however long the list is.
    footerItems: [
        Rectangle { visible: occurrences.rows.length > 0; width: root.width; height: 1; color: AppTheme.divider },
        Item {
            visible: occurrences.rows.length > 0
            width: root.width
            height: visible ? 68 : 0
            Text {
                objectName: "occurrencesSummary"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: occurrences.summary !== "" ? occurrences.summary : "Chưa đổi buổi nào"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: occurrences.summary !== "" ? AppTheme.textPrimary : AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                font.weight: occurrences.summary !== "" ? Font.Bold : Font.Normal
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppDialogButton { kind: "cancel"; text: "Huỷ"; onClicked: root.close() }
                AppDialogButton {
                    objectName: "occurrencesSave"
                    text: "Lưu"
                    enabled: occurrences.canSave
                    onClicked: if (root.sheet) root.sheet.closeWith(occurrences.result())
                }
            }
        }
    ]
}
