pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The picker's content: "Gắn tag", one row per tag of the user (the current one checked), "Không gắn tag"
// (checked when the channel has no tag, or one that is no longer the user's), and "Tạo tag mới…". A row
// closes the sheet with the tag's id, "" or "+".
Column {
    id: content

    property AdaptiveSheet sheet
    property string currentTagId

    ChatTagsWatch { id: tagsWatch }
    readonly property ChatTagsNotifier tags: tagsWatch.value
    readonly property bool untagged: currentTagId === "" || tags === null || !tags.contains(currentTagId)

    function choose(value) {
        if (sheet)
            sheet.closeWith(value)
    }

    objectName: "tagPickerSheet"
    topPadding: 8
    bottomPadding: 12

    AppText {
        x: 20
        width: parent.width - 40
        height: 44
        verticalAlignment: Text.AlignVCenter
        role: AppTheme.titleMedium
        font.weight: Font.Bold
        text: "Gắn tag"
    }
    Repeater {
        model: content.tags
        delegate: TagPickerRow {
            required property string tagId
            required property string name
            width: content.width
            icon: "tag"
            label: name
            checked: tagId === content.currentTagId
            onChosen: content.choose(tagId)
        }
    }
    TagPickerRow {
        objectName: "untaggedRow"
        width: content.width
        icon: "inbox"
        label: "Không gắn tag"
        checked: content.untagged
        onChosen: content.choose("")
    }
    Rectangle {
        x: 16
        width: parent.width - 32
        height: 1
        color: AppTheme.divider
    }
    TagPickerRow {
        objectName: "newTagRow"
        width: content.width
        icon: "plus"
        iconColor: AppTheme.brand
        label: "Tạo tag mới…"
        onChosen: content.choose("+")
    }
}
