import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The context menu of a composer's text field: "Cắt", "Sao chép", "Dán", "Chọn tất cả". "Dán" asks the
// owner to paste (PasteImageInput routes it through its PasteController), so images and files pasted
// from here reach the composer like Ctrl+V does.
Menu {
    id: menu

    property Item field: null

    readonly property bool editable: field !== null && !field.readOnly
    readonly property bool hasSelection: field !== null && field.selectedText.length > 0

    signal pasteRequested()

    objectName: "pasteContextMenu"
    width: 200
    padding: 4

    background: Rectangle {
        color: AppTheme.menuSurface
        border.color: AppTheme.outlineVariant
        radius: 8
    }

    component Entry: MenuItem {
        id: entry
        height: visible ? implicitHeight : 0
        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: entry.enabled ? AppTheme.textPrimary : AppTheme.textFaint
            verticalAlignment: Text.AlignVCenter
            leftPadding: 8
        }
        background: Rectangle {
            radius: 6
            color: entry.highlighted ? AppTheme.alpha(AppTheme.textPrimary, 0.07) : "transparent"
        }
    }

    Entry {
        objectName: "pasteMenuCut"
        text: "Cắt"
        enabled: menu.editable && menu.hasSelection
        onTriggered: menu.field.cut()
    }
    Entry {
        objectName: "pasteMenuCopy"
        text: "Sao chép"
        enabled: menu.hasSelection
        onTriggered: menu.field.copy()
    }
    Entry {
        objectName: "pasteMenuPaste"
        text: "Dán"
        enabled: menu.editable
        onTriggered: menu.pasteRequested()
    }
    Entry {
        objectName: "pasteMenuSelectAll"
        text: "Chọn tất cả"
        enabled: menu.field !== null && menu.field.length > 0
        onTriggered: menu.field.selectAll()
    }
}
