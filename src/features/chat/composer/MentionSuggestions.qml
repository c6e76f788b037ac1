pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The members to mention after "@": "@Tất cả" first when the query offers it, then the matching
// members; the highlighted row stays in view. At most 220 px high, scrolling when longer.
Rectangle {
    id: suggestions

    required property Composer composer
    readonly property int rowHeight: 52

    objectName: "mentionSuggestions"
    visible: composer.mentionOpen && list.count > 0
    implicitHeight: visible ? Math.min(220, list.count * rowHeight) + 1 : 0
    color: AppTheme.dark ? AppTokens.chatBackground : AppTheme.surface
    clip: true

    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }

    ListView {
        id: list
        objectName: "mentionList"
        y: 1
        width: parent.width
        height: parent.height - 1
        model: suggestions.composer.mentionRows
        readonly property int highlighted: Math.max(0, Math.min(suggestions.composer.mentionIndex, count - 1))
        onHighlightedChanged: {
            const target = Math.max(0, Math.min(highlighted * suggestions.rowHeight, contentHeight - height))
            scroller.to = target
            scroller.restart()
        }
        NumberAnimation { id: scroller; target: list; property: "contentY"; duration: 120; easing.type: Easing.OutCubic }

        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            readonly property bool isHighlighted: index === list.highlighted
            width: ListView.view.width
            height: suggestions.rowHeight
            color: isHighlighted ? AppTheme.alpha(AppTheme.brand, 0.10) : "transparent"

            Item {
                id: lead
                x: 16
                width: 36
                height: 36
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    visible: row.modelData.all
                    radius: width / 2
                    color: AppTheme.alpha(AppTheme.brand, 0.12)
                    Text {
                        anchors.centerIn: parent
                        text: "@"
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16 // fixed: avatar glyph, sized with the avatar
                        font.weight: Font.Bold
                        color: AppTheme.brand
                    }
                }
                UserAvatar {
                    anchors.centerIn: parent
                    visible: !row.modelData.all
                    radius: 18
                    imageUrl: row.modelData.avatarUrl
                    displayName: row.modelData.displayName
                    tapAction: () => suggestions.composer.insertCandidate(row.index)
                }
            }
            Column {
                anchors.left: lead.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: row.modelData.all ? "@Tất cả" : row.modelData.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(14)
                    font.weight: row.isHighlighted ? Font.DemiBold : Font.Medium
                    color: row.isHighlighted || row.modelData.all ? AppTheme.brand : AppTheme.textPrimary
                }
                Text {
                    visible: row.modelData.all
                    text: "Nhắc tới tất cả mọi người"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySmall.size
                    color: AppTheme.textSecondary
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: suggestions.composer.insertCandidate(row.index)
            }
            FocusableArea {
                anchors.fill: parent
                radius: 0
                name: row.modelData.all ? "@Tất cả" : row.modelData.displayName
                onActivated: suggestions.composer.insertCandidate(row.index)
            }
        }
    }
}
