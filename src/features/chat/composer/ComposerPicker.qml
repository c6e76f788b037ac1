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

    // The panel is built when the picker first opens and kept for the next time: a room that never
    // opens it pays nothing for its grid.
    readonly property Loader panel: contentItem as Loader
    onAboutToShow: {
        if (used)
            return
        used = true
        if (sticker)
            panel.setSource("StickerPickerPanel.qml", { sheet: !wide, stickers: composer.stickers })
        else
            panel.setSource("EmojiPickerPanel.qml", { radius: 16, categories: composer.emojiCategories })
    }
    Binding {
        when: picker.panel && picker.panel.item !== null
        target: picker.panel ? picker.panel.item : null
        property: picker.sticker ? "stickers" : "categories"
        value: picker.sticker ? picker.composer.stickers : picker.composer.emojiCategories
    }
    Binding {
        when: picker.sticker && picker.panel && picker.panel.item !== null
        target: picker.panel ? picker.panel.item : null
        property: "sheet"
        value: !picker.wide
    }
    Connections {
        target: picker.panel ? picker.panel.item : null
        ignoreUnknownSignals: true
        function onPicked(value) {
            if (picker.sticker) {
                picker.close()
                picker.composer.sendSticker(value)
            } else {
                picker.composer.insertEmoji(value)
            }
        }
    }

    background: Rectangle {
        radius: picker.sticker ? 20 : 16
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.divider
    }

    contentItem: Loader {
        clip: true
        // As a sheet, it follows a drag down on its top (the handle and title, or the tabs) and closes
        // when let go far enough down or flung.
        Item {
            objectName: "pickerGrip"
            z: 1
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
