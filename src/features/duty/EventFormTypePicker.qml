pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// The event form's type selector: the chosen type as a header that opens the list of the six event
// categories and the duty roster. Locked (muted, no chevron) while a roster is edited; "Trực nhật" is
// dimmed while an event is edited.
Column {
    id: picker

    required property EventFormState formState

    objectName: "eventTypePicker"
    spacing: 6

    AbstractButton {
        id: header
        objectName: "eventTypeHeader"
        width: picker.width
        implicitHeight: 48
        enabled: !picker.formState.typeLocked
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.name: picker.formState.typeLabel
        leftPadding: 12
        rightPadding: 12
        Keys.onReturnPressed: header.clicked()
        Keys.onEnterPressed: header.clicked()
        onClicked: picker.formState.toggleTypeList()
        contentItem: Row {
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: picker.formState.typeIcon
                size: 20
                color: picker.formState.typeLocked ? AppTheme.textSecondary : AppTheme.brand
            }
            AppText {
                objectName: "eventTypeLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                text: picker.formState.typeLabel
                color: picker.formState.typeLocked ? AppTheme.textSecondary : AppTheme.textPrimary
                font.weight: picker.formState.typeLocked ? Font.Normal : Font.DemiBold
                elide: Text.ElideRight
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !picker.formState.typeLocked
                name: "chevron-down"
                size: 20
                color: AppTheme.textSecondary
                rotation: picker.formState.typeListOpen ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 180 } }
            }
        }
        background: Rectangle {
            radius: 12
            color: header.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : AppTheme.surfaceContainerLow
            border.width: header.visualFocus ? 2 : 1
            border.color: header.visualFocus ? AppTheme.brand : AppTheme.border
        }
    }

    Item {
        objectName: "eventTypeList"
        width: picker.width
        height: picker.formState.typeListOpen ? options.implicitHeight : 0
        visible: height > 0
        clip: true
        Behavior on height { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        Column {
            id: options
            width: parent.width
            Repeater {
                model: picker.formState.typeOptions
                delegate: AbstractButton {
                    id: option
                    required property var modelData
                    objectName: "eventTypeOption"
                    width: options.width
                    implicitHeight: 44
                    enabled: modelData.enabled
                    opacity: enabled ? 1 : 0.4
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    text: modelData.label
                    Accessible.name: modelData.label
                    leftPadding: 12
                    rightPadding: 12
                    Keys.onReturnPressed: option.clicked()
                    Keys.onEnterPressed: option.clicked()
                    onClicked: picker.formState.selectType(modelData.key)
                    contentItem: Row {
                        spacing: 10
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: option.modelData.icon
                            size: 20
                            color: option.modelData.selected ? AppTheme.brand : AppTheme.textSecondary
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 58
                            text: option.modelData.label
                            font.weight: option.modelData.selected ? Font.Bold : Font.Normal
                            elide: Text.ElideRight
                        }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: option.modelData.selected
                            name: "check"
                            size: 18
                            color: AppTheme.brand
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: option.modelData.selected ? AppTheme.alpha(AppTheme.brand, 0.1)
                             : option.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
                        border.width: option.visualFocus ? 2 : 0
                        border.color: AppTheme.brand
                    }
                }
            }
        }
    }
}
