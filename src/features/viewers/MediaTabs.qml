pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The segmented tab bar: "Phương tiện", "Tệp", "Liên kết"; the selected one raised, in bold green.
Rectangle {
    id: tabs

    property int current: 0
    signal selected(int index)

    objectName: "mediaTabs"
    height: 40
    radius: 20
    color: AppTheme.surfaceContainerHigh

    Row {
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            model: ["Phương tiện", "Tệp", "Liên kết"]
            delegate: Rectangle {
                id: segment
                required property string modelData
                required property int index
                readonly property bool chosen: tabs.current === index
                width: (tabs.width - 6) / 3
                height: tabs.height - 6
                radius: height / 2
                color: chosen ? AppTheme.surface : "transparent"
                border.width: activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.onPressAction: tabs.selected(index)
                Keys.onSpacePressed: tabs.selected(index)
                Keys.onReturnPressed: tabs.selected(index)
                AppText {
                    anchors.centerIn: parent
                    role: AppTheme.labelLarge
                    text: segment.modelData
                    color: segment.chosen ? AppTheme.brand : AppTheme.textSecondary
                    font.bold: segment.chosen
                }
                MouseArea { anchors.fill: parent; onClicked: tabs.selected(segment.index) }
            }
        }
    }
}
