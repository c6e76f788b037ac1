import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "/tasks/:taskId/view-html" and "/view-html": an HTML attachment shown inside the program as selectable,
// read-only rich text (no script runs). A spinner with "Đang tải…" until it has arrived and been read, "Không tải được nội dung: …" in red
// when it cannot be fetched. A picture in the page is a link that opens it zoomed; web links open in the
// browser. "Quay lại" pops, or goes to the task, or to "/" without one.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    objectName: "taskHtmlViewerPage"
    color: AppTheme.pageBackground

    HtmlViewerState {
        id: viewer
        taskId: page.routeArgs.taskId ?? ""
        url: page.routeArgs.url ?? ""
        name: page.routeArgs.name ?? ""
        onImageRequested: (source) => {
            zoom.source = source
            zoom.open()
        }
    }

    function back() {
        if (!page.router)
            return
        if (page.router.canPop)
            page.router.pop()
        else
            page.router.go(viewer.backLocation())
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        RoundIconButton {
            id: backButton
            objectName: "htmlViewerBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow-left"
            iconColor: AppTheme.textPrimary
            tooltip: "Quay lại"
            onClicked: page.back()
        }
        AppText {
            objectName: "htmlViewerTitle"
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            text: viewer.title
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        // Until the page has arrived and been read (a large one takes a moment, off the window's thread).
        Column {
            objectName: "htmlViewerLoading"
            anchors.centerIn: parent
            spacing: 12
            visible: viewer.state === HtmlViewerState.Loading
            LoadingView { anchors.horizontalCenter: parent.horizontalCenter }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                role: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                text: "Đang tải…"
            }
        }
        AppText {
            objectName: "htmlViewerError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 560)
            visible: viewer.state === HtmlViewerState.Failed
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: TaskColors.danger
            text: viewer.errorText
        }
        Flickable {
            id: scroller
            objectName: "htmlViewerContent"
            anchors.fill: parent
            visible: viewer.state === HtmlViewerState.Shown
            contentHeight: content.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            TextEdit {
                id: content
                objectName: "htmlViewerText"
                x: 16; y: 16
                width: scroller.width - 32
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                // Our own rendering of the page: pictures turned into links, nothing loaded from outside.
                // The text comes ready from the viewer's worker; this is its one parse.
                textFormat: TextEdit.RichText
                color: AppTheme.textPrimary
                selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                selectedTextColor: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                text: viewer.html
                onLinkActivated: (link) => viewer.activateLink(link)
                HoverHandler { cursorShape: content.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor }
            }
        }
    }

    ImageViewer { id: zoom }
}
