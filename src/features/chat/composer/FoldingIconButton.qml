import QtQuick

// A button of the narrow composer's input row that folds away to no width, and unfolds, over 200 ms.
ComposerIconButton {
    property bool shown: true

    width: shown ? implicitWidth : 0
    visible: width > 0
    clip: true
    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
}
