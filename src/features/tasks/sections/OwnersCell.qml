import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Người giao việc": the owners' avatars and names; owners tap it to choose others.
PropertyCell {
    id: cell
    required property TaskPropertiesCard card
    objectName: "ownersCell"
    icon: "account"
    label: "Người giao việc"
    tappable: cell.card.canEditOwners
    onTapped: cell.card.manageOwners()
    AppText {
        visible: cell.card.owners.length === 0
        anchors.verticalCenter: parent.verticalCenter
        color: AppTheme.textSecondary
        text: "Không rõ"
    }
    Row {
        visible: cell.card.owners.length > 0
        width: parent.width
        spacing: 6
        AvatarStack { id: ownerStack; people: cell.card.owners; anchors.verticalCenter: parent.verticalCenter }
        AppText {
            width: Math.max(0, parent.width - ownerStack.width - 70)
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
            text: cell.card.ownerNames
        }
        AppText {
            visible: cell.card.extraOwners > 0
            anchors.verticalCenter: parent.verticalCenter
            font.weight: Font.Bold
            color: AppTheme.textSecondary
            text: "+" + cell.card.extraOwners
        }
        AddAssigneeButton {
            objectName: "addOwner"
            visible: cell.card.showAddOwner
            tooltip: "Chọn người giao việc"
            onClicked: cell.card.manageOwners()
        }
    }
}
