pragma Singleton
import QtQuick
import Kestrovane.Widgets
import Kestrovane.Chat

// Where the poll views open their dialogs and sheets, over the window of `context` (any item):
// openCreate (the composer's poll entry), openEdit and confirmDelete (the creator's menu), openVote and
// openVoters (the card).
QtObject {
    property Component _dialogComponent: null
    property Component _voteComponent: null
    property Component _votersComponent: null

    function _root(context) {
        let root = context
        while (root && root.parent)
            root = root.parent
        return root
    }

    function _dialog(context, onSubmitted, card) {
        if (!_dialogComponent)
            _dialogComponent = Qt.createComponent("CreatePollDialog.qml")
        const dialog = _dialogComponent.createObject(_root(context), { card: card || null })
        if (!dialog)
            return null
        dialog.finished.connect(function (submitted) {
            if (submitted)
                onSubmitted(dialog.form)
            dialog.destroy()
        })
        dialog.open()
        return dialog
    }

    // A new poll for the chat `groupId`; sent when the form passes its checks.
    function openCreate(context, groupId) {
        return _dialog(context, form => form.sendTo(groupId), null)
    }

    // The creator's edit of the card's poll, with its number of votes for the warning.
    function openEdit(context, card) {
        return _dialog(context, function (form) { if (card) card.saveEdit(form) }, card)
    }

    function confirmDelete(card) {
        DialogController.showAppConfirm("Xoá", card.deleteMessage, "Xoá bình chọn?",
                                        { destructive: true, icon: "delete" },
                                        function (yes) { if (yes && card) card.deletePoll() })
    }

    // The vote sheet and the voters sheet take the card's state when they open (a snapshot).
    function _sheet(context, component, card, options) {
        const sheet = Sheets.showAdaptiveSheet(context, component, options, null)
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.start(card)
        return sheet
    }

    function openVote(context, card) {
        if (!card || !card.hasPoll)
            return null
        if (!_voteComponent)
            _voteComponent = Qt.createComponent("PollVoteSheet.qml")
        return _sheet(context, _voteComponent, card,
                      { dialogMaxWidth: 460, dialogMaxHeight: 560, dialogScrollable: true, isScrollControlled: true, showDragHandle: true,
                        backgroundColor: ChatColors.cardSurface })
    }

    function openVoters(context, card) {
        if (!card || !card.hasPoll)
            return null
        if (!_votersComponent)
            _votersComponent = Qt.createComponent("PollVotersSheet.qml")
        return _sheet(context, _votersComponent, card,
                      { dialogMaxWidth: 440, dialogMaxHeight: 540, dialogScrollable: true, isScrollControlled: true,
                        showDragHandle: true })
    }
}
