// Start-up: time from process start to the first frame of the login page, and of the signed-in
// shell, over several whole-process runs, with the process's memory at that moment: proportional set
// size (PSS, what the process costs the machine) and peak resident set. Prints medians; asserts
// nothing. Every run gets a fresh home directory, so nothing is cached between runs but the OS's
// file cache.
//
//   build/bench/startup_bench [--benchmark_repetitions=N]
//
// Each first frame also reports the QML built by then: `qml_components`, the QML documents (files)
// with objects alive, and `qml_objects`, those objects. With KV_STARTUP_BASELINE naming another build
// of the program, every case runs for it too ("…/baseline"), so that a change is measured before and
// after in one run.
//
// Runs offscreen unless QT_QPA_PLATFORM is set; for figures comparable with other desktop programs
// run it on a real display or under Xvfb:
//   xvfb-run -a dbus-run-session -- env QT_QPA_PLATFORM=xcb build/bench/startup_bench
// The signed-in case starts the local backend on 127.0.0.1:54321 (the port the local deployment
// names) and skips when the port is taken.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>

namespace {

// The line of the first frame, and the QML census the program logs right after it.
struct Screen
{
    const char *shown;
    const char *census;
};
constexpr Screen kLogin{"main: trang đăng nhập hiện sau", "main: trang đăng nhập: "};
constexpr Screen kShell{"main: ứng dụng hiện sau", "main: ứng dụng: "};
const QString kBackend = QStringLiteral("http://127.0.0.1:54321");

// One field of /proc/<pid>/<file> in KiB ("VmHWM:" of status, "Pss:" of smaps_rollup).
double procKiB(qint64 pid, const char *file, const QByteArray &field)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

void skip(benchmark::State &state, const QString &why)
{
    const std::string text = why.toStdString();
    state.SkipWithError(text.c_str());
}

QString readDeploymentAnonKey()
{
    QSettings ini(QStringLiteral(KV_DEPLOYMENT_FILE), QSettings::IniFormat);
    return ini.value(QStringLiteral("backend/anon_key")).toString();
}

// The local backend, started once for the signed-in runs.
struct Backend
{
    QProcess process;
    bool ok = false;
    QString error;

    Backend()
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(KV_DEVBACKEND_PATH), {QStringLiteral("--port"), QStringLiteral("54321")});
        process.waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (t.elapsed() < 10000 && process.state() == QProcess::Running && !out.contains("listening")) {
            process.waitForReadyRead(200);
            out += process.readAll();
        }
        ok = out.contains("listening");
        if (!ok)
            error = QString::fromUtf8(out.trimmed().right(200));
    }
    ~Backend()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
};

// A signed-in session of a demo account, as the program keeps it.
QByteArray signIn(QString *error)
{
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(kBackend + QStringLiteral("/auth/v1/token?grant_type=password")));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("apikey", readDeploymentAnonKey().toUtf8());
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("an.nguyen@kestrovane.local")},
                           {QStringLiteral("password"), QStringLiteral("kestrovane-demo")}};
    std::unique_ptr<QNetworkReply> reply(nam.post(req, QJsonDocument(body).toJson()));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    if (reply->error() != QNetworkReply::NoError || !QJsonDocument::fromJson(answer).isObject()) {
        *error = reply->errorString() + QStringLiteral(": ") + QString::fromUtf8(answer.left(200));
        return {};
    }
    return answer;
}

// "<n> tệp QML, <m> đối tượng QML" after `prefix` in `log`: {n, m}, or {-1, -1} when absent.
std::pair<int, int> censusIn(const QByteArray &log, const char *prefix)
{
    const qsizetype at = log.indexOf(prefix);
    const qsizetype end = at < 0 ? -1 : log.indexOf('\n', at);
    if (end < 0)
        return {-1, -1};
    const QList<QByteArray> words = log.mid(at + qstrlen(prefix), end - at - qstrlen(prefix)).split(' ');
    bool okDocs = false;
    bool okObjects = false;
    const int docs = words.value(0).toInt(&okDocs);
    const int objects = words.value(3).toInt(&okObjects);
    return okDocs && okObjects ? std::pair{docs, objects} : std::pair{-1, -1};
}

// One whole-process run of `app` to the first frame of `screen`; false (with a reason) when it never
// came.
bool runOnce(benchmark::State &state, const QString &appPath, const Screen &screen, const QByteArray &session)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("KESTROVANE_QML_CENSUS"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    if (!session.isEmpty()) {
        const QString dir = home.filePath(QStringLiteral(".local/share/Kestrovane/kestrovane"));
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/session.json"));
        if (!f.open(QIODevice::WriteOnly) || f.write(session) != session.size()) {
            state.SkipWithError("could not write the session file");
            return false;
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    t.start();
    app.start(appPath, {});
    if (!app.waitForStarted(10000)) {
        state.SkipWithError("the application did not start");
        return false;
    }
    QByteArray err;
    bool framed = false;
    while (!framed && t.elapsed() < 20000 && app.waitForReadyRead(20000 - int(t.elapsed()))) {
        err += app.readAllStandardError();
        framed = err.contains(screen.shown);
    }
    const double elapsedS = double(t.nsecsElapsed()) / 1e9;
    // The census follows the frame's line at once (a build without it never writes one).
    QElapsedTimer censusWait;
    censusWait.start();
    while (framed && censusIn(err, screen.census).first < 0 && censusWait.elapsed() < 2000) {
        app.waitForReadyRead(100);
        err += app.readAllStandardError();
    }
    const double pssNow = procKiB(app.processId(), "smaps_rollup", "Pss:");
    // What the page costs once it has settled (work deferred past the first frame included).
    QThread::msleep(1500);
    const double pssSettled = procKiB(app.processId(), "smaps_rollup", "Pss:");
    const double peak = procKiB(app.processId(), "status", "VmHWM:");
    app.kill();
    app.waitForFinished(5000);
    if (!framed) {
        skip(state, QStringLiteral("no \"%1\" within 20 s").arg(QString::fromUtf8(screen.shown)));
        return false;
    }
    state.SetIterationTime(elapsedS);
    state.counters["pss_MiB"] = pssNow / 1024.0;
    state.counters["pss_settled_MiB"] = pssSettled / 1024.0;
    state.counters["peak_rss_MiB"] = peak / 1024.0;
    const auto [documents, objects] = censusIn(err, screen.census);
    if (documents >= 0) {
        state.counters["qml_components"] = documents;
        state.counters["qml_objects"] = objects;
    }
    return true;
}

void BM_LoginPageFirstFrame(benchmark::State &state, const QString &appPath)
{
    for (auto _ : state) {
        if (!runOnce(state, appPath, kLogin, {}))
            return;
    }
}

void BM_SignedInShellFirstFrame(benchmark::State &state, const QString &appPath)
{
    static Backend backend;
    if (!backend.ok) {
        skip(state, QStringLiteral("local backend did not start (port 54321 taken?): ") + backend.error);
        return;
    }
    for (auto _ : state) {
        QString error;
        const QByteArray session = signIn(&error);
        if (session.isEmpty()) {
            skip(state, QStringLiteral("sign-in failed: ") + error);
            return;
        }
        if (!runOnce(state, appPath, kShell, session))
            return;
    }
}

} // namespace

void registerCases(const char *suffix, const QString &appPath)
{
    const auto setUp = [](benchmark::internal::Benchmark *b) {
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
    };
    setUp(benchmark::RegisterBenchmark((std::string("BM_LoginPageFirstFrame") + suffix).c_str(),
                                       BM_LoginPageFirstFrame, appPath));
    setUp(benchmark::RegisterBenchmark((std::string("BM_SignedInShellFirstFrame") + suffix).c_str(),
                                       BM_SignedInShellFirstFrame, appPath));
}

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    const QString baseline = qEnvironmentVariable("KV_STARTUP_BASELINE");
    if (!baseline.isEmpty())
        registerCases("/baseline", baseline);
    registerCases("", QStringLiteral(KV_APP_PATH));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
