pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme

// Placeholder rows while a list loads: nine rows, never scrolling, fading 40 % – 100 %.
Item {
    id: root
    implicitHeight: rows.implicitHeight
    clip: true

    Column {
        id: rows
        width: parent.width
        topPadding: 6
        bottomPadding: 6

        SequentialAnimation on opacity {
            loops: Animation.Infinite
            running: root.visible
            NumberAnimation { from: 0.4; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1; to: 0.4; duration: 1000; easing.type: Easing.InOutQuad }
        }

        Repeater {
            objectName: "skeletonRows"
            // Made while shown: a page keeps its loading rows long after its list has come.
            model: root.visible ? 9 : 0
            delegate: Item {
                id: skeletonRow
                readonly property color shade: AppTheme.alpha(AppTheme.textPrimary, 0.09)
                width: rows.width
                height: 56 + 18
                Rectangle {
                    id: circle
                    x: 12; y: 9
                    width: 56; height: 56; radius: 28
                    color: skeletonRow.shade
                }
                Item {
                    id: bars
                    anchors { left: circle.right; leftMargin: 12; right: parent.right; rightMargin: 12
                              verticalCenter: circle.verticalCenter }
                    height: 13 + 10 + 11
                    Rectangle { width: bars.width * 0.42; height: 13; radius: 6.5; color: skeletonRow.shade }
                    Rectangle { y: 23; width: bars.width * 0.72; height: 11; radius: 5.5; color: skeletonRow.shade }
                }
            }
        }
    }
}
