import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The background a message row takes: the highlight after a jump (fading over 700 ms), the search
// tints (the current result stronger than the other loaded hits), the selection and the open menu.
Rectangle {
    id: tint
    objectName: "rowTint"

    // What it reads of its row (the row makes this tint, so it hands these over rather than itself).
    property RoomRowActions rowActions
    property string messageId
    property string rowKey
    property bool locked: false
    // While set, a new colour is taken at once (a row going to another message fades nothing).
    property bool still: false
    readonly property RoomNavigator nav: rowActions ? rowActions.nav : null
    readonly property bool highlighted: nav !== null && messageId !== "" && nav.highlightId === messageId && !locked
    readonly property RoomActions actions: rowActions ? rowActions.messageActions : null
    readonly property bool selected: actions !== null && actions.selectedCount > 0 && actions.isSelected(messageId)
    readonly property bool menuOpen: actions !== null && actions.contextMenuId !== "" && actions.contextMenuId === messageId
    // The row the keyboard is on (the list has the focus): a ring in the brand colour.
    readonly property bool keyFocused: rowActions !== null && rowActions.focusedKey !== "" && rowActions.focusedKey === rowKey
    readonly property int searchTint: nav !== null && nav.search.tintRevision >= 0 ? nav.search.tintOf(messageId) : InChatSearch.NoTint

    // Out of the scene while it draws nothing (most rows): the renderer visits every visible item of
    // the shown rows on each frame the list moves.
    visible: color.a > 0 || border.width > 0
    radius: 14
    // A selected row stands out from the green wallpaper: a strong tint inside an accent outline.
    border.width: keyFocused ? 2 : selected ? 1.5 : 0
    border.color: keyFocused ? AppTheme.brand : ChatColors.accent
    color: {
        if (selected)
            return AppTheme.alpha(ChatColors.accent, AppTheme.dark ? 0.32 : 0.24)
        if (menuOpen)
            return ChatColors.menuOpenRow
        if (highlighted)
            return nav.highlightFading ? AppTheme.alpha(AppTokens.searchHighlight(AppTheme.dark), 0) : AppTokens.searchHighlight(AppTheme.dark)
        if (searchTint === InChatSearch.Current)
            return AppTokens.searchHighlight(AppTheme.dark)
        if (searchTint === InChatSearch.Faint)
            return AppTokens.searchHighlightFaint(AppTheme.dark)
        return "transparent"
    }
    Behavior on color {
        enabled: !tint.still
        ColorAnimation { duration: 700; easing.type: Easing.OutQuad }
    }
}
