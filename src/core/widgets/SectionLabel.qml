import QtQuick
import Kestrovane.Theme

// A small section heading: a 4 px brand dot and the label upper-cased on one line, eliding when
// narrow. `padding` is the space around it.
Item {
    id: root

    property string text
    property real padding: 0

    implicitWidth: dot.width + 6 + label.implicitWidth + 2 * padding
    implicitHeight: Math.max(dot.height, label.implicitHeight) + 2 * padding

    Rectangle {
        id: dot
        x: root.padding
        anchors.verticalCenter: label.verticalCenter
        width: 4; height: 4; radius: 2
        color: AppTheme.brand
    }
    AppText {
        id: label
        objectName: "sectionLabelText"
        x: dot.x + dot.width + 6
        y: root.padding
        width: Math.max(0, Math.min(implicitWidth, root.width - x - root.padding))
        role: AppTheme.labelSmall
        text: root.text.toLocaleUpperCase(Qt.locale("vi_VN"))
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
