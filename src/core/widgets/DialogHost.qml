pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Widgets

// Shows the confirm dialogs that DialogController is asked for, one ConfirmDialog per request.
Item {
    id: host

    Component.onCompleted: DialogController.attachHost()
    Component.onDestruction: DialogController.detachHost()

    Component {
        id: confirmComponent
        ConfirmDialog {}
    }

    Connections {
        target: DialogController
        function onConfirmRequested(id, request) {
            const dialog = confirmComponent.createObject(host, {
                title: request.title,
                message: request.message,
                confirmLabel: request.confirmLabel,
                cancelLabel: request.cancelLabel,
                destructive: request.destructive,
                iconName: request.icon
            })
            dialog.answered.connect(function (confirmed) {
                DialogController.answerConfirm(id, confirmed)
                dialog.destroy()
            })
            dialog.open()
        }
    }
}
