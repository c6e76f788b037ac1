pragma Singleton
import QtQuick

// The group info dialogs over the window of `context` (any item): the edit form, a member's card and
// the add-people dialog. Each is destroyed when it closes.
QtObject {
    function showEditGroup(context, props) {
        return open(context, "EditGroupDialog.qml", props)
    }

    // props: member, groupId and, from the member list, viewerGroupAdmin, viewerCreator, creatorId,
    // mayMuteMember; router for opening chats on narrow windows.
    function showMemberInfoDialog(context, props) {
        return open(context, "MemberInfoDialog.qml", props)
    }

    function showAddMember(context, props) {
        return open(context, "AddMemberDialog.qml", props)
    }

    function open(context, file, props) {
        let root = context
        while (root && root.parent)
            root = root.parent
        const component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const dialog = component.createObject(root, props)
        if (!dialog)
            return null
        dialog.closed.connect(function () { dialog.destroy() })
        dialog.open()
        return dialog
    }
}
