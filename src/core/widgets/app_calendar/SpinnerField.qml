pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A drop-down box of the spinner sheets: the current choice's caption and an expand icon; its menu
// hangs 4 below it, as wide as the box, items 40 high, at most 260 high, with the current choice
// centred when it opens.
Item {
    id: field

    property int value
    property var items: []
    // Choices are months ("Th 6") or plain numbers.
    property bool monthCaptions: false
    readonly property alias menuOpen: menu.visible
    readonly property alias menuList: list

    signal changed(int item)

    implicitHeight: 44
    implicitWidth: 80

    function caption(n) { return monthCaptions ? CalendarKit.monthCaption(n) : String(n) }

    function open() {
        menu.open()
        centring.restart()
    }

    // After the list is laid out, centre the current choice.
    Timer {
        id: centring
        interval: 0
        onTriggered: {
            const offset = CalendarKit.spinnerMenuOffset(field.items.indexOf(field.value), field.items.length)
            if (offset >= 0)
                list.contentY = offset
        }
    }

    Rectangle {
        id: box
        objectName: "spinnerBox"
        anchors.fill: parent
        radius: 10
        color: CalendarKit.fill
        border.color: CalendarKit.border
        AppText {
            objectName: "spinnerValue"
            anchors.left: parent.left; anchors.leftMargin: 12
            anchors.right: chevron.left; anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: field.caption(field.value)
            color: CalendarKit.strong
            font.pixelSize: AppTheme.scaled(15)
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        CalendarIcon {
            id: chevron
            name: "chevron-down"; size: 20
            anchors.right: parent.right; anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            color: CalendarKit.secondary
        }
        MouseArea {
            anchors.fill: parent
            onClicked: menu.visible ? menu.close() : field.open()
        }
    }

    Popup {
        id: menu
        objectName: "spinnerMenu"
        y: field.height + 4
        width: field.width
        height: Math.min(field.items.length * 40, 260) + 2
        padding: 1
        margins: 8 // stays inside the window when the box sits low
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle { radius: 10; color: CalendarKit.surface; border.color: CalendarKit.border }
        // The popup's content item holds the list, which fills it.
        ListView {
            id: list
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: field.items
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: Rectangle {
                id: choice
                required property var modelData
                readonly property bool current: modelData === field.value
                objectName: "spinnerItem"
                property string text: field.caption(modelData)
                width: ListView.view.width
                height: 40
                color: current ? AppTheme.alpha(CalendarKit.accent, 0.14) : "transparent"
                AppText {
                    anchors.centerIn: parent
                    text: choice.text
                    color: choice.current ? CalendarKit.accent : CalendarKit.strong
                    font.pixelSize: AppTheme.scaled(14)
                    font.weight: choice.current ? Font.ExtraBold : Font.DemiBold
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { menu.close(); field.changed(choice.modelData) }
                }
            }
        }
    }
}
