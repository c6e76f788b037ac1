import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The actions on one tag: "Đổi tên", "Chuyển lên trên" (not for the first), "Chuyển xuống dưới" (not for
// the last) and "Xoá tag". A row closes the sheet with "rename", "up", "down" or "delete".
Column {
    id: content

    property AdaptiveSheet sheet
    property string name
    property bool first: false
    property bool last: false

    function choose(value) {
        if (sheet)
            sheet.closeWith(value)
    }

    objectName: "tagActionsSheet"
    topPadding: 8
    bottomPadding: 12

    AppText {
        objectName: "tagActionsTitle"
        x: 20
        width: parent.width - 40
        height: 44
        verticalAlignment: Text.AlignVCenter
        role: AppTheme.titleMedium
        font.weight: Font.Bold
        maximumLineCount: 1
        elide: Text.ElideRight
        text: content.name
    }
    TagPickerRow {
        objectName: "renameRow"
        width: content.width
        icon: "pencil"
        label: "Đổi tên"
        onChosen: content.choose("rename")
    }
    TagPickerRow {
        objectName: "moveUpRow"
        visible: !content.first
        width: content.width
        icon: "arrow-up"
        label: "Chuyển lên trên"
        onChosen: content.choose("up")
    }
    TagPickerRow {
        objectName: "moveDownRow"
        visible: !content.last
        width: content.width
        icon: "arrow-down"
        label: "Chuyển xuống dưới"
        onChosen: content.choose("down")
    }
    TagPickerRow {
        objectName: "deleteRow"
        width: content.width
        icon: "delete"
        iconColor: AppTheme.danger
        labelColor: AppTheme.danger
        label: "Xoá tag"
        onChosen: content.choose("delete")
    }
}
