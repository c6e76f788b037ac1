import QtQuick
import Kestrovane.Theme

// The caption under a picture or a grid: body-large text in the bubble's text colour, selectable when
// the bubble allows it.
TextEdit {
    property color textColor

    objectName: "mediaCaption"
    readOnly: true
    selectByMouse: false
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 2
    font.family: AppTheme.fontFamily
    font.pixelSize: 16
    color: textColor
    activeFocusOnPress: false
}
