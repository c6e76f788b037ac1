import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One option of the card: a 38 px track filled to the option's share of the votes (stronger for the
// user's own choice), the check of the own choice, the text, the voters' avatars and the percentage.
Rectangle {
    id: bar

    property var option: ({})       // {text, fraction, percentText, mine, voters, moreVoters}
    property color ringColor: AppTheme.surface

    objectName: "pollOptionBar"
    implicitHeight: 38
    radius: 10
    color: PollColors.track
    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: bar.option.text + " " + bar.option.percentText

    Rectangle {
        width: parent.width * (bar.option.fraction || 0)
        height: parent.height
        radius: 10
        color: AppTheme.alpha(PollColors.fill, bar.option.mine ? 0.55 : 0.30)
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6
        AppIcon {
            visible: bar.option.mine === true
            name: "check-circle"
            size: 16
            color: PollColors.check
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            width: parent.width - x - avatars.width - percent.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: bar.option.text || ""
            role: AppTheme.bodyMedium
            color: AppTheme.textPrimary
            font.weight: bar.option.mine ? Font.DemiBold : Font.Normal
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        PollVoterAvatars {
            id: avatars
            voters: bar.option.voters || []
            more: bar.option.moreVoters || 0
            ringColor: bar.ringColor
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            id: percent
            objectName: "pollPercent"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.option.percentText || ""
            role: AppTheme.labelMedium
            font.weight: Font.DemiBold
        }
    }
}
