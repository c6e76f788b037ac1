pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// The recurrence picker: the frequency, the interval and the last day. Content of an adaptive sheet;
// whoever opens it calls start(rule, anchor); "Xong" closes the sheet with the rule (an
// EventRecurrence), every other way of closing answers nothing.
LeavePickerShell {
    id: root

    function start(rule, anchor) { recurrence.start(rule, anchor) }

    objectName: "recurrencePicker"
    icon: "sync"
    title: "Lặp lại"
    subtitle: recurrence.summary

    RecurrenceSheetState { id: recurrence }

    Item { width: root.width; height: 8 }
    Repeater {
        model: recurrence.frequencies
        delegate: LeavePickerTile {
            id: freqTile
            required property var modelData
            objectName: "recurrenceFrequency"
            width: root.width
            implicitHeight: 52
            title: modelData.label
            selected: modelData.selected
            AppIcon {
                name: freqTile.modelData.key === "none" ? "no-entry" : "sync"
                size: 22
                color: freqTile.selected ? AppTheme.brand : AppTheme.textSecondary
            }
            onTapped: recurrence.pickFrequency(modelData.key)
        }
    }

    Column {
        visible: recurrence.repeating
        width: root.width
        spacing: 8
        topPadding: 8

        Flow {
            x: 16
            width: parent.width - 32
            spacing: 8
            Repeater {
                model: recurrence.intervalChips
                delegate: PickerChip {
                    required property var modelData
                    objectName: "intervalChip"
                    text: modelData.label
                    selected: modelData.selected
                    onTapped: recurrence.pickInterval(modelData.value)
                }
            }
        }
        Item {
            x: 16
            width: parent.width - 32
            height: 40
            Text {
                objectName: "intervalText"
                anchors.verticalCenter: parent.verticalCenter
                text: recurrence.intervalText
                textFormat: Text.PlainText
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.labelLarge.size
                font.weight: Font.DemiBold
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: [{ icon: "minus", name: "Bớt", delta: -1 }, { icon: "plus", name: "Thêm", delta: 1 }]
                    delegate: Rectangle {
                        id: step
                        required property var modelData
                        readonly property bool active: modelData.delta < 0 ? recurrence.canLower : recurrence.canRaise
                        objectName: modelData.delta < 0 ? "intervalMinus" : "intervalPlus"
                        width: 34
                        height: 34
                        radius: 17
                        opacity: active ? 1 : 0.4
                        color: AppTheme.alpha(AppTheme.brand, 0.1)
                        AppIcon { anchors.centerIn: parent; name: step.modelData.icon; size: 18; color: AppTheme.brand }
                        function act() { if (step.active) step.modelData.delta < 0 ? recurrence.lower() : recurrence.raise() }
                        MouseArea { anchors.fill: parent; enabled: step.active; onClicked: step.act() }
                        FocusableArea { anchors.fill: parent; radius: 17; name: step.modelData.name; enabled: step.active; onActivated: step.act() }
                    }
                }
            }
        }
        LeavePickerTile {
            objectName: "recurrenceForever"
            width: parent.width
            implicitHeight: 52
            title: "Lặp mãi"
            selected: recurrence.forever
            AppIcon { name: "sync"; size: 22; color: recurrence.forever ? AppTheme.brand : AppTheme.textSecondary }
            onTapped: recurrence.setForever()
        }
        Flow {
            x: 16
            width: parent.width - 32
            spacing: 8
            Repeater {
                model: recurrence.presets
                delegate: PickerChip {
                    required property var modelData
                    required property int index
                    objectName: "untilPreset"
                    text: modelData.label
                    selected: modelData.selected
                    onTapped: recurrence.pickPreset(index)
                }
            }
            PickerChip {
                id: customChip
                objectName: "untilCustom"
                text: recurrence.customLabel
                selected: recurrence.customSelected
                onTapped: recurrence.pickCustom(customChip)
            }
        }
    }

    Item { width: root.width; height: 8 }
    // The footer stays in view however long the list above it is.
    footerItems: [
        Rectangle { width: root.width; height: 1; color: AppTheme.divider },
        Item {
            width: root.width
            height: 68
            Text {
                objectName: "recurrenceSummary"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: recurrence.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppDialogButton { kind: "cancel"; text: "Huỷ"; onClicked: root.close() }
                AppDialogButton {
                    objectName: "recurrenceDone"
                    text: "Xong"
                    onClicked: {
                        if (root.sheet)
                            root.sheet.closeWith(recurrence.result())
                    }
                }
            }
        }
    ]
}
