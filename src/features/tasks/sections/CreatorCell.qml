import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Người tạo": the creator's avatar and name, or "Không rõ".
PropertyCell {
    id: cell
    required property TaskPropertiesCard card
    icon: "person"
    label: "Người tạo"
    Row {
        visible: cell.card.hasCreator
        width: parent.width
        spacing: 6
        anchors.verticalCenter: parent.verticalCenter
        UserAvatar { radius: 11; imageUrl: cell.card.creatorAvatar; displayName: cell.card.creatorName }
        AppText {
            width: parent.width - 28
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
            text: cell.card.creatorName
        }
    }
    AppText {
        visible: !cell.card.hasCreator
        anchors.verticalCenter: parent.verticalCenter
        color: AppTheme.textSecondary
        text: "Không rõ"
    }
}
