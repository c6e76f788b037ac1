import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The look of AppToolTip, which makes it when it first shows: a dark rounded box (lighter in the dark
// theme) with white 12 px text in the brand font.
ToolTip {
    id: tip

    delay: 500
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6

    contentItem: AppText {
        text: tip.text
        color: AppTheme.onBrand
        font.pixelSize: AppTheme.scaled(12)
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: AppTheme.tooltipBackground
        radius: AppTheme.tooltipRadius
    }
}
