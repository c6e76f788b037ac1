// The call window's own program. The main window starts it for a call (CallWindowBridge's process
// host) with a private socket and a one-time secret in its environment; it shows the call window and
// speaks the call window's channel over that socket. It ends when the main window goes.
#include "brand_fonts.h"
#include "features/calls/engine/rtc_engine.h"
#include "features/calls/webengine/web_rtc_engine.h"
#include "features/calls/window/call_window_bridge.h"
#include "features/calls/window/call_window_session.h"
#include "features/calls/window/call_window_snapshot.h"
#include "state/provider_scope.h"
#include "utils/app_identity.h"
#include "utils/local_time_zone.h"
#include "utils/log.h"
#include "views/provider_watch.h"
#include "windows/window_process.h"
#include "windows/window_registry.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickItem>
#include <QWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CallsPlugin)

int main(int argc, char *argv[])
{
    kv::pinLocalTimeZone();
    // The local stand-in offers its peers this machine's own addresses only: Chromium must let a peer
    // connection use loopback and give the addresses themselves rather than mDNS names. Said before the
    // web engine starts.
    if (kv::rtcStandinRelayUrl().isValid()) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        for (const QByteArray &flag : {QByteArrayLiteral("--allow-loopback-in-peer-connection"),
                                      QByteArrayLiteral("--disable-features=WebRtcHideLocalIpsWithMdns")}) {
            if (!flags.contains(flag))
                flags += ' ' + flag;
        }
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
    // The web engine shares the windows' graphics contexts; said before the application exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    kv::applyApplicationIdentity();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kestrovane"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    kv::loadBrandFonts();

    // The window of this process, as the main window's registry knows its counterpart.
    const qint64 windowId = kv::WindowRegistry::instance().createWindow(kv::callWindowArguments());
    kv::WindowLink *link = kv::connectWindowProcess(kv::callWindowChannelName(), windowId, &app);
    if (!link) {
        kv::logLine(u"call-window: ", QStringLiteral("không có kênh tới cửa sổ chính — thoát"));
        return 2;
    }
    QObject::connect(link, &kv::WindowLink::disconnected, &app, [] { QCoreApplication::exit(0); });

    int code = 0;
    {
        auto scope = std::make_unique<kv::ProviderScope>();
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        kv::ProviderWatch::setScope(engine.get(), scope.get());
        engine->setInitialProperties({{QStringLiteral("windowId"), windowId}});
        engine->load(QUrl(QStringLiteral("qrc:/Kestrovane/Calls/CallWindowRoot.qml")));
        auto *window = qobject_cast<QWindow *>(engine->rootObjects().value(0));
        if (!window) {
            kv::logLine(u"call-window: ", QStringLiteral("không tải được cửa sổ cuộc gọi"));
            return 3;
        }
        // The engine's page loads now, under the window's pictures, so that its device lists are known
        // by the time the call joins.
        if (const QString sdk = kv::rtcSdkFile(); !sdk.isEmpty()) {
            auto *frame = window->findChild<QQuickItem *>(QStringLiteral("callWindowFrame"));
            auto *underlay = window->findChild<QQuickItem *>(QStringLiteral("callVideoUnderlay"));
            if (!kv::installWebRtcEngine(sdk, frame, underlay))
                kv::logLine(u"call-window: ", QStringLiteral("không nạp được bộ công cụ cuộc gọi"));
        }
        link->setMessageHandler([window = QPointer<QWindow>(window)](const QJsonObject &message) {
            const QJsonValue visible = message.value(QStringLiteral("visible"));
            if (window && visible.isBool())
                window->setProperty("visible", visible.toBool());
        });
        kv::runCallWindowApp(scope->container(), windowId, window);
        code = app.exec();
        // Views go before the providers they watch.
        engine.reset();
        scope.reset();
    }
    kv::setRtcEngineFactory({}); // the page goes while the application still exists
    return code;
}
