pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// "/send-images": the picked images before they are sent. Pager, "2 / 5", thumbnails with removal,
// "Thêm chú thích...", "Chỉnh sửa" and send with a count badge. Sending answers the chat room with
// the images and the trimmed caption; every other way out answers nothing.
Rectangle {
    id: page

    objectName: "sendImagePreviewPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property SendImagePreview preview: previewState

    color: MediaColors.black
    focus: true

    SendImagePreview {
        id: previewState
        session: page.routeExtra as QtObject
        onSent: page.leave()
    }

    function leave() {
        if (page.router && page.router.canPop)
            page.router.pop()
    }
    function close() {
        previewState.dismiss()
        leave()
    }

    Keys.onEscapePressed: page.close()
    Component.onCompleted: forceActiveFocus()
    MouseArea { anchors.fill: parent; onClicked: page.forceActiveFocus() }

    Item {
        id: topBar
        width: parent.width
        height: 56
        ViewerButton {
            objectName: "previewClose"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: "close"
            tip: "Đóng"
            filled: true
            onClicked: page.close()
        }
        AppText {
            objectName: "previewCounter"
            anchors.centerIn: parent
            text: previewState.counterText
            color: MediaColors.ink
            font.bold: true
        }
    }

    ListView {
        id: pager
        objectName: "previewPager"
        anchors.top: topBar.bottom
        anchors.bottom: strip.visible ? strip.top : bottomBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: width
        highlightMoveDuration: 240
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: previewState.keys
        currentIndex: previewState.index
        onMovementEnded: previewState.index = currentIndex
        // The first layout (and every resize) puts the page on screen where the index says.
        onWidthChanged: positionViewAtIndex(previewState.index, ListView.Beginning)
        onCountChanged: positionViewAtIndex(previewState.index, ListView.Beginning)
        delegate: Item {
            id: slide
            required property string modelData
            required property int index
            readonly property bool readable: previewState.readable[index] === true
            width: pager.width
            height: pager.height
            Image {
                id: shown
                anchors.centerIn: parent
                width: Math.min(parent.width, implicitWidth > 0 ? parent.width : 0)
                height: parent.height
                source: slide.readable ? "image://kvpreview/" + slide.modelData : ""
                sourceSize.width: pager.width
                sourceSize.height: pager.height
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            LoadingView { anchors.centerIn: parent; visible: slide.readable && shown.status === Image.Loading }
            Column {
                anchors.centerIn: parent
                visible: !slide.readable
                spacing: 8
                AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "image-broken"; size: 56; color: MediaColors.ink }
                AppText { text: "Không đọc được ảnh này"; color: MediaColors.ink }
            }
        }
    }

    PreviewThumbStrip {
        id: strip
        anchors.bottom: bottomBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        visible: previewState.count > 1
        preview: previewState
    }

    Column {
        id: bottomBar
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
        ScrollView {
            width: parent.width
            height: Math.min(caption.implicitHeight, 4 * 22 + 20)
            TextArea {
                id: caption
                objectName: "previewCaption"
                placeholderText: "Thêm chú thích..."
                font.pixelSize: AppTheme.bodySmall.size
                Accessible.name: "Thêm chú thích..."
                text: previewState.caption
                onTextChanged: previewState.caption = text
                wrapMode: TextEdit.Wrap
                color: MediaColors.ink
                placeholderTextColor: MediaColors.veil
                background: Rectangle { radius: 12; color: MediaColors.rail }
            }
        }
        Item {
            width: parent.width
            height: 56
            Rectangle {
                id: editButton
                objectName: "previewEdit"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: editRow.width + 24
                height: 40
                radius: 20
                color: MediaColors.rail
                opacity: previewState.readable[previewState.index] === true ? 1 : 0.4
                activeFocusOnTab: true
                border.width: activeFocus ? 2 : 0
                border.color: MediaColors.selected
                Accessible.role: Accessible.Button
                Accessible.name: "Chỉnh sửa"
                function edit() { editor.open(previewState.currentBytes()) }
                Keys.onReturnPressed: edit()
                Keys.onSpacePressed: edit()
                Row {
                    id: editRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: "pencil"; size: 18; color: MediaColors.ink }
                    AppText { text: "Chỉnh sửa"; color: MediaColors.ink }
                }
                MouseArea { anchors.fill: parent; onClicked: editButton.edit() }
            }
            Rectangle {
                id: send
                objectName: "previewSend"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 52
                height: 52
                radius: 26
                color: AppTheme.brand
                opacity: previewState.canSend ? 1 : 0.4
                activeFocusOnTab: true
                border.width: activeFocus ? 2 : 0
                border.color: MediaColors.ink
                Accessible.role: Accessible.Button
                Accessible.name: "Gửi"
                Keys.onReturnPressed: previewState.send()
                Keys.onSpacePressed: previewState.send()
                AppIcon { anchors.centerIn: parent; name: "send"; size: 24; color: AppTheme.onBrand }
                MouseArea { anchors.fill: parent; enabled: previewState.canSend; onClicked: previewState.send() }
                Rectangle {
                    objectName: "previewBadge"
                    visible: previewState.count > 1
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: -4
                    anchors.topMargin: -4
                    width: Math.max(20, badgeText.implicitWidth + 8)
                    height: 20
                    radius: 10
                    color: MediaColors.ink
                    AppText { id: badgeText; anchors.centerIn: parent; text: previewState.count; color: AppTheme.brand; font.pixelSize: AppTheme.labelSmall.size; font.bold: true }
                }
            }
        }
    }

    ImageEditorPage {
        id: editor
        anchors.fill: parent
        onDone: bytes => previewState.replaceCurrent(bytes)
    }
}
