#include "services/backend/supabase_setup.h"
#include "brand_fonts.h"
#include "utils/app_identity.h"
#include "utils/log.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>

#include <QCoro/QCoroTask>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)

namespace {

constexpr auto kMain = u"main: ";

void reportFirstFrame(QQmlApplicationEngine &engine, QElapsedTimer sinceStart)
{
    auto *window = engine.rootObjects().isEmpty() ? nullptr
                                                  : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return;
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [conn, sinceStart] {
        QObject::disconnect(*conn);
        kv::logLine(kMain, QStringLiteral("khung hình đầu tiên sau %1 ms").arg(sinceStart.elapsed()));
    });
}

// The main window's start-up steps, in order. A failure in the backend set-up is logged and the rest
// of that block is skipped; the window opens either way.
QCoro::Task<> startMainWindow(QQmlApplicationEngine *engine, QElapsedTimer sinceStart)
{
    const kv::Result<void> backend = co_await kv::initSupabase();
    if (backend.ok())
        kv::logLine(kMain, QStringLiteral("supabase OK"));
    else
        kv::logLine(kMain, QStringLiteral("init error: ") + backend.error().toString());

    engine->load(QUrl(QStringLiteral("qrc:/Kestrovane/App/MainWindow.qml")));
    reportFirstFrame(*engine, sinceStart);
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    QGuiApplication app(argc, argv);
    kv::applyApplicationIdentity();
    // Controls use the Basic style dressed in our own theme tokens: it renders the same everywhere.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    kv::loadBrandFonts();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    startMainWindow(&engine, sinceStart);
    return app.exec();
}
