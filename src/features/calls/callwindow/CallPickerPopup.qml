pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calls

// The dark pop-up list of a call control: the screens and windows to share, or the playback devices
// with a check on the current one. With nothing to offer it shows one disabled line. Tab or the arrows
// move between the lines, Enter or Space picks one, Escape closes it. Made when it opens and destroyed
// when it closes.
Popup {
    id: picker

    // Entries: {"kind": "screen" | "window" | "divider"} with "id", "isWindow" and "name", or
    // {"kind": "device"} with "id" and "name".
    property var entries: []
    property string emptyText
    property string currentId
    property real maxHeight: 380

    signal chosen(var entry)

    readonly property var rows: entries.length > 0 ? entries : [{ kind: "empty" }]

    width: 280
    height: Math.min(list.contentHeight + topPadding + bottomPadding, maxHeight)
    padding: 6
    margins: 8
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: list.forceActiveFocus()

    background: Rectangle {
        color: CallColors.panel
        radius: 14
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    ListView {
        id: list
        objectName: "pickerList"
        anchors.fill: parent
        clip: true
        model: picker.rows
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        activeFocusOnTab: true
        Keys.onReturnPressed: list.pick(list.currentIndex)
        Keys.onEnterPressed: list.pick(list.currentIndex)
        Keys.onSpacePressed: list.pick(list.currentIndex)
        Keys.onTabPressed: list.incrementCurrentIndex()
        Keys.onBacktabPressed: list.decrementCurrentIndex()

        function pick(i) {
            const entry = picker.rows[i]
            if (!entry || entry.kind === "empty" || entry.kind === "divider")
                return
            picker.close()
            picker.chosen(entry)
        }

        delegate: Item {
            id: row

            required property var modelData
            required property int index
            readonly property string kind: modelData.kind
            readonly property bool current: kind === "device" && modelData.id === picker.currentId
            readonly property bool selectable: kind !== "empty" && kind !== "divider"

            objectName: "pickerEntry" + index
            width: ListView.view.width
            height: kind === "divider" ? 16 : 48
            Accessible.role: row.selectable ? Accessible.MenuItem : Accessible.StaticText
            Accessible.name: label.text

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: CallColors.ink
                opacity: row.selectable && (hover.containsMouse || (list.activeFocus && list.currentIndex === row.index)) ? 0.08 : 0
            }
            Rectangle {
                // the focus ring on the line the keys are on
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: 2
                border.color: AppTheme.brand
                visible: row.selectable && list.activeFocus && list.currentIndex === row.index
            }
            Rectangle {
                visible: row.kind === "divider"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.12)
            }
            Row {
                visible: row.kind !== "divider"
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                spacing: 10

                AppIcon {
                    visible: row.kind === "screen" || row.kind === "window"
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.kind === "window" ? "application" : "monitor"
                    size: 17
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Item {
                    visible: row.kind === "device"
                    width: 24
                    height: 24
                    anchors.verticalCenter: parent.verticalCenter
                    AppIcon {
                        objectName: "pickerCheck"
                        anchors.centerIn: parent
                        visible: row.current
                        name: "check"
                        size: 18
                        color: CallColors.accept
                    }
                }
                Text {
                    id: label
                    objectName: "pickerLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 24 - (row.kind === "empty" ? 0 : 34)
                    text: row.kind === "empty" ? picker.emptyText : String(row.modelData.name || "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: row.kind === "empty" ? Qt.rgba(1, 1, 1, 0.54) : CallColors.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    font.weight: row.current ? Font.Bold : row.kind === "device" ? Font.Medium : Font.Normal
                }
            }
            MouseArea {
                id: hover
                anchors.fill: parent
                enabled: row.selectable
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: list.pick(row.index)
            }
        }
    }
}
