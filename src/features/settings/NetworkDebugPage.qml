pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// "Bộ đếm request (debug)": the backend requests of this run, live every second: the summary, then one
// row per endpoint, most requested first. "Đặt lại" clears the counts (the start time stays).
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property NetworkStatsModel stats: statsModel

    objectName: "networkDebugPage"
    color: AppTheme.pageBackground

    NetworkStatsModel { id: statsModel }

    component SummaryRow: Item {
        id: summaryRow
        property string label
        property string value
        width: parent ? parent.width : 0
        height: 28
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            color: AppTheme.textSecondary
            text: summaryRow.label
        }
        AppText {
            objectName: "summaryValue"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            font.weight: Font.Bold
            text: summaryRow.value
        }
    }

    PageBar {
        id: bar
        width: parent.width
        title: "Bộ đếm request (debug)"
        router: page.router
        Item {
            objectName: "networkDebugReset"
            width: 40
            height: 40
            AppIcon { anchors.centerIn: parent; name: "restart"; size: 22; color: AppTheme.textPrimary }
            MouseArea {
                id: resetMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: statsModel.reset()
            }
            FocusableArea { anchors.fill: parent; radius: 20; name: "Đặt lại"; onActivated: statsModel.reset() }
            AppToolTip { text: "Đặt lại"; visible: resetMouse.containsMouse }
        }
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 12

            Rectangle {
                objectName: "networkSummary"
                width: parent.width
                height: summary.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border
                Column {
                    id: summary
                    x: 16
                    y: 12
                    width: parent.width - 32
                    SummaryRow { objectName: "summaryStartedAt"; label: "Mở app lúc"; value: statsModel.startedAt }
                    SummaryRow { objectName: "summaryTotal"; label: "Tổng request"; value: String(statsModel.total) }
                    SummaryRow { objectName: "summaryHour"; label: "Trong giờ này"; value: String(statsModel.hourCount) }
                    SummaryRow { objectName: "summaryTimeouts"; label: "Số lần timeout"; value: String(statsModel.timeouts) }
                    SummaryRow { objectName: "summaryEndpoints"; label: "Số endpoint"; value: String(statsModel.endpointCount) }
                }
            }

            AppText {
                role: AppTheme.titleSmall
                font.weight: Font.Bold
                text: "Theo endpoint (nhiều nhất trước)"
            }

            AppText {
                objectName: "networkEmpty"
                visible: statsModel.endpointCount === 0
                color: AppTheme.textSecondary
                text: "Chưa có request nào."
            }

            // The table scrolls sideways when the window is narrower than its columns.
            Flickable {
                id: table
                objectName: "networkTable"
                visible: statsModel.endpointCount > 0
                width: parent.width
                height: visible ? tableColumn.height : 0
                contentWidth: tableColumn.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.horizontal: AppScrollBar {}

                readonly property var widths: [340, 80, 80, 100]

                Column {
                    id: tableColumn
                    width: Math.max(table.width, 340 + 80 + 80 + 100 + 48)
                    Row {
                        height: 36
                        spacing: 16
                        Repeater {
                            model: ["Endpoint", "Số lần", "Timeout", "Gần nhất"]
                            delegate: AppText {
                                required property string modelData
                                required property int index
                                width: table.widths[index]
                                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                horizontalAlignment: index === 1 || index === 2 ? Text.AlignRight : Text.AlignLeft
                                font.weight: Font.Bold
                                color: AppTheme.textSecondary
                                text: modelData
                            }
                        }
                    }
                    Repeater {
                        model: statsModel
                        delegate: Row {
                            id: statRow
                            required property string endpoint
                            required property int count
                            required property string timeoutsText
                            required property string lastAt
                            objectName: "networkRow"
                            height: 32
                            spacing: 16
                            Text {
                                objectName: "networkRowEndpoint"
                                width: table.widths[0]
                                anchors.verticalCenter: parent.verticalCenter
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: "monospace"
                                font.pixelSize: AppTheme.scaled(12.5)
                                color: AppTheme.textPrimary
                                textFormat: Text.PlainText
                                text: statRow.endpoint
                            }
                            AppText {
                                width: table.widths[1]
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: String(statRow.count)
                            }
                            AppText {
                                objectName: "networkRowTimeouts"
                                width: table.widths[2]
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: statRow.timeoutsText
                            }
                            AppText {
                                objectName: "networkRowLast"
                                width: table.widths[3]
                                anchors.verticalCenter: parent.verticalCenter
                                text: statRow.lastAt
                            }
                        }
                    }
                }
            }
        }
    }
}
