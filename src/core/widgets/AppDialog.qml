import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Kestrovane.Theme

// A plain dialog frame for small forms: optional title, message or content, and the actions
// (callers pass a cancel button followed by a primary button). `finished(result)` on close.
Popup {
    id: dialog

    property string title
    property string message
    property Component content: null
    default property list<Item> actions
    property var result: undefined

    signal finished(var result)

    function closeWith(value) { result = value; close() }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(Math.max(280, column.implicitWidth), (parent ? parent.width : 480) - 80)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(32, Math.round((parent.height - height) / 2)) : 0
    onClosed: finished(result)

    background: Rectangle { radius: 20; color: AppTheme.dialogSurface }

    contentItem: ColumnLayout {
        id: column
        spacing: 0
        AppText {
            objectName: "dialogTitle"
            visible: dialog.title !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 24; Layout.rightMargin: 24; Layout.topMargin: 20
            role: AppTheme.titleLarge
            text: dialog.title
            wrapMode: Text.Wrap
        }
        Loader {
            visible: dialog.content !== null
            active: visible
            Layout.fillWidth: true
            Layout.leftMargin: 24; Layout.rightMargin: 24; Layout.topMargin: 12; Layout.bottomMargin: 8
            sourceComponent: dialog.content
        }
        AppText {
            objectName: "dialogMessage"
            visible: dialog.content === null && dialog.message !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 24; Layout.rightMargin: 24; Layout.topMargin: 12; Layout.bottomMargin: 8
            role: AppTheme.bodyMedium
            text: dialog.message
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 16
            spacing: 8
            data: dialog.actions
        }
    }
}
