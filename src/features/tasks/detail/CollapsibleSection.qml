import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A detail section on narrow windows: the header (chevron, icon, title, count) is one tap area that opens
// and closes the body; it starts closed. The trailing control sits outside the tap area and works either way.
Item {
    id: section

    property string icon
    property string title
    property int count: -1
    property bool open: false
    default property alias body: bodyBox.data
    property alias trailing: trailingBox.data
    readonly property Item bodyItem: bodyBox
    readonly property Item trailingItem: trailingBox

    implicitHeight: header.height + bodyArea.height

    Item {
        id: header
        width: parent.width
        height: 44
        Item {
            id: toggle
            objectName: "sectionToggle"
            anchors.left: parent.left
            anchors.right: trailingBox.left
            anchors.rightMargin: 8
            height: parent.height
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppIcon {
                    name: "chevron-down"; size: 18; color: AppTheme.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                    rotation: section.open ? 0 : -90
                    Behavior on rotation { NumberAnimation { duration: 200 } }
                }
                AppIcon { name: section.icon; size: 18; color: AppTheme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    objectName: "sectionTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, toggle.width - 90)
                    elide: Text.ElideRight
                    role: AppTheme.titleSmall
                    font.weight: Font.Bold
                    text: section.title
                }
                SectionCount { count: section.count; anchors.verticalCenter: parent.verticalCenter }
            }
            MouseArea { anchors.fill: parent; onClicked: section.open = !section.open }
            FocusableArea {
                anchors.fill: parent
                name: section.title
                onActivated: section.open = !section.open
            }
        }
        Item {
            id: trailingBox
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
    Item {
        id: bodyArea
        anchors.top: header.bottom
        width: parent.width
        clip: true
        height: section.open ? bodyBox.implicitHeight + 10 : 0
        Behavior on height { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Item {
            id: bodyBox
            y: 10
            width: parent.width
            visible: section.open
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
