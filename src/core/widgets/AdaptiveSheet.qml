import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets

// Secondary content: a centred dialog on wide windows, a bottom sheet on narrow ones. The built
// content can close it with a value through its `sheet` property (`sheet.closeWith(value)`);
// `finished(result)` reports that value, or undefined when dismissed.
Popup {
    id: sheet

    property Component builder: null
    property color backgroundColor: wide ? AppTheme.dialogSurface : AppTheme.bar
    property real dialogMaxHeight: 0
    property real dialogMaxWidth: 420
    property bool dialogScrollable: false
    property bool isScrollControlled: false
    property bool showDragHandle: false
    property bool useSafeArea: false
    property var result: undefined

    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property bool wide: Kit.isWideLayout(windowWidth)
    readonly property real maxContentHeight: wide
        ? Math.min(Kit.adaptiveDialogMaxHeight(windowHeight, dialogMaxHeight), windowHeight - 64)
        : (isScrollControlled ? windowHeight : windowHeight * 9 / 16)
    readonly property Item contentRoot: loader.item as Item

    signal finished(var result)

    function closeWith(value) { result = value; close() }

    objectName: "adaptiveSheet"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    // Darker behind, in both themes (the style's own dimming turned the dark theme lighter).
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    topPadding: !wide && showDragHandle ? 22 : 0

    width: wide ? Math.min(dialogMaxWidth, windowWidth - 80) : windowWidth
    height: Math.min(contentHeightWanted + topPadding, maxContentHeight)
    readonly property real contentHeightWanted: contentRoot ? contentRoot.implicitHeight : 0
    x: wide ? Math.round((windowWidth - width) / 2) : 0
    y: wide ? Math.round((windowHeight - height) / 2) : windowHeight - height

    // Focus goes back to what had it before the result is acted on (which may move it on).
    onClosed: {
        focusBack.restore()
        finished(result)
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        color: sheet.backgroundColor
        radius: 20
        clip: true
        // A bottom sheet has square bottom corners.
        Rectangle {
            visible: !sheet.wide
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            visible: !sheet.wide && sheet.showDragHandle
            width: 32; height: 4; radius: 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: 9
            color: AppTheme.alpha(AppTheme.textSecondary, 0.4)
        }
    }

    readonly property FocusReturn focusBack: FocusReturn { popup: sheet; restoresOnClose: false }

    // The popup's content item holds the flickable, which fills it.
    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: sheet.contentHeightWanted
        interactive: (!sheet.wide || sheet.dialogScrollable) && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        Loader {
            id: loader
            width: flick.width
            sourceComponent: sheet.builder
            onLoaded: {
                if (item && item.hasOwnProperty("sheet"))
                    item.sheet = sheet
                if (item)
                    item.width = Qt.binding(() => flick.width)
                // Content that can scroll inside itself learns how tall it may be.
                if (item && item.hasOwnProperty("maxHeight"))
                    item.maxHeight = Qt.binding(() => sheet.maxContentHeight - sheet.topPadding)
            }
        }
    }
}
