pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Đang làm" / "Đã xong": the list filter's status as a segmented control. The active tab is raised with
// its label in green; a tap on the other tab sets the filter.
Rectangle {
    id: tabs
    TaskFilterWatch { id: filterWatch }
    readonly property TaskFilterController filter: filterWatch.value
    readonly property string status: filter ? filter.status : "doing"

    objectName: "taskStatusTabs"
    implicitWidth: row.implicitWidth + 8
    implicitHeight: 40
    radius: 12
    color: AppTheme.alpha(AppTheme.onSurfaceVariant, 0.10)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: [{ value: "doing", label: "Đang làm" }, { value: "done", label: "Đã xong" }]
            delegate: Rectangle {
                id: tab
                required property var modelData
                readonly property bool active: tabs.status === modelData.value
                objectName: "statusTab_" + modelData.value
                width: label.implicitWidth + 32
                height: 32
                radius: 9
                color: active ? AppTheme.surface : "transparent"
                Behavior on color { ColorAnimation { duration: 150 } }
                AppText {
                    id: label
                    anchors.centerIn: parent
                    font.weight: tab.active ? Font.Bold : Font.Medium
                    color: tab.active ? TaskColors.accent : AppTheme.onSurfaceVariant
                    Behavior on color { ColorAnimation { duration: 150 } }
                    text: tab.modelData.label
                }
                function choose() {
                    if (!tab.active && tabs.filter)
                        tabs.filter.setStatus(tab.modelData.value)
                }
                MouseArea { anchors.fill: parent; onClicked: tab.choose() }
                FocusableArea { anchors.fill: parent; radius: 9; name: tab.modelData.label; onActivated: tab.choose() }
            }
        }
    }
}
