import QtQuick
import Kestrovane.Theme
import Kestrovane.Settings

// The hub's last line, "Kestrovane • Phiên bản …". The whole line takes taps (its empty sides too);
// five quick ones open the request counter page.
Item {
    id: footer

    property string text
    readonly property VersionTaps taps: tapCounter
    signal open()

    width: parent ? parent.width : 0
    height: 44

    VersionTaps { id: tapCounter }

    AppText {
        objectName: "versionText"
        anchors.centerIn: parent
        role: AppTheme.bodySmall
        color: AppTheme.textFaint
        text: footer.text
    }
    MouseArea {
        objectName: "versionFooterArea"
        anchors.fill: parent
        onClicked: if (tapCounter.tap()) footer.open()
    }
}
