import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The context menu of a composer's text field: "Cắt", "Sao chép", "Dán", "Chọn tất cả". "Dán" asks the
// owner to paste (PasteImageInput routes it through its PasteController), so images and files pasted
// from here reach the composer like Ctrl+V does. A composer that takes clipboard pictures on their own
// sets `offersImagePaste` for a first item "Dán ảnh", which asks the owner through pasteImageRequested.
Menu {
    id: menu

    property Item field: null
    // The field is a TextInput (TextField) or a TextEdit (TextArea).
    readonly property TextInput input: field as TextInput
    readonly property TextEdit edit: field as TextEdit

    readonly property bool editable: input ? !input.readOnly : edit ? !edit.readOnly : false
    readonly property bool hasSelection: input ? input.selectedText.length > 0
                                               : edit ? edit.selectedText.length > 0 : false
    readonly property int textLength: input ? input.length : edit ? edit.length : 0

    function cut() { if (input) input.cut(); else if (edit) edit.cut() }
    function copy() { if (input) input.copy(); else if (edit) edit.copy() }
    function selectAll() { if (input) input.selectAll(); else if (edit) edit.selectAll() }

    property bool offersImagePaste: false

    signal pasteRequested()
    signal pasteImageRequested()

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
            font.pixelSize: AppTheme.bodyMedium.size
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
        objectName: "pasteMenuPasteImage"
        text: "Dán ảnh"
        visible: menu.offersImagePaste
        enabled: menu.offersImagePaste && menu.editable
        onTriggered: menu.pasteImageRequested()
    }
    Entry {
        objectName: "pasteMenuCut"
        text: "Cắt"
        enabled: menu.editable && menu.hasSelection
        onTriggered: menu.cut()
    }
    Entry {
        objectName: "pasteMenuCopy"
        text: "Sao chép"
        enabled: menu.hasSelection
        onTriggered: menu.copy()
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
        enabled: menu.textLength > 0
        onTriggered: menu.selectAll()
    }
}
