import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A small banner: green for success, red for failures, amber for waiting.
Rectangle {
    id: banner

    enum Tone { Success, Failure, Waiting }
    property int tone: AgentBanner.Failure
    property string text
    property string icon: tone === AgentBanner.Success ? "check-circle" : "alert"
    readonly property color tint: tone === AgentBanner.Success ? AppTheme.brand
                                : tone === AgentBanner.Failure ? AppTheme.danger : AppTokens.warning

    implicitHeight: label.implicitHeight + 20
    radius: 10
    color: AppTheme.alpha(tint, 0.12)
    border.width: 1
    border.color: AppTheme.alpha(tint, 0.4)

    AppIcon { id: glyph; x: 10; y: 10; name: banner.icon; size: 18; color: banner.tint }
    AppText {
        id: label
        objectName: "agentBannerText"
        anchors.left: glyph.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        text: banner.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: banner.tint
    }
}
