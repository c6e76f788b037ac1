pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.ChannelStats

// The Ads IDs found: their count, one numbered row per ID in a monospace font, and "CSV", "Excel" and
// "Chép" (all three disabled without IDs). The dialog stays open after each action.
Popup {
    id: dialog

    readonly property AdsIdDialogState list: listState

    AdsIdDialogState { id: listState }

    objectName: "adsIdDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    height: Math.min((parent ? parent.height : 600) * 0.82, 120 + 56 + 72 + Math.max(120, rows.contentHeight))
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    background: Rectangle {
        radius: 20
        color: AppTheme.dialogSurface
        PopupShadow { z: -1; anchors.fill: parent; radius: 20; visible: !AppTheme.dark }
    }

    Item {
        anchors.fill: parent

        Item {
            id: header
            width: parent.width
            height: 72
            Column {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: "Danh sách Ads ID"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(17)
                    font.bold: true
                    color: AppTheme.textPrimary
                }
                Text {
                    objectName: "adsCount"
                    text: listState.countText
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    color: AppTheme.textSecondary
                }
            }
            AbstractButton {
                id: close
                objectName: "adsClose"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                Accessible.name: "Đóng"
                onClicked: dialog.close()
                background: Rectangle {
                    radius: 18
                    color: close.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                    border.width: close.visualFocus ? 2 : 0
                    border.color: AppTheme.brand
                }
                contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.textPrimary }
            }
        }

        Rectangle {
            id: columns
            anchors.top: header.bottom
            width: parent.width
            height: 36
            color: AppTheme.surfaceContainerLow
            Text {
                x: 16
                width: 60
                anchors.verticalCenter: parent.verticalCenter
                text: "STT"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(12)
                font.bold: true
                color: AppTheme.textSecondary
            }
            Text {
                x: 76
                anchors.verticalCenter: parent.verticalCenter
                text: "Ads ID"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(12)
                font.bold: true
                color: AppTheme.textSecondary
            }
        }

        ListView {
            id: rows
            objectName: "adsRows"
            anchors.top: columns.bottom
            anchors.bottom: footer.top
            width: parent.width
            clip: true
            model: listState.ids
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            delegate: Item {
                id: row
                required property string modelData
                required property int index
                width: ListView.view.width
                height: 40
                Text {
                    x: 16
                    width: 60
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(row.index + 1)
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    color: AppTheme.textSecondary
                }
                TextEdit {
                    x: 76
                    width: parent.width - 92
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    font.family: "monospace"
                    font.pixelSize: AppTheme.scaled(13)
                    color: AppTheme.textPrimary
                    selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                }
                Rectangle {
                    x: 16
                    width: parent.width - 32
                    anchors.bottom: parent.bottom
                    height: 1
                    color: AppTheme.divider
                }
            }

            Text {
                objectName: "adsEmpty"
                anchors.centerIn: parent
                visible: listState.count === 0
                text: "Không tìm thấy Ads ID nào"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                color: AppTheme.textSecondary
            }
        }

        Row {
            id: footer
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            x: 16
            width: parent.width - 32
            height: 40
            spacing: 8
            readonly property real cell: (width - 2 * spacing) / 3
            FooterButton { objectName: "adsCsv"; label: "CSV"; iconName: "tray-arrow-down"; onClicked: listState.exportCsv() }
            FooterButton { objectName: "adsExcel"; label: "Excel"; iconName: "table"; onClicked: listState.exportExcel() }
            FooterButton { objectName: "adsCopy"; label: "Chép"; iconName: "content-copy"; filled: true; onClicked: listState.copy() }
        }
    }

    component FooterButton: AbstractButton {
        id: button
        property string label
        property string iconName
        property bool filled: false
        width: footer.cell
        height: 40
        enabled: listState.count > 0
        Accessible.name: label
        background: Rectangle {
            radius: AppTheme.buttonRadius
            color: button.filled ? (button.enabled ? AppTheme.brand : AppTokens.disabledButton) : "transparent"
            border.width: button.visualFocus ? 2 : (button.filled ? 0 : 1)
            border.color: button.visualFocus ? AppTheme.brand : AppTheme.border
            opacity: button.enabled ? 1 : 0.6
        }
        contentItem: Row {
            spacing: 6
            leftPadding: Math.max(0, (button.width - implicitWidth) / 2)
            AppIcon {
                name: button.iconName
                size: 18
                anchors.verticalCenter: parent.verticalCenter
                color: button.filled ? AppTheme.onBrand : (button.enabled ? AppTheme.brand : AppTheme.textFaint)
            }
            Text {
                text: button.label
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.titleSmall.size
                font.weight: Font.DemiBold
                color: button.filled ? AppTheme.onBrand : (button.enabled ? AppTheme.brand : AppTheme.textFaint)
            }
        }
    }
}
