/*
 * Starts a local server process from an INI settings file, a JSON schema and JSON seed data. The
 * steps run in a fixed order: parse the options, read the settings, load schema and seed, reset
 * the backend, and only then open the port, so that no request can arrive before the reset has
 * succeeded. A step that fails prints a line to stderr and ends the process with 1. Success prints
 * the port to stdout and enters the event loop.
 */
#include "backend_app.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTextStream>
#include <QUrl>

namespace {

// The path of a URL setting, without a trailing "/".
QString pathOf(const QString &url)
{
    QString path = QUrl(url).path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// On failure returns an empty object and sets *error; on success leaves *error alone, so the
// caller must pass in an empty string to tell the two apart. A valid document whose top level is
// an array also fails.
QJsonObject readJson(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("%1: %2").arg(path, perr.errorString());
        return {};
    }
    return doc.object();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the hosted backend (tests and development)."));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 = any free port)."),
                               QStringLiteral("port"), QStringLiteral("54321"));
    QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("Deployment settings file (INI)."),
                                 QStringLiteral("file"), QStringLiteral(KV_DEVBACKEND_DEFAULT_CONFIG));
    // Paths that start with ":/" are Qt resources built into the program, so schema and seed need
    // no files on disk unless the options name some.
    QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed data file (JSON)."), QStringLiteral("file"),
                               QStringLiteral(":/devbackend/seed.json"));
    QCommandLineOption schemaOpt(QStringLiteral("schema"), QStringLiteral("Schema file (JSON)."), QStringLiteral("file"),
                                 QStringLiteral(":/devbackend/schema.json"));
    QCommandLineOption hooksOpt(QStringLiteral("test-hooks"), QStringLiteral("Serve the /__test/ hooks."));
    parser.addOptions({portOpt, configOpt, seedOpt, schemaOpt, hooksOpt});
    // Ends the process itself for --help and for an unknown option; the code below runs only with
    // options that parsed.
    parser.process(app);

    QTextStream err(stderr);
    const QString configPath = parser.value(configOpt);
    // QSettings treats a missing file as an empty one, so without this test a wrong path would be
    // reported as missing keys.
    if (!QFile::exists(configPath)) {
        err << "devbackend: settings file not found: " << configPath << Qt::endl;
        return 1;
    }
    QSettings config(configPath, QSettings::IniFormat);
    kv::devbackend::BackendSettings settings;
    settings.anonKey = config.value(QStringLiteral("backend/anon_key")).toString().toUtf8();
    settings.jwtSecret = config.value(QStringLiteral("devbackend/jwt_secret")).toString().toUtf8();
    settings.testHooks = parser.isSet(hooksOpt);
    settings.apiPath = pathOf(config.value(QStringLiteral("api/base_url")).toString());
    settings.erpPath = pathOf(config.value(QStringLiteral("erp/base_url")).toString());
    settings.callAppId = config.value(QStringLiteral("call/app_id")).toString();
    // Without keys in the settings the store refuses every upload.
    settings.objectStore.endpointPath = pathOf(config.value(QStringLiteral("object_store/endpoint")).toString());
    settings.objectStore.bucket = config.value(QStringLiteral("object_store/bucket")).toString();
    settings.objectStore.region = config.value(QStringLiteral("object_store/region")).toString();
    settings.objectStore.accessKey = config.value(QStringLiteral("object_store/access_key")).toString();
    settings.objectStore.secretKey = config.value(QStringLiteral("object_store/secret_key")).toString();
    settings.objectStore.publicPath = pathOf(config.value(QStringLiteral("object_store/public_base_url")).toString());
    if (settings.anonKey.isEmpty() || settings.jwtSecret.isEmpty()) {
        err << "devbackend: " << configPath << " needs [backend] anon_key and [devbackend] jwt_secret" << Qt::endl;
        return 1;
    }
    QString error;
    settings.schema = readJson(parser.value(schemaOpt), &error);
    // The seed is read only after the schema succeeded, so the first error is the one that gets
    // printed.
    if (error.isEmpty())
        settings.seed = readJson(parser.value(seedOpt), &error);
    if (!error.isEmpty()) {
        err << "devbackend: " << error << Qt::endl;
        return 1;
    }

    kv::devbackend::BackendApp backend(settings);
    if (!backend.reset(&error)) {
        err << "devbackend: " << error << Qt::endl;
        return 1;
    }
    bool ok = false;
    const uint wanted = parser.value(portOpt).toUInt(&ok);
    // The range is checked before the cast to 16 bits: 65536 would otherwise wrap to 0, which asks
    // for any free port. Text and negative numbers already fail in toUInt.
    if (!ok || wanted > 65535) {
        err << "devbackend: bad port" << Qt::endl;
        return 1;
    }
    const quint16 port = backend.listen(quint16(wanted));
    if (port == 0) {
        err << "devbackend: cannot listen on 127.0.0.1:" << wanted << Qt::endl;
        return 1;
    }
    // Prints the port that listen returned, not the wanted one, as they differ when 0 was asked
    // for. Qt::endl flushes, so a process that reads this output sees the line at once.
    QTextStream(stdout) << "devbackend listening on 127.0.0.1:" << port << Qt::endl;
    return app.exec();
}
