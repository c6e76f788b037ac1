import QtQuick
import Kestrovane.Theme
import Kestrovane.Calendar

// The selected day's headline and, when it has events, their count.
Item {
    id: headline

    required property CalendarPageState pageState

    implicitHeight: 28

    AppText {
        objectName: "dayHeadline"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: headline.pageState.dayHeadline
        textFormat: Text.PlainText
        font.weight: Font.Bold
    }
    AppText {
        objectName: "dayCount"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: headline.pageState.dayCountText
        textFormat: Text.PlainText
        color: AppTheme.textSecondary
    }
}
