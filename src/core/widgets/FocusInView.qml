import QtQuick

// Keeps the keyboard focus in view inside a Flickable: when Tab or Shift+Tab moves the focus onto an
// item of `flickable` lying outside the view, the view scrolls just enough to show it.
Item {
    id: follower

    required property Flickable flickable
    property real margin: 8

    function reveal(item) {
        const view = follower.flickable
        let up = item
        while (up && up !== view.contentItem)
            up = up.parent
        if (!up)
            return
        const r = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
        const least = view.originY - view.topMargin
        const most = Math.max(least, view.originY + view.contentHeight + view.bottomMargin - view.height)
        if (r.y < view.contentY + margin)
            view.contentY = Math.max(least, r.y - margin)
        else if (r.y + r.height > view.contentY + view.height - margin)
            view.contentY = Math.min(most, Math.min(r.y - margin, r.y + r.height + margin - view.height))
    }

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() {
            // Also called while the page closes, when the follower or its window may already be gone.
            const window = follower ? follower.Window.window : null
            const item = window ? window.activeFocusItem : null
            if (item)
                follower.reveal(item)
        }
    }
}
