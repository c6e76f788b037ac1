import QtQuick
import Kestrovane.Theme
import Kestrovane.Tasks

// One task of the list: priority dot, title (struck through when done) and the unread badge; the latest
// comment or the description's preview; the people, the subtask count and the due. Overdue tasks get a red
// border and glow, the selected one a green border and tint. TaskTileCard works the texts out and draws
// everything but the four texts below, which lie over it centred on its rows.
TaskTileCard {
    id: tile

    required property task task
    required property string taskId

    objectName: "taskTile"
    implicitHeight: 104
    record: task
    Accessible.role: Accessible.Button
    Accessible.name: tile.tileText.title
    Accessible.focusable: true
    Accessible.onPressAction: tile.tapped()

    AppText {
        objectName: "tileTitle"
        x: 30
        anchors.verticalCenter: tile.top
        anchors.verticalCenterOffset: 27
        width: tile.width - 44 - (tile.badgeWidth > 0 ? tile.badgeWidth + 8 : 0)
        elide: Text.ElideRight
        maximumLineCount: 1
        role: AppTheme.titleSmall
        font.strikeout: tile.tileText.struck
        text: tile.tileText.title
    }
    AppText {
        objectName: "tileSecondLine"
        x: tile.tileText.hasComment ? 35 : 14
        anchors.verticalCenter: tile.top
        anchors.verticalCenterOffset: 54
        width: tile.width - 28 - (tile.tileText.hasComment ? 21 : 0)
        elide: Text.ElideRight
        maximumLineCount: 1
        role: AppTheme.bodySmall
        font.weight: tile.tileText.unreadLine ? Font.DemiBold : Font.Normal
        color: tile.tileText.unreadLine ? AppTheme.textPrimary : AppTheme.onSurfaceVariant
        text: tile.tileText.secondLine
    }
    AppText {
        objectName: "tilePeople"
        visible: tile.tileText.peopleCount <= 1
        x: tile.tileText.peopleCount === 1 ? (tile.wide ? 46 : 38) : 14
        anchors.verticalCenter: tile.top
        anchors.verticalCenterOffset: 85
        width: Math.min(implicitWidth, tile.peopleRoom)
        elide: Text.ElideRight
        role: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
        text: tile.tileText.peopleCount === 1 ? tile.tileText.personName : "Chưa giao"
    }
    AppText {
        objectName: "tileDue"
        visible: tile.tileText.dueKind !== TaskTiles.NoDue
        x: tile.width - 14 - (tile.wide ? 104 : 92) + 18
        anchors.verticalCenter: tile.top
        anchors.verticalCenterOffset: 85
        width: (tile.wide ? 104 : 92) - 18
        elide: Text.ElideRight
        role: AppTheme.bodySmall
        color: tile.tileText.dueKind === TaskTiles.Overdue ? TaskColors.danger
             : tile.tileText.dueKind === TaskTiles.Today ? TaskColors.accent : AppTheme.onSurfaceVariant
        font.weight: tile.tileText.dueKind === TaskTiles.Overdue ? Font.Bold
                     : tile.tileText.dueKind === TaskTiles.Today ? Font.DemiBold : Font.Normal
        text: tile.tileText.dueText
    }
}
