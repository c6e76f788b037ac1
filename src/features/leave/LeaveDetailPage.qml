pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Leave

// "/leaves/:id": one leave request. Its approver approves it or rejects it with an optional note while
// it waits; its requester withdraws it while it waits, or once approved until it starts.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property color toneColor: [AppTheme.brand, AppTheme.danger, AppTheme.textSecondary, AppTokens.warning][detail.tone]

    objectName: "leaveDetailPage"
    color: AppTheme.pageBackground

    LeaveDetailState {
        id: detail
        requestId: page.routeArgs && page.routeArgs.id ? String(page.routeArgs.id) : ""
        onFailed: (message) => ToastController.showAppError(message)
    }

    Component {
        id: rejectDialog
        LeaveRejectDialog {}
    }
    function askReject() {
        if (detail.busy)
            return
        const dialog = rejectDialog.createObject(page)
        dialog.finished.connect(function (note) {
            if (typeof note === "string")
                detail.reject(note)
            dialog.destroy()
        })
        dialog.open()
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        LeaveIconButton {
            id: back
            objectName: "pageBackButton"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: page.router !== null && page.router.canPop
            iconName: "arrow-left"
            tooltip: "Quay lại"
            onClicked: page.router.pop()
        }
        AppText {
            x: back.visible ? back.x + back.width + 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Chi tiết đơn"
            role: AppTheme.titleLarge
            font.weight: Font.Bold
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: detail.status === LeaveDetailState.Loading
        visible: running
    }
    AppText {
        objectName: "leaveDetailMessage"
        anchors.centerIn: parent
        visible: detail.status === LeaveDetailState.Failed || detail.status === LeaveDetailState.Missing
        text: detail.status === LeaveDetailState.Failed ? "Không tải được đơn." : "Không tìm thấy đơn."
        color: AppTheme.textSecondary
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: detail.status === LeaveDetailState.Loaded
        contentHeight: content.height + 32
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            width: Math.min(flick.width - 32, 640)
            x: (flick.width - width) / 2
            y: 16
            spacing: 14

            Item {
                width: parent.width
                height: 56
                Rectangle {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    width: 48
                    height: 48
                    radius: 24
                    color: AppTheme.alpha(AppTheme.brand, 0.12)
                    AppIcon { anchors.centerIn: parent; name: detail.typeIcon; size: 24; color: AppTheme.brand }
                }
                AppText {
                    objectName: "leaveDetailType"
                    anchors.left: badge.right
                    anchors.leftMargin: 12
                    anchors.right: pill.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: detail.typeLabel
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.titleLarge.size
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: pill
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: pillText.implicitWidth + 20
                    height: 28
                    radius: 14
                    color: AppTheme.alpha(page.toneColor, 0.12)
                    AppText { id: pillText; objectName: "leaveDetailStatus"; anchors.centerIn: parent; text: detail.statusLabel; color: page.toneColor; font.weight: Font.Bold }
                }
            }

            Repeater {
                model: detail.rows
                delegate: Row {
                    id: infoRow
                    required property var modelData
                    objectName: "leaveDetailRow"
                    property string label: modelData.label
                    width: content.width
                    spacing: 10
                    AppIcon { name: infoRow.modelData.icon; size: 20; color: AppTheme.textSecondary }
                    AppText { width: 92; text: infoRow.modelData.label; color: AppTheme.textSecondary }
                    TextEdit {
                        objectName: "leaveDetailValue"
                        width: content.width - 92 - 20 - 20
                        text: infoRow.modelData.value
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        color: AppTheme.textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodyLarge.size
                    }
                }
            }

            Column {
                objectName: "leaveDetailActions"
                visible: detail.mayDecide || detail.mayWithdraw
                width: parent.width
                spacing: 10
                AppText {
                    objectName: "leaveDetailApproverNote"
                    visible: detail.mayDecide
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Bạn là người duyệt đơn này"
                    color: AppTheme.textSecondary
                }
                AppDialogButton {
                    objectName: "leaveApprove"
                    visible: detail.mayDecide
                    width: parent.width
                    height: 52
                    text: "Duyệt đơn"
                    iconName: "success"
                    enabled: !detail.busy
                    onClicked: detail.approve()
                }
                AppDialogButton {
                    objectName: "leaveReject"
                    visible: detail.mayDecide
                    width: parent.width
                    height: 48
                    kind: "cancel"
                    textColor: AppTheme.danger
                    text: "Từ chối đơn"
                    iconName: "no-entry"
                    enabled: !detail.busy
                    onClicked: page.askReject()
                }
                Item { visible: detail.mayDecide && detail.mayWithdraw; width: 1; height: 12 }
                AppDialogButton {
                    objectName: "leaveWithdraw"
                    visible: detail.mayWithdraw
                    width: parent.width
                    height: 52
                    kind: "cancel"
                    textColor: AppTheme.danger
                    text: "Rút đơn"
                    iconName: "undo"
                    enabled: !detail.busy
                    onClicked: detail.askWithdraw()
                }
            }
        }
    }
}
