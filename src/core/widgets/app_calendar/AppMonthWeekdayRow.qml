pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The weekday header over a month grid: "T2" .. "CN" in seven equal cells, 13.5 px when `large`
// (over the full grid) and 12 px otherwise.
Item {
    id: row

    property bool large: false
    readonly property real fontSize: AppTheme.scaled(large ? 13.5 : 12)

    implicitHeight: Math.ceil(fontSize * 1.4) + 8

    Row {
        anchors.fill: parent
        Repeater {
            model: CalendarKit.weekdays
            delegate: AppText {
                required property string modelData
                width: row.width / 7
                height: row.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: modelData
                color: CalendarKit.secondary
                font.pixelSize: row.fontSize
                font.weight: Font.Bold
            }
        }
    }
}
