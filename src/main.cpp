#include "utils/app_identity.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    QGuiApplication app(argc, argv);
    kv::applyApplicationIdentity();

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Kestrovane/App/MainWindow.qml")));

    if (auto *window = engine.rootObjects().isEmpty()
                           ? nullptr
                           : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst())) {
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [conn, sinceStart] {
            QObject::disconnect(*conn);
            kv::logLine(u"main: ", QStringLiteral("khung hình đầu tiên sau %1 ms").arg(sinceStart.elapsed()));
        });
    }
    return app.exec();
}
