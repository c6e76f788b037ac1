import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Chat

// The composer field's own menu (right button): "Dán" goes through the room's paste, so files and
// images reach the composer as with Ctrl+V; "Dán ảnh" takes only clipboard images.
Menu {
    id: menu

    required property RoomAttachments attachments
    property TextEdit field: null

    objectName: "composerFieldMenu"
    width: 200
    padding: 4
    background: Rectangle { color: AppTheme.menuSurface; border.color: AppTheme.outlineVariant; radius: 8 }

    component Entry: MenuItem {
        id: entry
        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            color: entry.enabled ? AppTheme.textPrimary : AppTheme.textFaint
        }
        background: Rectangle {
            radius: 6
            color: entry.highlighted ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : AppTheme.menuSurface
        }
    }

    Entry {
        text: "Sao chép"
        enabled: menu.field !== null && menu.field.selectedText.length > 0
        onTriggered: menu.field.copy()
    }
    Entry { objectName: "fieldPaste"; text: "Dán"; onTriggered: menu.attachments.pasteFromClipboard() }
    Entry { objectName: "fieldPasteImage"; text: "Dán ảnh"; onTriggered: menu.attachments.pasteImageFromMenu() }
    Entry {
        text: "Chọn tất cả"
        enabled: menu.field !== null && menu.field.length > 0
        onTriggered: menu.field.selectAll()
    }
}
