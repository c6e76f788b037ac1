#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QTcpServer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devbackend"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 = any free port)."),
                               QStringLiteral("port"), QStringLiteral("54321"));
    parser.addOption(portOpt);
    parser.process(app);

    QHttpServer server;
    server.route(QStringLiteral("/health"), [] {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
    });

    const quint16 wanted = quint16(parser.value(portOpt).toUInt());
    const quint16 port = server.listen(QHostAddress::LocalHost, wanted);
    if (port == 0) {
        QTextStream(stderr) << "devbackend: cannot listen on 127.0.0.1:" << wanted << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "devbackend listening on 127.0.0.1:" << port << Qt::endl;
    return app.exec();
}
