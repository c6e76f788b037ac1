pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The emoji or sticker picker: on wide windows a panel anchored at the bottom right, 360 px wide; on
// narrow ones a bottom sheet at most 480 px wide whose height follows the window's.
Popup {
    id: picker

    required property Composer composer
    property bool sticker: false
    // How far a drag has pulled the sheet down.
    property real dragOffset: 0
    // Opened at least once: its panel exists from then on.
    property bool used: false

    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property bool wide: Kit.isWideLayout(windowWidth)

    objectName: sticker ? "stickerPicker" : "emojiPicker"
    parent: T.Overlay.overlay
    modal: !wide
    dim: false
    padding: 0
    // It takes the keyboard while open (Escape closes it; the field has it back afterwards). A click
    // outside closes it on its release, so that the button that opened it can tell it was open.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnReleaseOutside
    readonly property FocusReturn focusBack: FocusReturn { popup: picker }
    width: wide ? 360 : Math.min(480, windowWidth)
    height: composer.pickerHeight(sticker, wide, windowHeight)
    x: wide ? windowWidth - 20 - width : Math.round((windowWidth - width) / 2)
    y: wide ? windowHeight - 76 - height : windowHeight - height + dragOffset

    onAboutToShow: used = true

    readonly property Component emojiPanel: Component {
        EmojiPickerPanel {
            radius: 16
            categories: picker.composer.emojiCategories
            onPicked: emoji => picker.composer.insertEmoji(emoji)
        }
    }
    readonly property Component stickerPanel: Component {
        StickerPickerPanel {
            sheet: !picker.wide
            stickers: picker.composer.stickers
            onPicked: key => {
                picker.close()
                picker.composer.sendSticker(key)
            }
        }
    }

    background: Rectangle {
        radius: picker.sticker ? 20 : 16
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.divider
    }

    contentItem: Item {
        clip: true
        // The panel is built when the picker first opens and kept for the next time: a room that
        // never opens it pays nothing for its grid.
        Loader {
            anchors.fill: parent
            active: picker.used
            sourceComponent: picker.sticker ? picker.stickerPanel : picker.emojiPanel
        }
        // As a sheet, it follows a drag down on its top (the handle and title, or the tabs) and closes
        // when let go far enough down or flung.
        Item {
            objectName: "pickerGrip"
            visible: !picker.wide
            width: parent.width
            height: picker.sticker ? 62 : 44
            VerticalDismissDrag {
                onDyChanged: picker.dragOffset = Math.max(0, dy)
                onDragEnded: (dy, velocity) => {
                    picker.dragOffset = 0
                    if (picker.composer.sheetDragCloses(dy, velocity, picker.height))
                        picker.close()
                }
            }
        }
    }
}
