// Start-up: time from process start to the first frame of the login page, and the process's peak RSS
// at that moment, over several whole-process runs. Prints medians; asserts nothing. No backend is
// started: without a saved session the root view goes from the splash straight to the login page.
//
//   build/bench/startup_bench [--benchmark_repetitions=N]
// Runs offscreen unless QT_QPA_PLATFORM is set (e.g. xcb under Xvfb for a GL figure).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>


namespace {

// The line the program logs once the login page has been drawn.
constexpr const char *kLoginShown = "main: trang đăng nhập hiện sau";

// Peak resident set of a running process, in KiB ("VmHWM" of /proc/<pid>/status).
double peakRssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

void BM_StartupToFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.setReadChannel(QProcess::StandardError);

        QElapsedTimer t;
        t.start();
        app.start(QStringLiteral(KV_APP_PATH), {});
        if (!app.waitForStarted(10000)) {
            state.SkipWithError("the application did not start");
            return;
        }
        QByteArray err;
        bool framed = false;
        while (!framed && t.elapsed() < 20000 && app.waitForReadyRead(20000 - int(t.elapsed()))) {
            err += app.readAllStandardError();
            framed = err.contains(kLoginShown);
        }
        err += app.readAllStandardError();
        framed = framed || err.contains(kLoginShown);
        const double elapsedS = double(t.nsecsElapsed()) / 1e9;
        const double rss = peakRssKiB(app.processId());
        app.kill();
        app.waitForFinished(5000);
        if (!framed) {
            state.SkipWithError("no login page within 20 s (is a session saved?)");
            return;
        }
        state.SetIterationTime(elapsedS);
        state.counters["peak_rss_MiB"] = rss / 1024.0;
    }
}

} // namespace

BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
