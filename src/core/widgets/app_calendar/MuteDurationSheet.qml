pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// How long a chat stays muted, opened by DatePickers.showMuteDurationSheet. A row closes the sheet
// with its index in DatePickers.muteOptions(); wide windows get a dialog with a header band and
// "Huỷ", narrow ones a bottom sheet with a drag handle and no cancel button.
Item {
    id: root

    property AdaptiveSheet sheet: null
    property var controller: null
    readonly property bool wide: sheet ? sheet.wide : false
    readonly property var options: DatePickers.muteOptions()

    objectName: "muteDurationSheet"
    implicitHeight: wide ? wideContent.implicitHeight : narrowContent.implicitHeight

    function choose(index) {
        if (sheet)
            sheet.closeWith(index)
    }

    ColumnLayout {
        id: wideContent
        visible: root.wide
        width: parent.width
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 84
            color: AppTheme.brand
            radius: 20
            // Square lower corners under the rounded dialog top.
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: parent.color }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20; anchors.rightMargin: 20
                spacing: 14
                Rectangle {
                    implicitWidth: 44; implicitHeight: 44; radius: 22
                    color: Qt.rgba(1, 1, 1, 0.2)
                    CalendarIcon { anchors.centerIn: parent; name: "bell-off"; size: 22; color: "white" }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        objectName: "muteTitle"
                        text: "Tắt thông báo"
                        color: "white"
                        font.pixelSize: AppTheme.scaled(17)
                        font.weight: Font.Bold
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: "Chọn thời gian tắt thông báo cho đoạn chat này"
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: AppTheme.scaled(12)
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Repeater {
            model: root.wide ? root.options : []
            delegate: ItemDelegate {
                id: wideRow
                required property var modelData
                required property int index
                objectName: "muteRow"
                Layout.fillWidth: true
                implicitHeight: 56
                leftPadding: 20
                onClicked: root.choose(index)
                // A delegate takes no Tab focus by default: each choice does here.
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: root.choose(index)
                Keys.onEnterPressed: root.choose(index)
                background: Rectangle {
                    color: wideRow.down ? AppTheme.alpha(CalendarKit.accent, 0.08) : "transparent"
                    FocusRing { anchors.fill: parent; anchors.margins: 2; radius: 8; shown: wideRow.visualFocus }
                }
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        implicitWidth: 36; implicitHeight: 36; radius: 18
                        color: AppTheme.alpha(CalendarKit.accent, 0.10)
                        CalendarIcon { anchors.centerIn: parent; name: wideRow.modelData.icon; size: 18; color: CalendarKit.accent }
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: wideRow.modelData.shownLabel
                        color: CalendarKit.strong
                        font.pixelSize: AppTheme.scaled(14.5)
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: CalendarKit.divider }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            Item { Layout.fillWidth: true }
            CalendarButton {
                objectName: "muteCancel"
                text: "Huỷ"
                onClicked: root.sheet ? root.sheet.closeWith(undefined) : undefined
            }
        }
    }

    ColumnLayout {
        id: narrowContent
        visible: !root.wide
        width: parent.width
        spacing: 0
        AppText {
            objectName: "muteTitleNarrow"
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.topMargin: 8; Layout.bottomMargin: 8
            text: "Tắt thông báo"
            color: CalendarKit.strong
            font.pixelSize: AppTheme.scaled(18)
            font.weight: Font.Bold
        }
        Repeater {
            model: root.wide ? [] : root.options
            delegate: ItemDelegate {
                id: narrowRow
                required property var modelData
                required property int index
                objectName: "muteRow"
                Layout.fillWidth: true
                implicitHeight: 52
                leftPadding: 20
                onClicked: root.choose(index)
                // A delegate takes no Tab focus by default: each choice does here.
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: root.choose(index)
                Keys.onEnterPressed: root.choose(index)
                background: Rectangle {
                    color: narrowRow.down ? AppTheme.alpha(CalendarKit.accent, 0.08) : "transparent"
                    FocusRing { anchors.fill: parent; anchors.margins: 2; radius: 8; shown: narrowRow.visualFocus }
                }
                contentItem: RowLayout {
                    spacing: 16
                    CalendarIcon { name: narrowRow.modelData.icon; size: 22; color: CalendarKit.secondary }
                    AppText {
                        Layout.fillWidth: true
                        text: narrowRow.modelData.shownLabel
                        color: CalendarKit.strong
                        font.pixelSize: AppTheme.scaled(15)
                    }
                }
            }
        }
        Item { implicitHeight: 16 }
    }
}
