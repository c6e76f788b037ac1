import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "/tasks/:taskId/view-html" and "/view-html": an HTML attachment shown inside the program as selectable,
// read-only rich text (no script runs). A spinner with "Đang tải…" until it has arrived, been read and been
// laid out, "Không tải được nội dung: …" in red when it cannot be fetched. A picture in the page is a link
// that opens it zoomed; web links open in the browser. "Quay lại" pops, or goes to the task, or to "/"
// without one.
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

        // Until the page has arrived, been read and been laid out (a large one takes a moment, all of it
        // off the window's thread).
        Column {
            objectName: "htmlViewerLoading"
            anchors.centerIn: parent
            spacing: 12
            visible: viewer.state === HtmlViewerState.Loading || (viewer.state === HtmlViewerState.Shown && !content.ready)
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
            visible: viewer.state === HtmlViewerState.Shown && content.ready
            contentHeight: content.documentHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            // Our own rendering of the page (pictures turned into links, nothing loaded from outside),
            // laid out on a worker and drawn a window at a time: the item stays in sight and draws the
            // part of the page the view is scrolled to, below a 16-pixel margin.
            HtmlDocumentView {
                id: content
                objectName: "htmlViewerText"
                Accessible.role: Accessible.StaticText
                Accessible.name: "Nội dung tệp HTML"
                x: 16
                y: scroller.contentY
                width: scroller.width - 32
                height: scroller.height
                documentY: scroller.contentY - 16
                html: viewer.html
                color: AppTheme.textPrimary
                selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                selectedTextColor: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                onLinkActivated: (link) => viewer.activateLink(link)
            }
        }
    }

    ImageViewer { id: zoom }
}
