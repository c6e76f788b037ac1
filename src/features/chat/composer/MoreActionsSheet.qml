pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets

// The narrow composer's sheet of further send paths. Each row is [key, icon, title, subtitle, shown,
// action]; a row without an action is shown disabled. The action runs after the sheet has closed.
Popup {
    id: sheet

    property var rows: []
    property var chosen: null
    // (dy, velocity, height) => whether a drag down on the sheet that ended so closes it.
    property var closesOnDrag: null

    function runChosen() {
        if (sheet.chosen !== null)
            sheet.chosen.call(sheet)
        sheet.chosen = null
    }

    objectName: "moreActionsSheet"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    padding: 0
    width: parent ? parent.width : 0
    height: column.implicitHeight + 16
    y: (parent ? parent.height - height : 0) + (sheetDrag.active ? Math.max(0, sheetDrag.dy) : 0)
    onOpened: chosen = null
    onClosed: runChosen()

    background: Rectangle { color: AppTheme.surface; radius: AppTheme.sheetRadius }

    VerticalDismissDrag {
        id: sheetDrag
        onDragEnded: (dy, velocity) => {
            if (sheet.closesOnDrag !== null && sheet.closesOnDrag(dy, velocity, sheet.height))
                sheet.close()
        }
    }

    Column {
        id: column
        width: parent.width
        topPadding: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: AppTheme.alpha(AppTheme.textPrimary, 0.2)
        }
        Item { width: 1; height: 8 }
        Repeater {
            model: sheet.rows.filter(r => r.shown)
            delegate: MouseArea {
                id: row
                required property var modelData
                objectName: "moreAction_" + modelData.key
                width: column.width
                height: modelData.subtitle ? 60 : 52
                enabled: modelData.action !== null
                cursorShape: Qt.PointingHandCursor
                onClicked: row.choose()
                function choose() {
                    sheet.chosen = row.modelData.action
                    sheet.close()
                }
                FocusableArea {
                    anchors.fill: parent
                    radius: 0
                    name: row.modelData.title
                    onActivated: row.choose()
                }
                AppIcon {
                    id: rowIcon
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.modelData.icon
                    size: 22
                    color: row.modelData.key === "buzz" ? AppTheme.danger : AppTheme.brand
                    opacity: row.enabled ? 1 : 0.38
                }
                Column {
                    anchors.left: rowIcon.right
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: row.enabled ? 1 : 0.38
                    Text {
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodyLarge.size
                        color: AppTheme.textPrimary
                    }
                    Text {
                        visible: text !== ""
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySmall.size
                        color: AppTheme.textSecondary
                    }
                }
            }
        }
    }
}
