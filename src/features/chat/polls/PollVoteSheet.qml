pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The vote sheet: the options as radio or check tiles (with their voters, none in an anonymous poll),
// "Thêm lựa chọn…" while the poll takes added options, "Huỷ" and "Gửi" (only once the selection
// differs from the one at opening). Shows the votes as they were when it opened.
Column {
    id: content

    property AdaptiveSheet sheet
    readonly property PollVoteState vote: voteState

    function start(card) {
        voteState.start(card)
    }

    function close() {
        if (sheet)
            sheet.close()
    }

    function askOption() {
        AddPollOptionDialog.ask(content, function (text) { voteState.addOption(text) })
    }

    objectName: "pollVoteSheet"

    PollVoteState {
        id: voteState
        onCloseRequested: content.close()
    }

    Rectangle {
        width: content.width
        height: headerRow.implicitHeight + 24
        color: PollColors.green
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: PollColors.green }
        Row {
            id: headerRow
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 10
            AppIcon { name: "poll"; size: 22; color: PollColors.onGreen }
            Column {
                width: parent.width - 32 - closeX.width - 20
                AppText {
                    text: "BÌNH CHỌN"
                    role: AppTheme.labelSmall
                    font.weight: Font.Bold
                    color: AppTheme.alpha(PollColors.onGreen, 0.85)
                }
                AppText {
                    width: parent.width
                    text: voteState.question
                    role: AppTheme.titleSmall
                    font.weight: Font.Bold
                    color: PollColors.onGreen
                    wrapMode: Text.Wrap
                }
            }
            ToolButton {
                id: closeX
                objectName: "voteSheetClose"
                Accessible.name: "Đóng"
                contentItem: AppIcon { name: "close"; size: 20; color: PollColors.onGreen }
                background: Rectangle {
                    radius: 16
                    color: "transparent"
                    border.width: closeX.visualFocus ? 2 : 0
                    border.color: PollColors.onGreen
                }
                onClicked: content.close()
            }
        }
    }

    Column {
        x: 12
        width: content.width - 24
        topPadding: 10
        bottomPadding: 6
        spacing: 6
        Repeater {
            model: voteState.options
            delegate: ItemDelegate {
                id: tile
                required property int index
                required property var modelData
                objectName: "voteTile"
                width: parent ? parent.width : 0
                implicitHeight: Math.max(48, implicitContentHeight + 20)
                enabled: !voteState.submitting
                Accessible.role: voteState.multipleChoice ? Accessible.CheckBox : Accessible.RadioButton
                Accessible.name: tile.modelData.text
                Accessible.checked: tile.modelData.selected
                onClicked: voteState.toggle(tile.index)
                background: Rectangle {
                    radius: 12
                    color: tile.modelData.selected ? PollColors.tint : "transparent"
                    border.width: tile.visualFocus ? 2 : tile.modelData.selected ? 1.5 : 1
                    border.color: tile.visualFocus ? AppTheme.brand : tile.modelData.selected ? PollColors.green : AppTheme.divider
                }
                contentItem: RowLayout {
                    spacing: 10
                    Item {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        AppIcon {
                            visible: tile.modelData.selected === true
                            name: voteState.multipleChoice ? "check" : "check-circle"
                            size: 20
                            color: PollColors.green
                        }
                        Rectangle {
                            visible: tile.modelData.selected !== true
                            anchors.fill: parent
                            anchors.margins: 2
                            radius: voteState.multipleChoice ? 4 : width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: AppTheme.textSecondary
                        }
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: tile.modelData.text
                        role: AppTheme.bodyMedium
                        font.weight: tile.modelData.selected ? Font.Bold : Font.Normal
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                    PollVoterAvatars {
                        voters: tile.modelData.voters
                        more: Math.max(0, tile.modelData.voters.length - 3)
                        ringColor: ChatColors.cardSurface
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.NoButton
                            AppToolTip {
                                visible: (parent as MouseArea)?.containsMouse ?? false
                                text: tile.modelData.names
                                delay: 300
                            }
                        }
                    }
                }
            }
        }
        PollRowButton {
            objectName: "voteAddOption"
            visible: voteState.canAddOption
            enabled: !voteState.submitting && !voteState.addingOption
            busy: voteState.addingOption
            width: parent.width
            iconName: "plus-circle"
            text: "Thêm lựa chọn…"
            onClicked: content.askOption()
        }
    }

    Rectangle { width: content.width; height: 1; color: AppTheme.divider }

    Row {
        anchors.right: parent.right
        rightPadding: 12
        topPadding: 10
        bottomPadding: 12
        spacing: 8
        PollButton {
            objectName: "voteCancel"
            text: "Huỷ"
            enabled: !voteState.submitting
            onClicked: content.close()
        }
        PollButton {
            objectName: "voteSend"
            text: "Gửi"
            filled: true
            busy: voteState.submitting
            enabled: voteState.changed && !voteState.submitting
            onClicked: voteState.submit()
        }
    }
}
