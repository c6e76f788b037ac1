import QtQuick
import QtQuick.Controls.Basic

// A tab bar the arrows walk: Left and Right choose the tab beside, and the keyboard focus, with its ring,
// goes with them. (The bar's own list would move the tab and focus it for no reason of the keyboard's,
// which hides the ring.) The owner keeps what `currentIndex` follows and sets it on `tabChosen`.
TabBar {
    id: bar

    signal tabChosen(int index)

    // From the tab that has the keyboard (Tab can walk the tabs without choosing them), else the current one.
    function step(by: int) {
        let from = currentIndex
        for (let i = 0; i < count; ++i) {
            if (itemAt(i)?.activeFocus)
                from = i
        }
        const next = Math.max(0, Math.min(count - 1, from + by))
        itemAt(next)?.forceActiveFocus(Qt.TabFocusReason)
        bar.tabChosen(next)
    }

    Component.onCompleted: (contentItem as ListView).keyNavigationEnabled = false
    Keys.onLeftPressed: step(-1)
    Keys.onRightPressed: step(1)
}
