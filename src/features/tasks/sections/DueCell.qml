import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Hạn chót": the due as a chip (red when overdue, a pencil for owners), or "Chưa đặt"; owners tap it
// to pick another.
PropertyCell {
    id: cell
    required property TaskPropertiesCard card
    objectName: "dueCell"
    icon: "clock"
    label: "Hạn chót"
    tappable: cell.card.canEditDue
    onTapped: cell.card.pickDue()
    Rectangle {
        id: dueChip
        objectName: "dueChip"
        visible: cell.card.hasDue
        anchors.verticalCenter: parent.verticalCenter
        readonly property color tone: cell.card.overdue ? TaskColors.danger : TaskColors.accent
        width: dueRow.implicitWidth + 16
        height: 26
        radius: 13
        color: AppTheme.alpha(tone, 0.10)
        Row {
            id: dueRow
            anchors.centerIn: parent
            spacing: 4
            AppText {
                objectName: "dueText"
                anchors.verticalCenter: parent.verticalCenter
                font.weight: Font.DemiBold
                color: dueChip.tone
                text: cell.card.dueText
            }
            AppIcon {
                objectName: "duePencil"
                visible: cell.card.canEditDue
                anchors.verticalCenter: parent.verticalCenter
                name: "pencil"
                size: 13
                color: dueChip.tone
            }
        }
    }
    AppText {
        objectName: "noDue"
        visible: !cell.card.hasDue
        anchors.verticalCenter: parent.verticalCenter
        color: cell.card.canEditDue ? TaskColors.accent : AppTheme.textSecondary
        text: cell.card.canEditDue ? "Chưa đặt — bấm để chọn" : "Chưa đặt"
    }
}
