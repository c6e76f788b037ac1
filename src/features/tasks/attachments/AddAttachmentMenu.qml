import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Thêm": a compact button whose menu adds an HTML page, a link or any file. While an add runs a spinner
// replaces its icon and the menu does not open. The chosen item runs once the menu has closed. Pickers
// and the link dialog are built at their first use.
Item {
    id: root

    required property TaskAttachmentsState attachments

    objectName: "addAttachmentMenu"
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    function openMenu() {
        if (root.attachments.canAdd())
            menu.popup(button, 0, button.height)
    }
    // The chosen item runs on the next turn of the event loop, once the menu has closed.
    function run(action) {
        later.action = action
        later.restart()
    }
    function runNow(action) {
        if (!root.attachments.canAdd())
            return
        if (action === "html" || action === "file") {
            pickers.active = true
            const host = pickers.item as AttachmentPickers
            if (host)
                host.pick(action)
        } else {
            linkLoader.active = true
            const dialog = linkLoader.item as LinkDialog
            if (dialog)
                dialog.open()
        }
    }

    Timer {
        id: later
        property string action
        interval: 0
        onTriggered: root.runNow(later.action)
    }

    Button {
        id: button
        objectName: "addAttachmentButton"
        flat: true
        padding: 6
        leftPadding: 8
        rightPadding: 10
        Accessible.name: "Thêm"
        contentItem: Row {
            spacing: 4
            Item {
                width: 18; height: 18
                anchors.verticalCenter: parent.verticalCenter
                AppIcon { anchors.centerIn: parent; visible: !root.attachments.busy; name: "plus"; size: 18; color: TaskColors.accent }
                BtnSpinner { anchors.fill: parent; visible: root.attachments.busy; color: TaskColors.accent }
            }
            AppText { anchors.verticalCenter: parent.verticalCenter; font.weight: Font.DemiBold; color: TaskColors.accent; text: "Thêm" }
        }
        background: Rectangle {
            radius: 8
            color: button.hovered ? AppTheme.alpha(TaskColors.accent, 0.08) : "transparent"
            FocusRing { anchors.fill: parent; anchors.margins: -2; radius: 10; shown: button.visualFocus }
        }
        onClicked: root.openMenu()
        AppToolTip { visible: button.hovered; text: "Thêm" }
    }

    Menu {
        id: menu
        objectName: "addAttachmentItems"
        width: 320
        onClosed: if (!later.running) button.forceActiveFocus()
        background: Rectangle {
            implicitWidth: 320
            radius: AppTheme.menuRadius
            color: AppTheme.menuSurface
            border.width: 1
            border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.8)
        }
        AddMenuItem {
            text: "Tải file HTML lên"; subtitle: "Trang HTML đã soạn sẵn, mở bằng tab mới"; iconName: "file-document"
            onTriggered: root.run("html")
        }
        AddMenuItem {
            text: "Dán link"; subtitle: "Lưu liên kết tới trang ngoài"; iconName: "link"
            onTriggered: root.run("link")
        }
        AddMenuItem {
            text: "Tải tệp lên"; subtitle: "Chọn tệp từ thiết bị"; iconName: "paperclip"
            onTriggered: root.run("file")
        }
    }

    Loader {
        id: pickers
        active: false
        sourceComponent: AttachmentPickers {}
        onLoaded: (pickers.item as AttachmentPickers).attachments = root.attachments
    }
    Loader { id: linkLoader; active: false; sourceComponent: LinkDialog {} }
    Connections {
        target: linkLoader.item as LinkDialog
        function onSubmitted(text: string) { root.attachments.addLink(text) }
        // Focus goes back to the button that opened the dialog.
        function onClosed() { button.forceActiveFocus() }
    }
}
