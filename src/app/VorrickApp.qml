import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.App
import Kestrovane.Auth

// The root view: the splash while the authentication state loads, the login page without a session,
// and the routed application otherwise. It applies the user's theme mode and text scale to all three.
Window {
    id: app

    objectName: "vorrickApp"
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true

    readonly property AuthController auth: authWatch.value

    AuthControllerWatch { id: authWatch }
    readonly property ThemeModeController themeMode: themeModeWatch.value
    ThemeModeWatch { id: themeModeWatch }
    readonly property TextScaleController textScale: textScaleWatch.value
    TextScaleWatch { id: textScaleWatch }

    // RootView.Splash, RootView.Login or RootView.App. Until the watch has its controller (it attaches
    // once this window is complete) the splash stands: the login page would be built for nothing when
    // a session is then found.
    readonly property int mode: auth === null ? RootView.Splash
                                              : auth.loading ? RootView.Splash
                                              : auth.hasSession ? RootView.App : RootView.Login
    // "Hệ thống" follows the desktop's own colour scheme, read from its palette.
    SystemPalette { id: systemPalette }
    readonly property bool systemDark: systemPalette.window.hslLightness < 0.5
    readonly property bool wantDark: themeMode !== null
                                     && (themeMode.mode === "dark" || (themeMode.mode === "system" && systemDark))

    title: mode === RootView.Splash ? "" : "Kestrovane"
    color: AppTheme.pageBackground

    Binding { target: AppTheme; property: "textScale"; value: app.textScale !== null ? app.textScale.scale : 1.0 }

    onModeChanged: RootView.viewShown(mode)

    // Theme changes fade from a picture of the old look over 200 ms, linearly.
    function applyTheme(animated) {
        if (!animated || content.width <= 0 || !app.visible) {
            AppTheme.dark = wantDark
            return
        }
        const dark = wantDark
        content.grabToImage(function (result) {
            themeFade.source = result.url
            themeFade.opacity = 1
            AppTheme.dark = dark
            fadeOut.restart()
        })
    }
    onWantDarkChanged: applyTheme(true)
    Component.onCompleted: {
        applyTheme(false)
        RootView.viewShown(mode)
        // On a screen too small for the first size with its title bar (a 1366 × 768 laptop), the window
        // opens maximised instead of reaching past the screen's bottom edge (48: room for a title bar).
        if (Qt.platform.pluginName !== "offscreen"
                && (Screen.desktopAvailableWidth < width || Screen.desktopAvailableHeight < height + 48))
            visibility = Window.Maximized
    }

    Item {
        id: content
        anchors.fill: parent

        Loader {
            id: splashLoader
            anchors.fill: parent
            active: app.mode === RootView.Splash
            sourceComponent: Splash {}
        }

        Loader {
            id: loginLoader
            objectName: "loginLoader"
            anchors.fill: parent
            active: app.mode === RootView.Login
            source: active ? "qrc:/Kestrovane/Auth/LoginPage.qml" : ""
        }
        // Built only when the login page failed to load.
        Loader {
            anchors.fill: parent
            active: loginLoader.active && loginLoader.status === Loader.Error
            sourceComponent: EmptyState {
                icon: "account"
                title: "Không mở được trang đăng nhập"
                subtitle: "Hãy khởi động lại ứng dụng."
            }
        }

        Loader {
            id: routedLoader
            objectName: "routedLoader"
            anchors.fill: parent
            active: app.mode === RootView.App
            focus: active // keys nobody else takes reach the routed application (Esc goes back)
            // By URL: the routed application and everything it uses are compiled only when it shows.
            source: active ? "qrc:/Kestrovane/App/RoutedApp.qml" : ""
        }
    }

    Image {
        id: themeFade
        anchors.fill: parent
        opacity: 0
        visible: opacity > 0
    }
    NumberAnimation { id: fadeOut; target: themeFade; property: "opacity"; to: 0; duration: 200; easing.type: Easing.Linear }

    KitOverlay {
        anchors.fill: parent
    }
}
