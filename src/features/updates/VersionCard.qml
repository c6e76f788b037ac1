pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One release of the update history: "Phiên bản …" with its badge and date, its title and its bullets.
Rectangle {
    id: card

    property string versionName
    property string date
    property string title
    property var bullets: []
    property bool installed
    property bool latest

    objectName: "versionCard"
    height: content.implicitHeight + 32
    radius: 16
    color: AppTheme.surface
    border.width: card.installed ? 1 : 0
    border.color: AppTheme.alpha(AppTheme.brand, 0.5)

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32

        Item {
            width: parent.width
            height: Math.max(nameText.height, badge.height, dateText.height)
            AppText {
                id: nameText
                objectName: "versionName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - badge.width - dateText.width - 16)
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
                text: "Phiên bản " + card.versionName
            }
            Rectangle {
                id: badge
                objectName: "versionBadge"
                visible: card.installed || card.latest
                anchors.left: nameText.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? badgeText.implicitWidth + 16 : 0
                height: 22
                radius: 11
                color: card.installed ? AppTheme.alpha(AppTheme.brand, 0.15) : "transparent"
                border.width: card.installed ? 0 : 1
                border.color: AppTheme.alpha(AppTheme.brand, 0.5)
                AppText {
                    id: badgeText
                    objectName: "versionBadgeText"
                    anchors.centerIn: parent
                    color: AppTheme.brand
                    font.pixelSize: AppTheme.scaled(11)
                    font.weight: Font.Bold
                    text: card.installed ? "Đang dùng" : (card.latest ? "Mới nhất" : "")
                }
            }
            AppText {
                id: dateText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.date !== ""
                width: visible ? implicitWidth : 0
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: card.date
            }
        }
        Item { width: 1; height: 10; visible: card.title !== "" }
        AppText {
            objectName: "versionTitle"
            visible: card.title !== ""
            width: parent.width
            wrapMode: Text.Wrap
            font.weight: Font.Bold
            text: card.title
        }
        Item { width: 1; height: 6 }
        Repeater {
            model: card.bullets
            delegate: Item {
                id: bulletRow
                required property string modelData
                width: content.width
                height: bulletText.height + 12
                AppIcon {
                    y: 6
                    name: "check-circle"
                    size: 18
                    color: AppTheme.brand
                }
                AppText {
                    id: bulletText
                    objectName: "versionBullet"
                    x: 26
                    y: 6
                    width: bulletRow.width - 26
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.4
                    text: bulletRow.modelData
                }
            }
        }
        AppText {
            objectName: "versionNoNotes"
            visible: card.bullets.length === 0
            topPadding: 6
            color: AppTheme.textSecondary
            text: "Không có mô tả chi tiết cho bản này."
        }
    }
}
