import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The theme's scroll bar: a 6 px thumb (10 px hovered or dragged), 3 px from the side and at least
// 48 px long, shown while scrolling or hovered; no track. Use as `ScrollBar.vertical: AppScrollBar {}`.
ScrollBar {
    id: bar

    readonly property bool wideThumb: hovered || pressed
    minimumSize: size > 0 && (orientation === Qt.Vertical ? height : width) > 0
                 ? Math.min(1, 48 / (orientation === Qt.Vertical ? height : width)) : 0
    padding: 3
    topPadding: orientation === Qt.Vertical ? 6 : 3
    bottomPadding: orientation === Qt.Vertical ? 6 : 3
    leftPadding: orientation === Qt.Vertical ? 3 : 6
    rightPadding: orientation === Qt.Vertical ? 3 : 6
    policy: ScrollBar.AsNeeded
    interactive: true

    contentItem: Rectangle {
        implicitWidth: bar.wideThumb ? 10 : 6
        implicitHeight: bar.wideThumb ? 10 : 6
        radius: 8
        color: AppTheme.alpha(AppTheme.scrollbarThumb, bar.pressed ? 0.55 : bar.hovered ? 0.40 : 0.24)
        opacity: bar.policy === ScrollBar.AlwaysOn || (bar.active && bar.size < 1) ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    background: Item {}
}
