pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The bar over the row under the pointer (wide windows): quick reaction, reply and the more menu.
Rectangle {
    id: bar

    // Loaded by the message row, which it reads through its loader.
    readonly property MessageRow row: parent ? parent.parent as MessageRow : null
    readonly property RoomActions actions: row ? row.actions.messageActions : null
    readonly property var message: row ? row.message : null
    readonly property bool recalled: message !== null && message.recalled

    objectName: "hoverBar"
    width: buttons.implicitWidth + 8
    height: 36
    radius: 24
    color: AppTheme.surfaceContainerHigh
    border.color: AppTheme.border

    Row {
        id: buttons
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        HoverBarButton {
            id: react
            objectName: "hoverReact"
            visible: !bar.recalled
            iconName: "emoticon-outline"
            tip: "Thả cảm xúc"
            tipShown: !quick.opened
            onClicked: quick.open()
        }
        HoverBarButton {
            objectName: "hoverReply"
            visible: !bar.recalled && bar.actions !== null && bar.actions.canReply(bar.message)
            iconName: "reply"
            tip: "Trả lời"
            onClicked: bar.row.room.setReplyTo(bar.message)
        }
        HoverBarButton {
            id: more
            objectName: "hoverMore"
            iconName: "dots-horizontal"
            tip: "Thêm"
            onClicked: {
                moreMenu.entries = bar.actions ? bar.actions.items(bar.message, RoomActions.HoverMenu) : []
                moreMenu.popup(more, 0, more.height)
            }
        }
    }

    // The bar outlives the pointer leaving its row while one of its popups is open.
    function hold() {
        if (bar.row)
            bar.row.actions.heldId = bar.row.rowKey
    }
    function release() {
        if (bar.row)
            bar.row.actions.release(bar.row.rowKey)
    }

    Popup {
        id: quick
        objectName: "quickReactions"
        x: react.x
        y: -48
        // Kept inside the window: the bar of one's own messages sits at its right edge.
        margins: 8
        padding: 4
        focus: true
        background: Rectangle { color: AppTheme.surfaceContainerHigh; radius: 20; border.color: AppTheme.border }
        onOpened: bar.hold()
        onClosed: bar.release()
        Row {
            Repeater {
                model: bar.actions ? bar.actions.quickReactions() : []
                delegate: AbstractButton {
                    id: glyph
                    required property var modelData
                    width: 36
                    height: 40
                    Accessible.name: modelData.key
                    Keys.onReturnPressed: glyph.clicked()
                    Keys.onEnterPressed: glyph.clicked()
                    background: Rectangle {
                        radius: 8
                        color: glyph.hovered || glyph.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
                    }
                    EmojiGlyph { anchors.centerIn: parent; emoji: glyph.modelData.glyph; size: 20 }
                    onClicked: {
                        quick.close()
                        bar.row.room.addReaction(bar.message.id, glyph.modelData.key)
                        bar.row.actions.hoveredId = ""
                    }
                }
            }
        }
    }

    ActionMenu {
        id: moreMenu
        onOpened: bar.hold()
        onClosed: bar.release()
        onChosen: (id) => bar.actions.run(id, bar.message)
    }
}
