import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    color: AppTheme.pageBackground

    property var lastResult: "none"
    property var sheet: null

    function openSheet(tall) {
        sheet = Sheets.showAdaptiveSheet(anchor, tall ? tallContent : shortContent, { dialogScrollable: true },
                                         function (result) { window.lastResult = result })
    }

    Item { id: anchor }

    Component {
        id: tallContent
        Rectangle {
            property var sheet
            implicitHeight: 2000
            color: "transparent"
            AppText { x: 24; y: 24; role: AppTheme.titleLarge; text: "Chọn người nhận" }
        }
    }
    Component {
        id: shortContent
        Column {
            property var sheet
            padding: 24
            spacing: 12
            AppText { objectName: "sheetTitle"; role: AppTheme.titleLarge; text: "Tắt thông báo" }
            AppDialogButton {
                objectName: "sheetChoice"
                kind: "primary"; text: "Trong 1 giờ"
                onClicked: sheet.closeWith(60)
            }
        }
    }

    KitOverlay { anchors.fill: parent }
}
