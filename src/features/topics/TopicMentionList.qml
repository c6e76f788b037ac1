pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Topics

// The mention suggestions above the banners: "Tất cả" and the members matching the query, the
// highlighted row tinted green; a tap inserts.
Rectangle {
    id: box

    property TopicThread thread
    readonly property var candidates: thread ? thread.mentionCandidates : []

    objectName: "topicMentionList"
    visible: thread !== null && thread.mentionOpen && candidates.length > 0
    height: visible ? Math.min(200, candidates.length * 48) : 0
    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }

    ListView {
        id: rows
        anchors.fill: parent
        anchors.topMargin: 1
        clip: true
        model: box.candidates
        currentIndex: box.thread ? box.thread.mentionIndex : 0
        highlightMoveDuration: 120
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            readonly property bool current: box.thread !== null && box.thread.mentionIndex === index
            objectName: "mentionRow"
            width: rows.width
            height: 48
            color: current ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent"
            UserAvatar {
                id: face
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                radius: 15
                imageUrl: row.modelData.avatarUrl
                displayName: row.modelData.name
            }
            Text {
                anchors.left: face.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.name
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(14)
                font.weight: row.current ? Font.Bold : Font.Medium
                color: AppTheme.textPrimary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (box.thread) box.thread.insertMention(row.index)
            }
        }
    }
}
