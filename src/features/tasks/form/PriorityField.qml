pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// "Độ ưu tiên": three segments of equal width ({value, label, color}); the chosen one is raised.
Column {
    id: field

    property var options: []
    property string value
    signal chosen(string value)

    spacing: 8

    FormLabel {
        icon: "tag"
        text: "Độ ưu tiên"
    }
    Rectangle {
        width: parent.width
        height: 44
        radius: 12
        color: AppTokens.inputFill
        Row {
            id: segments
            anchors.fill: parent
            anchors.margins: 4
            spacing: 4
            Repeater {
                model: field.options
                delegate: Rectangle {
                    id: option
                    required property var modelData
                    readonly property bool selected: field.value === modelData.value
                    objectName: "priorityOption"
                    width: (segments.width - 8) / 3
                    height: segments.height
                    radius: 9
                    color: selected ? AppTheme.surface : "transparent"
                    border.color: selected ? AppTheme.border : "transparent"
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: option.modelData.color
                            opacity: option.selected ? 1 : 0.5
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            role: AppTheme.labelLarge
                            font.pixelSize: AppTheme.scaled(14)
                            font.weight: Font.Medium
                            color: option.selected ? option.modelData.color : AppTheme.textSecondary
                            text: option.modelData.label
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: field.chosen(option.modelData.value)
                    }
                    FocusableArea {
                        anchors.fill: parent
                        name: option.modelData.label
                        radius: 9
                        onActivated: field.chosen(option.modelData.value)
                    }
                }
            }
        }
    }
    AppText {
        width: parent.width
        wrapMode: Text.WordWrap
        role: AppTheme.bodySmall
        font.pixelSize: AppTheme.bodySmall.size
        color: AppTheme.textSecondary
        text: "Giúp đội ngũ biết mức độ quan trọng của công việc này."
    }
}
