import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.ChannelStats

// "Danh sách Ads ID" of the period shown: "Lấy danh sách" collects the IDs the channel's posts name and
// opens them in the dialog; a small spinner replaces the button until the dialog closes.
StatsCard {
    id: card

    required property BotStats stats
    readonly property AdsIdDialog adsDialog: dialog

    AdsIdCardState {
        id: cardState
        stats: card.stats
        onEntriesReady: (ids) => {
            dialog.list.ids = ids
            dialog.open()
        }
    }

    AdsIdDialog {
        id: dialog
        onClosed: cardState.dialogClosed()
    }

    Item {
        width: parent.width
        height: Math.max(44, texts.implicitHeight)

        AppIcon {
            id: icon
            name: "clipboard-list"
            size: 22
            color: AppTheme.brand
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 10
            anchors.right: action.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: "Danh sách Ads ID"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(15)
                font.bold: true
                color: AppTheme.textPrimary
            }
            Text {
                objectName: "adsPeriod"
                width: parent.width
                text: cardState.periodText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
                color: AppTheme.textSecondary
            }
        }
        Item {
            id: action
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: fetch.implicitWidth
            height: 36
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: cardState.loading
                running: visible
            }
            AbstractButton {
                id: fetch
                objectName: "adsFetch"
                anchors.fill: parent
                visible: !cardState.loading
                implicitWidth: implicitContentWidth + 28
                Accessible.name: "Lấy danh sách"
                onClicked: cardState.fetch()
                background: Rectangle {
                    radius: 18
                    color: AppTheme.alpha(AppTheme.brand, fetch.hovered ? 0.22 : 0.14)
                    border.width: fetch.visualFocus ? 2 : 0
                    border.color: AppTheme.brand
                }
                contentItem: Text {
                    text: "Lấy danh sách"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    font.weight: Font.DemiBold
                    color: AppTheme.brand
                }
            }
        }
    }
}
