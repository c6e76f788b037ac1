pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// The shift-swap request sheet, in two steps: the requester's day, then the colleague with the day the
// sheet works out for them. Content of an adaptive sheet; whoever opens it calls start(rosterId, day)
// (an invalid day starts at the first step).
LeavePickerShell {
    id: root

    function start(rosterId, fromDate) { swap.start(rosterId, fromDate) }

    objectName: "dutySwapSheet"
    icon: "sync"
    title: "Xin đổi ca"
    subtitle: swap.subtitle

    DutySwapSheetState {
        id: swap
        onSent: (message) => {
            ToastController.showAppSuccess(message)
            root.close()
        }
        onRefused: (message) => ToastController.showAppError(message)
    }

    Item { width: root.width; height: 8 }

    Repeater {
        model: swap.step === DutySwapSheetState.MyDate ? swap.days : []
        delegate: LeavePickerTile {
            id: dayTile
            required property var modelData
            objectName: "swapDayTile"
            width: root.width
            title: modelData.title
            selected: modelData.selected
            AppIcon {
                name: "calendar"
                size: 24
                color: dayTile.selected ? AppTheme.brand : AppTheme.textSecondary
            }
            onTapped: swap.pickDay(modelData.date)
        }
    }
    Repeater {
        model: swap.step === DutySwapSheetState.Colleague ? swap.colleagues : []
        delegate: LeavePickerTile {
            id: personTile
            required property var modelData
            objectName: "swapColleagueTile"
            width: root.width
            title: modelData.name
            subtitle: modelData.subtitle
            selected: modelData.selected
            LeavePickerAvatar {
                displayName: personTile.modelData.name
                avatarUrl: personTile.modelData.avatarUrl
                selected: personTile.selected
            }
            onTapped: swap.pickColleague(modelData.id)
        }
    }
    Text {
        objectName: "swapEmptyText"
        visible: swap.emptyText !== ""
        width: root.width
        height: visible ? 72 : 0
        leftPadding: 24
        rightPadding: 24
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: swap.emptyText
        textFormat: Text.PlainText
        color: AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
    }

    Item { width: root.width; height: 8 }
    // The footer stays in view however long the list above it is.
    footerItems: [
        Rectangle { width: root.width; height: 1; color: AppTheme.divider },

        // The footer: the summary, the way back (or out) and the step's button.
        Item {
            width: root.width
            height: 68
            Text {
                objectName: "swapSummary"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: swap.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppDialogButton {
                    objectName: "swapSecondary"
                    kind: "cancel"
                    readonly property bool goesBack: swap.step === DutySwapSheetState.Colleague && !swap.openedWithDay
                    text: goesBack ? "Quay lại" : "Huỷ"
                    onClicked: goesBack ? swap.back() : root.close()
                }
                AppDialogButton {
                    id: primary
                    objectName: "swapPrimary"
                    readonly property bool sending: swap.step === DutySwapSheetState.Colleague
                    text: swap.busy ? "" : (sending ? "Gửi yêu cầu" : "Tiếp tục")
                    enabled: sending ? swap.canSend : swap.canContinue
                    onClicked: sending ? swap.send() : swap.next()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        visible: swap.busy
                        running: swap.busy
                    }
                }
            }
        }
    ]
}
