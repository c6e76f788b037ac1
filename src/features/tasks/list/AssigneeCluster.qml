pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// Overlapping avatars of up to four people (each ringed in the surface colour), then "+N" for the rest.
Row {
    id: cluster
    property var people: []
    property string extra
    property real avatarRadius: 14
    objectName: "assigneeCluster"
    spacing: 4

    Item {
        objectName: "clusterAvatars"
        width: TaskTiles.clusterWidth(cluster.people.length, cluster.avatarRadius)
        height: 2 * cluster.avatarRadius
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: cluster.people
            delegate: Rectangle {
                id: ring
                required property var modelData
                required property int index
                x: TaskTiles.clusterOffset(index, cluster.avatarRadius) - 1.5
                y: -1.5
                width: 2 * cluster.avatarRadius + 3
                height: width
                radius: width / 2
                color: AppTheme.surface
                UserAvatar {
                    anchors.centerIn: parent
                    radius: cluster.avatarRadius
                    imageUrl: ring.modelData.avatarUrl
                    displayName: ring.modelData.name
                }
            }
        }
    }
    AppText {
        objectName: "clusterExtra"
        visible: cluster.extra !== ""
        anchors.verticalCenter: parent.verticalCenter
        role: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
        font.weight: Font.Bold
        text: cluster.extra
    }
}
