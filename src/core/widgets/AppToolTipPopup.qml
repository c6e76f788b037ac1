import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The look of AppToolTip, which makes it when it first shows: a dark rounded box (lighter in the dark
// theme) with white 12 px text in the brand font; `light` (a chart's) is white with dark text in the light
// theme and dark slate in the dark theme.
ToolTip {
    id: tip

    property bool light: false
    readonly property bool whiteBox: light && !AppTheme.dark

    delay: 500
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6

    contentItem: AppText {
        text: tip.text
        color: tip.whiteBox ? AppTheme.textPrimary : AppTheme.onBrand
        font.pixelSize: AppTheme.scaled(12)
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: tip.whiteBox ? "white" : tip.light ? "#1E293B" : AppTheme.tooltipBackground
        radius: AppTheme.tooltipRadius
        border.width: tip.whiteBox ? 1 : 0
        border.color: AppTheme.border
    }
}
