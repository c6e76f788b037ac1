import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A full-width row of the poll views: a green icon (a small spinner while `busy`), its text, and an
// optional green word at the right end.
ItemDelegate {
    id: control

    property string iconName
    property string trailing: ""
    property bool busy: false

    implicitHeight: 46
    leftPadding: 16
    rightPadding: 16
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 10
        BusyIndicator {
            visible: control.busy
            running: control.busy
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        AppIcon {
            visible: !control.busy
            name: control.iconName
            size: 20
            color: PollColors.green
        }
        AppText {
            Layout.fillWidth: true
            text: control.text
            role: AppTheme.bodyMedium
            color: control.trailing === "" ? PollColors.green : AppTheme.textPrimary
            elide: Text.ElideRight
        }
        AppText {
            visible: control.trailing !== ""
            text: control.trailing
            role: AppTheme.bodyMedium
            font.weight: Font.DemiBold
            color: PollColors.green
        }
    }
    background: Rectangle {
        color: control.down || control.hovered ? AppTheme.alpha(PollColors.green, 0.06) : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: AppTheme.brand
    }
}
