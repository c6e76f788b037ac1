pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The people offered for the "@" being typed, at most 220 px tall; never takes the keyboard.
ListView {
    id: view
    property var suggestions: []
    property int selected: 0
    signal chosen(int index)

    objectName: "mentionSuggestions"
    height: Math.min(220, count * 48)
    clip: true
    focus: false
    activeFocusOnTab: false
    interactive: contentHeight > height
    model: suggestions
    onSelectedChanged: {
        const target = Math.max(0, Math.min(selected * 48, contentHeight - height))
        scrollTo.to = target
        scrollTo.restart()
    }
    NumberAnimation { id: scrollTo; target: view; property: "contentY"; duration: 120; easing.type: Easing.OutQuad }

    delegate: Rectangle {
        id: row
        required property var modelData
        required property int index
        readonly property bool current: row.index === Math.max(0, Math.min(view.selected, view.count - 1))
        width: view.width
        height: 48
        color: current ? AppTheme.alpha(TaskColors.accent, 0.1) : "transparent"
        UserAvatar {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 32; height: 32
            radius: 16
            imageUrl: row.modelData.avatarUrl
            displayName: row.modelData.displayName
            tapAction: function () { view.chosen(row.index) }
        }
        AppText {
            x: 54
            width: parent.width - 66
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            font.pixelSize: AppTheme.scaled(14)
            font.weight: row.current ? Font.DemiBold : Font.Medium
            color: row.current ? TaskColors.accent : AppTheme.textPrimary
            text: row.modelData.displayName
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: view.chosen(row.index) }
    }
}
