pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// The week or day time grid: a header per day, the duty and all-day rows, and 24 hours of 60 pixels
// with the event blocks side by side where they overlap and the red now-line on today. With
// `slotTaps` an empty half-hour opens the quick-create dialog.
Item {
    id: grid

    required property CalendarPageState pageState
    property bool slotTaps: false
    signal opened(string route)

    readonly property var days: pageState.shownDays
    readonly property bool dayMode: days.length === 1
    readonly property real gutter: 46
    readonly property real columnWidth: Math.max(0, (width - gutter) / Math.max(1, days.length))
    readonly property string daysKey: days.map(d => d.getTime()).join(",")
    readonly property var dutyMarks: {
        const revision = pageState.revision
        return days.map(d => pageState.dutyFor(d))
    }
    readonly property bool hasDuty: dutyMarks.some(m => m.name !== undefined)
    readonly property var allDay: {
        const revision = pageState.revision
        return days.map(d => pageState.allDayFor(d))
    }
    readonly property int allDayRows: allDay.reduce((n, l) => Math.max(n, l.length), 0)
    readonly property bool showsToday: {
        const revision = pageState.revision, minute = pageState.nowMinute
        return days.some(d => pageState.isToday(d))
    }
    property string scrolledFor: ""
    // The least block height that shows the time over a whole line of title: the title's glyphs
    // reach below its fixed line height.
    readonly property real twoRowHeight: 4 + Math.round(AppTheme.labelSmall.lineHeightPx)
                                         + Math.max(Math.round(AppTheme.labelMedium.lineHeightPx), Math.ceil(titleFont.height))
    FontMetrics {
        id: titleFont
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.labelMedium.size
        font.weight: Font.DemiBold
    }

    objectName: "calendarTimeGrid"

    function scrollToStart() {
        if (!visible || width <= 0)
            return
        scrolledFor = daysKey
        flick.contentY = pageState.scrollTarget(Math.max(0, flick.contentHeight - flick.height))
    }
    function openQuickCreate(start, end) {
        const component = Qt.createComponent("QuickCreateEventDialog.qml")
        const dialog = component.createObject(grid, { pageState: grid.pageState, start: start, end: end }) as QuickCreateEventDialog
        dialog.fullFormRequested.connect(draft => grid.fullForm(draft))
        dialog.open()
    }
    signal fullForm(var draft)

    onDaysKeyChanged: if (daysKey !== scrolledFor) scrollLater.restart()
    onVisibleChanged: if (visible && daysKey !== scrolledFor) scrollLater.restart()
    Component.onCompleted: scrollLater.restart()

    // The first scroll waits for the layout of the frame.
    Timer {
        id: scrollLater
        interval: 0
        onTriggered: grid.scrollToStart()
    }

    Column {
        id: topPart
        width: parent.width

        // Day headers.
        Row {
            x: grid.gutter
            height: grid.dayMode ? 32 : 48
            Repeater {
                model: grid.days
                delegate: Item {
                    id: head
                    required property var modelData
                    required property int index
                    readonly property bool today: grid.pageState.isToday(modelData)
                    width: grid.columnWidth
                    height: parent.height
                    Rectangle {
                        objectName: "weekHeaderBorder"
                        visible: !grid.dayMode
                        width: 1
                        height: parent.height
                        color: AppTheme.divider
                    }
                    AppText {
                        visible: grid.dayMode
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: grid.pageState.dayHeadline
                        textFormat: Text.PlainText
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        color: head.today ? CalendarKit.accent : AppTheme.textPrimary
                    }
                    Column {
                        visible: !grid.dayMode
                        anchors.centerIn: parent
                        spacing: 2
                        AppText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: CalendarKit.weekdays[head.index] || ""
                            textFormat: Text.PlainText
                            color: AppTheme.textSecondary
                            role: AppTheme.labelSmall
                        }
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 24
                            height: 24
                            radius: 12
                            color: head.today ? CalendarKit.accent : "transparent"
                            AppText {
                                anchors.centerIn: parent
                                text: String(head.modelData.getDate())
                                textFormat: Text.PlainText
                                font.weight: Font.Bold
                                color: head.today ? "white" : AppTheme.textPrimary
                            }
                        }
                    }
                }
            }
        }
        // Duty row.
        Row {
            x: grid.gutter
            visible: grid.hasDuty
            height: visible ? 26 : 0
            Repeater {
                model: grid.dutyMarks
                delegate: Item {
                    id: dutyCell
                    required property var modelData
                    width: grid.columnWidth
                    height: 26
                    Rectangle { visible: !grid.dayMode; width: 1; height: parent.height; color: AppTheme.divider }
                    Rectangle {
                        objectName: "timeGridDutyChip"
                        visible: dutyCell.modelData.name !== undefined
                        anchors.fill: parent
                        anchors.margins: 2
                        radius: 4
                        color: AppTheme.alpha(dutyCell.modelData.color || AppTheme.textSecondary, 0.16)
                        AppText {
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            verticalAlignment: Text.AlignVCenter
                            text: "📋 " + (dutyCell.modelData.name || "")
                            textFormat: Text.PlainText
                            font.weight: Font.Bold
                            font.strikeout: !!dutyCell.modelData.cancelled
                            color: dutyCell.modelData.color || AppTheme.textSecondary
                            elide: Text.ElideRight
                        }
                        MouseArea { anchors.fill: parent; onClicked: grid.opened(dutyCell.modelData.route) }
                        FocusableArea {
                            anchors.fill: parent
                            radius: 4
                            name: "Trực nhật: " + (dutyCell.modelData.name || "")
                            onActivated: grid.opened(dutyCell.modelData.route)
                        }
                    }
                }
            }
        }
        // All-day row.
        Row {
            x: grid.gutter
            visible: grid.allDayRows > 0
            height: visible ? grid.allDayRows * 24 + 2 : 0
            Repeater {
                model: grid.allDay
                delegate: Item {
                    id: allDayCell
                    required property var modelData
                    width: grid.columnWidth
                    height: parent.height
                    Rectangle { visible: !grid.dayMode; width: 1; height: parent.height; color: AppTheme.divider }
                    Column {
                        width: parent.width
                        spacing: 2
                        Repeater {
                            model: allDayCell.modelData
                            delegate: Rectangle {
                                id: chip
                                required property var modelData
                                objectName: "allDayChip"
                                x: 2
                                width: allDayCell.width - 4
                                height: 22
                                radius: 4
                                color: AppTheme.alpha(chip.modelData.color, 0.16)
                                AppText {
                                    anchors.fill: parent
                                    anchors.leftMargin: 4
                                    verticalAlignment: Text.AlignVCenter
                                    text: chip.modelData.title
                                    textFormat: Text.PlainText
                                    color: chip.modelData.color
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }
                                MouseArea { anchors.fill: parent; onClicked: grid.opened("/calendar/" + chip.modelData.eventId) }
                                FocusableArea {
                                    anchors.fill: parent
                                    radius: 4
                                    name: chip.modelData.title
                                    onActivated: grid.opened("/calendar/" + chip.modelData.eventId)
                                }
                            }
                        }
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
    }

    Flickable {
        id: flick
        objectName: "timeGridScroll"
        anchors.top: topPart.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentHeight: 1440
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        // Hour scale. When today is shown the current time takes the place of the hour labels it
        // would touch.
        Repeater {
            model: 23
            delegate: AppText {
                required property int index
                readonly property int hour: index + 1
                objectName: "hourLabel"
                visible: !grid.showsToday || Math.abs(hour * 60 - grid.pageState.nowMinute) >= AppTheme.scaled(14)
                x: grid.gutter - 6 - implicitWidth
                y: hour * 60 - 7
                text: grid.pageState.hourLabel(hour)
                textFormat: Text.PlainText
                role: AppTheme.labelSmall
                color: AppTheme.textSecondary
            }
        }
        AppText {
            objectName: "nowLabel"
            visible: grid.showsToday
            x: grid.gutter - 6 - implicitWidth
            y: grid.pageState.nowMinute - 7
            text: String(Math.floor(grid.pageState.nowMinute / 60)).padStart(2, "0") + ":"
                  + String(grid.pageState.nowMinute % 60).padStart(2, "0")
            textFormat: Text.PlainText
            role: AppTheme.labelSmall
            font.weight: Font.Bold
            color: AppTheme.danger
        }
        Row {
            x: grid.gutter
            height: 1440
            Repeater {
                model: grid.days
                delegate: Item {
                    id: column
                    required property var modelData
                    required property int index
                    objectName: "timeGridColumn"
                    readonly property var blocks: {
                        const revision = grid.pageState.revision
                        return grid.visible ? grid.pageState.blocksFor(modelData, width) : []
                    }
                    width: grid.columnWidth
                    height: 1440

                    Rectangle {
                        visible: !grid.dayMode
                        width: 1
                        height: parent.height
                        color: AppTheme.divider
                    }
                    Repeater {
                        model: 24
                        delegate: Rectangle {
                            required property int index
                            y: index * 60
                            width: column.width
                            height: 1
                            color: AppTheme.divider
                        }
                    }
                    MouseArea {
                        objectName: "timeGridSlots"
                        anchors.fill: parent
                        enabled: grid.slotTaps
                        onClicked: (mouse) => {
                            const slot = grid.pageState.slotAt(column.modelData, mouse.y)
                            grid.openQuickCreate(slot.start, slot.end)
                        }
                    }
                    Repeater {
                        model: column.blocks
                        delegate: Rectangle {
                            id: block
                            required property var modelData
                            objectName: "eventBlock"
                            property string title: modelData.title
                            x: modelData.x
                            y: modelData.y
                            width: modelData.width
                            height: modelData.height
                            radius: 6
                            clip: true
                            color: AppTheme.alpha(modelData.color, 0.18)
                            Rectangle { width: 3; height: parent.height; color: block.modelData.color }
                            // Too short for the time over the title: both share one row, the
                            // title elided after the time.
                            readonly property bool oneRow: !modelData.compact && height < grid.twoRowHeight
                            Item {
                                x: 6
                                y: 2
                                width: parent.width - 8
                                height: parent.height - 2
                                AppText {
                                    id: blockTime
                                    objectName: "eventBlockTime"
                                    visible: !block.modelData.compact
                                    height: block.oneRow ? blockTitle.height : implicitHeight
                                    verticalAlignment: Text.AlignVCenter
                                    text: block.modelData.timeText
                                    textFormat: Text.PlainText
                                    font.weight: Font.Bold
                                    role: AppTheme.labelSmall
                                    color: block.modelData.color
                                }
                                AppText {
                                    id: blockTitle
                                    objectName: "eventBlockTitle"
                                    readonly property bool single: block.modelData.compact || block.oneRow
                                    x: block.oneRow ? blockTime.implicitWidth + 4 : 0
                                    y: single ? 0 : blockTime.height
                                    width: parent.width - x
                                    text: block.title
                                    textFormat: Text.PlainText
                                    font.weight: block.modelData.compact ? Font.Bold : Font.DemiBold
                                    role: AppTheme.labelMedium
                                    color: block.modelData.compact ? block.modelData.color : AppTheme.textPrimary
                                    wrapMode: single ? Text.NoWrap : Text.Wrap
                                    maximumLineCount: single ? 1 : block.modelData.titleLines
                                    elide: Text.ElideRight
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: grid.opened("/calendar/" + block.modelData.eventId)
                            }
                            FocusableArea {
                                anchors.fill: parent
                                radius: 6
                                name: block.title
                                onActivated: grid.opened("/calendar/" + block.modelData.eventId)
                            }
                        }
                    }
                    // The now-line, moved each minute by the page state's clock tick; its time sits in
                    // the hour scale, clear of the blocks' own text.
                    Item {
                        objectName: "nowLine"
                        visible: grid.pageState.isToday(column.modelData)
                        y: grid.pageState.nowMinute
                        width: column.width
                        Rectangle { y: -0.75; width: parent.width; height: 1.5; color: AppTheme.danger }
                        Rectangle { x: -4; y: -4; width: 8; height: 8; radius: 4; color: AppTheme.danger }
                    }
                }
            }
        }
    }
}
