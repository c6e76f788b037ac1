import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A detail section on wide windows: a card with a header band (green icon, bold title, the count badge
// when `count` is 0 or more, the trailing control at the right) over the body, padded 16.
Rectangle {
    id: card

    property string icon
    property string title
    property int count: -1
    default property alias body: bodyBox.data
    property alias trailing: trailingBox.data
    readonly property Item bodyItem: bodyBox
    readonly property Item trailingItem: trailingBox

    implicitHeight: band.height + bodyBox.implicitHeight + 32 + 1
    radius: 12
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outlineVariant
    clip: true

    Rectangle {
        id: band
        objectName: "sectionBand"
        x: 1; y: 1
        width: parent.width - 2
        height: 46
        radius: 11
        color: AppTheme.dark ? AppTheme.surfaceContainerLow : TaskColors.sectionBandLight
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.outlineVariant }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppIcon { name: card.icon; size: 18; color: TaskColors.accent; anchors.verticalCenter: parent.verticalCenter }
            AppText {
                objectName: "sectionTitle"
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.titleSmall
                font.weight: Font.Bold
                text: card.title
            }
            SectionCount { count: card.count; anchors.verticalCenter: parent.verticalCenter }
        }
        Item {
            id: trailingBox
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
    Item {
        id: bodyBox
        x: 16
        y: band.height + 16
        width: parent.width - 32
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
}
