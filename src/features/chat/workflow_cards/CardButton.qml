import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The cards' buttons, 40 px tall with 12 px corners: "primary" filled in its colour with a white
// label, "outline" and "danger" outlined in theirs, "text" a compact left-aligned text button. While
// `spinning` a 16 px spinner stands in for the icon and label.
Button {
    id: button

    property string styleName: "primary"
    property color tone
    property string glyph
    property real glyphSize: 16
    property bool spinning: false
    readonly property bool filled: styleName === "primary"
    readonly property color foreground: filled ? AppTheme.onBrand : tone

    implicitHeight: styleName === "text" ? 32 : 40
    implicitWidth: Math.ceil(labelMetrics.advanceWidth) + glyphSize + 6 + leftPadding + rightPadding
    leftPadding: styleName === "text" ? 4 : 12
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    TextMetrics {
        id: labelMetrics
        text: button.text
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(button.styleName === "text" ? 13 : 14)
        font.weight: Font.Bold
    }

    background: Rectangle {
        radius: 12
        opacity: button.enabled ? 1 : 0.45
        color: button.filled ? button.tone
             : button.hovered ? AppTheme.alpha(button.tone, 0.08) : "transparent"
        border.width: button.filled || button.styleName === "text" ? 0 : 1
        border.color: AppTheme.alpha(button.tone, 0.5)
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 15
            color: "transparent"
            border.width: 2
            border.color: AppTheme.brand
            visible: button.visualFocus
        }
    }

    contentItem: Item {
        opacity: button.enabled ? 1 : 0.6
        Row {
            visible: !button.spinning
            anchors.verticalCenter: parent.verticalCenter
            x: button.styleName === "text" ? 0 : Math.max(0, (parent.width - width) / 2)
            width: Math.min(implicitWidth, parent.width)
            spacing: 6
            CardGlyph {
                anchors.verticalCenter: parent.verticalCenter
                glyph: button.glyph
                size: button.glyphSize
                color: button.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.availableWidth - button.glyphSize - 6)
                text: button.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(button.styleName === "text" ? 13 : 14)
                font.weight: Font.Bold
                color: button.foreground
            }
        }
        BusyIndicator {
            objectName: "cardButtonSpinner"
            anchors.centerIn: parent
            width: 16
            height: 16
            padding: 0
            visible: button.spinning
            running: visible
            palette.dark: button.foreground
        }
    }
}
