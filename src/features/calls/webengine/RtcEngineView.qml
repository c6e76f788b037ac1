import QtQuick
import QtWebEngine

// The call engine's page, shown under the call window's tiles: each person's video is drawn where their
// tile is, and the window's own items (names, avatars, controls) lie over it. The page is ours alone: it
// loads once from memory, opens nothing else, takes no focus, and only its own origin may use the
// camera, the microphone or the screen. `host` answers what it may do.
WebEngineView {
    id: view

    property QtObject host: null

    anchors.fill: parent
    backgroundColor: "transparent"
    activeFocusOnPress: false
    enabled: false // a click or a wheel goes to the window's items, never to the page
    settings.localContentCanAccessFileUrls: false
    settings.pluginsEnabled: false
    settings.javascriptCanOpenWindows: false
    settings.playbackRequiresUserGesture: false
    settings.screenCaptureEnabled: true
    settings.showScrollBars: false
    profile: WebEngineProfile { offTheRecord: true }

    onNavigationRequested: request => {
        if (!view.host || !view.host.mayNavigate(request.url, request.isMainFrame))
            request.reject()
    }
    onFeaturePermissionRequested: (securityOrigin, feature) => {
        const media = feature === WebEngineView.MediaAudioCapture || feature === WebEngineView.MediaVideoCapture
                || feature === WebEngineView.MediaAudioVideoCapture || feature === WebEngineView.DesktopVideoCapture
                || feature === WebEngineView.DesktopAudioVideoCapture
        view.grantFeaturePermission(securityOrigin, feature,
                                    view.host !== null && view.host.mayCapture(securityOrigin, media, feature))
    }
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => {
        if (view.host !== null && level === WebEngineView.ErrorMessageLevel)
            view.host.pageError(message, lineNumber)
    }
}
