import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Kestrovane.Theme

// A plain dialog frame for small forms: optional title, message or content (an item the caller
// declares), and the actions (callers pass a cancel button followed by a primary button).
// `finished(result)` on close.
Popup {
    id: dialog

    property string title
    property string message
    property Item content: null
    default property list<Item> actions
    property var result: undefined

    signal finished(var result)

    function closeWith(value) { result = value; close() }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    // Darker behind, in both themes (the style's own dimming turned the dark theme lighter).
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(Math.max(280, column.implicitWidth), (parent ? parent.width : 480) - 80)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(32, Math.round((parent.height - height) / 2)) : 0
    onClosed: finished(result)

    background: Rectangle {
        radius: 20
        color: AppTheme.dialogSurface
        PopupShadow { z: -1; anchors.fill: parent; radius: 20; visible: !AppTheme.dark } // elevation 8, light only
    }

    // The content and the actions join their places once they exist.
    Component.onCompleted: {
        if (content) {
            content.parent = contentSlot
            content.anchors.fill = contentSlot
        }
        for (let i = 0; i < actions.length; ++i)
            actions[i].parent = actionRow
    }

    // The popup's content item holds the column, which fills it.
    ColumnLayout {
        id: column
        anchors.fill: parent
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
        Item {
            id: contentSlot
            visible: dialog.content !== null
            Layout.fillWidth: true
            Layout.leftMargin: 24; Layout.rightMargin: 24; Layout.topMargin: 12; Layout.bottomMargin: 8
            implicitWidth: dialog.content ? dialog.content.implicitWidth : 0
            implicitHeight: dialog.content ? dialog.content.implicitHeight : 0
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
            id: actionRow
            Layout.alignment: Qt.AlignRight
            Layout.margins: 16
            spacing: 8
        }
    }
}
