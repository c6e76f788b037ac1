import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// Files dropped here (on the composer, and on wide windows on the comments card) become the composer's
// pending files. While files hover, a green overlay says "Thả để đính kèm vào bình luận".
Item {
    id: zone

    required property string taskId
    default property alias content: holder.data
    readonly property bool hovering: drop.containsDrag

    objectName: "commentDropZone"
    implicitHeight: holder.childrenRect.height

    DroppedFilesWatch { id: dropped; taskId: zone.taskId }

    Item { id: holder; anchors.fill: parent }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (event) => {
            if (!event.hasUrls || event.urls.length === 0 || !dropped.value)
                return
            const paths = []
            for (let i = 0; i < event.urls.length; ++i)
                paths.push(event.urls[i].toString())
            dropped.value.drop(paths)
            event.acceptProposedAction()
        }
    }

    Rectangle {
        objectName: "commentDropOverlay"
        visible: zone.hovering
        anchors.fill: parent
        anchors.margins: 12
        radius: 12
        color: AppTheme.alpha(TaskColors.accent, 0.08)
        border.width: 2
        border.color: TaskColors.accent
        Column {
            anchors.centerIn: parent
            spacing: 6
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "upload"; size: 36; color: TaskColors.accent }
            AppText {
                font.weight: Font.DemiBold
                color: TaskColors.accent
                text: "Thả để đính kèm vào bình luận"
            }
        }
    }
}
