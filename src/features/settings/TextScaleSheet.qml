import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// The text-size sheet: a preview drawn at the chosen step's size, a four-stop slider between a small
// and a large "A", the step's name and "Áp dụng". Moving the slider changes only this sheet; "Áp dụng"
// closes with the step, and only then does the program's text size change.
Column {
    id: body

    property AdaptiveSheet sheet
    property SettingsHub hub
    property int index: 1
    readonly property real factor: hub ? hub.stepFactor(index) : 1.0
    readonly property string label: hub ? hub.stepLabel(index) : ""

    objectName: "textScaleSheet"
    width: parent ? parent.width : 360
    padding: 20
    spacing: 16

    AppText {
        role: AppTheme.titleMedium
        font.weight: Font.Bold
        text: "Cỡ chữ"
    }
    Rectangle {
        objectName: "textScalePreview"
        width: Math.min(280, body.width - 2 * body.padding)
        height: previewText.implicitHeight + 24
        radius: 16
        // A tint of the brand over the sheet, so the theme's text colour reads on it in both themes.
        color: AppTheme.alpha(AppTheme.brand, 0.14)
        Text {
            id: previewText
            objectName: "textScalePreviewText"
            x: 14
            y: 12
            width: parent.width - 28
            wrapMode: Text.Wrap
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(15 * body.factor) // fixed: previews the chosen step
            textFormat: Text.PlainText
            text: "Xin chào! Đây là cỡ chữ xem trước."
        }
    }
    Row {
        width: body.width - 2 * body.padding
        spacing: 10
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 14 // fixed: the slider's small mark
            text: "A"
        }
        Slider {
            id: slider
            objectName: "textScaleSlider"
            width: parent.width - 2 * parent.spacing - 14 - 26
            anchors.verticalCenter: parent.verticalCenter
            from: 0
            to: 3
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: body.index
            onMoved: body.index = Math.round(value)
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 26 // fixed: the slider's large mark
            text: "A"
        }
    }
    AppText {
        objectName: "textScaleLabel"
        width: body.width - 2 * body.padding
        horizontalAlignment: Text.AlignHCenter
        role: AppTheme.bodyLarge
        font.weight: Font.DemiBold
        text: body.label
    }
    AppDialogButton {
        objectName: "textScaleApply"
        width: body.width - 2 * body.padding
        text: "Áp dụng"
        onClicked: if (body.sheet) body.sheet.closeWith(body.index)
    }
}
