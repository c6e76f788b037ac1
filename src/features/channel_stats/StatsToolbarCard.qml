pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.ChannelStats

// The period toolbar: the chips "Tuần", "Tháng" and "Tự chọn", and the navigator with the previous
// and next buttons around the period's label (a link to the range picker in the custom kind). Chips
// and navigator share a row on cards wider than 550.
StatsCard {
    id: card

    required property BotStats stats
    readonly property bool oneRow: width > 550

    Item {
        width: parent.width
        height: card.oneRow ? Math.max(chips.height, nav.height) : chips.height + divider.height + nav.height + 16

        Row {
            id: chips
            spacing: 8
            Repeater {
                model: [
                    { label: "Tuần", kind: StatsRange.Week, name: "statsWeek" },
                    { label: "Tháng", kind: StatsRange.Month, name: "statsMonth" },
                    { label: "Tự chọn", kind: StatsRange.Custom, name: "statsCustom" }
                ]
                delegate: AbstractButton {
                    id: chip
                    required property var modelData
                    readonly property bool selected: card.stats.kind === modelData.kind
                    objectName: modelData.name
                    height: 34
                    width: implicitContentWidth + 28
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: modelData.label
                    Accessible.role: Accessible.RadioButton
                    Accessible.checked: selected
                    onClicked: {
                        if (modelData.kind === StatsRange.Custom)
                            card.stats.pickCustomRange(card)
                        else
                            card.stats.selectKind(modelData.kind)
                    }
                    background: Rectangle {
                        radius: 17
                        color: chip.selected ? AppTheme.alpha(AppTheme.brand, 0.15) : "transparent"
                        border.width: chip.visualFocus ? 2 : 1
                        border.color: chip.visualFocus || chip.selected ? AppTheme.brand : AppTheme.border
                    }
                    contentItem: Text {
                        text: chip.modelData.label
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(13)
                        font.weight: chip.selected ? Font.DemiBold : Font.Normal
                        color: chip.selected ? AppTheme.brand : AppTheme.textPrimary
                    }
                }
            }
        }

        Rectangle {
            id: divider
            visible: !card.oneRow
            y: chips.height + 8
            width: parent.width
            height: card.oneRow ? 0 : 1
            color: AppTheme.divider
        }

        Row {
            id: nav
            x: card.oneRow ? chips.width + 16 : 0
            y: card.oneRow ? 0 : divider.y + 9
            width: parent.width - x
            height: 36
            spacing: 8

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Thời gian:"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                color: AppTheme.textSecondary
            }

            Rectangle {
                id: box
                width: nav.width - x
                height: 36
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: AppTheme.border

                StepButton {
                    id: prev
                    objectName: "statsPrevious"
                    anchors.left: parent.left
                    tip: "Kỳ trước"
                    flipped: true
                    enabled: card.stats.canGoBack
                    onClicked: card.stats.goBack()
                }
                AbstractButton {
                    id: label
                    objectName: "statsPeriodLabel"
                    anchors.left: prev.right
                    anchors.right: next.left
                    anchors.verticalCenter: parent.verticalCenter
                    height: 32
                    readonly property bool link: card.stats.kind === StatsRange.Custom
                    enabled: link
                    focusPolicy: link ? Qt.StrongFocus : Qt.NoFocus
                    Accessible.name: link ? "Chọn khoảng thời gian: " + card.stats.periodLabel : card.stats.periodLabel
                    onClicked: card.stats.pickCustomRange(card)
                    AppToolTip { text: "Chọn khoảng thời gian"; visible: label.link && label.hovered }
                    background: Rectangle {
                        color: "transparent"
                        radius: 4
                        border.width: label.visualFocus ? 2 : 0
                        border.color: AppTheme.brand
                    }
                    contentItem: Text {
                        text: card.stats.periodLabel
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(14)
                        font.bold: true
                        font.underline: label.link
                        color: label.link ? AppTheme.brand : AppTheme.textPrimary
                    }
                }
                StepButton {
                    id: next
                    objectName: "statsNext"
                    anchors.right: parent.right
                    tip: "Kỳ sau"
                    enabled: card.stats.canGoForward
                    onClicked: card.stats.goForward()
                }
            }
        }
    }

    component StepButton: AbstractButton {
        id: step
        property string tip
        property bool flipped: false
        width: 36
        height: 34
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: tip
        AppToolTip { text: step.tip; visible: step.hovered }
        background: Rectangle {
            radius: 6
            color: step.hovered && step.enabled ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
            border.width: step.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        contentItem: AppIcon {
            name: "chevron-right"
            size: 20
            rotation: step.flipped ? 180 : 0
            color: step.enabled ? AppTheme.textPrimary : AppTheme.textFaint
        }
    }
}
