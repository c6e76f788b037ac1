pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "Trạng thái xem": who has read up to the message (latest first, with when) and who has not, live.
Column {
    id: content

    property AdaptiveSheet sheet
    property string groupId
    property date createdAt

    objectName: "seenBy"
    width: parent ? parent.width : 400
    bottomPadding: 12

    GroupReadStatesWatch { id: statesWatch; groupId: content.groupId }
    SeenByModel { id: seenModel; states: statesWatch.value; createdAt: content.createdAt }

    Text {
        x: 20
        height: 48
        verticalAlignment: Text.AlignVCenter
        text: "Trạng thái xem"
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(17)
        font.bold: true
        color: AppTheme.textPrimary
    }
    Rectangle { width: content.width; height: 1; color: AppTheme.divider }

    component SectionHeader: Text {
        x: 20
        textFormat: Text.PlainText
        height: 36
        verticalAlignment: Text.AlignVCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.labelMedium.size
        font.weight: Font.DemiBold
        color: AppTheme.textSecondary
    }

    SectionHeader { objectName: "seenHeader"; visible: seenModel.seen.length > 0; text: seenModel.seenHeader }
    Repeater {
        model: seenModel.seen
        delegate: Item {
            id: seenRow
            required property var modelData
            width: content.width
            height: 56
            UserAvatar { id: a; x: 20; anchors.verticalCenter: parent.verticalCenter; radius: 18; imageUrl: seenRow.modelData.avatarUrl; displayName: seenRow.modelData.name }
            Column {
                anchors.left: a.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                Text { text: seenRow.modelData.name; textFormat: Text.PlainText; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.bodyLarge.size; color: AppTheme.textPrimary }
                Text { textFormat: Text.PlainText; text: seenRow.modelData.detail; font.family: AppTheme.fontFamily; font.pixelSize: AppTheme.bodySmall.size; color: AppTheme.textSecondary }
            }
        }
    }
    SectionHeader { objectName: "notSeenHeader"; visible: seenModel.notSeen.length > 0; text: seenModel.notSeenHeader }
    Repeater {
        model: seenModel.notSeen
        delegate: Item {
            id: notSeenRow
            required property var modelData
            width: content.width
            height: 52
            UserAvatar { id: b; x: 20; opacity: 0.45; anchors.verticalCenter: parent.verticalCenter; radius: 18; imageUrl: notSeenRow.modelData.avatarUrl; displayName: notSeenRow.modelData.name }
            Text {
                anchors.left: b.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: notSeenRow.modelData.name
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLarge.size
                color: AppTheme.onSurfaceVariant
            }
        }
    }
}
