// The tunnel against the stand-in `cloudflared`: the address it prints, early exits and the start limit,
// the named tunnel's files (private, written without following links, credentials gone after a stop), a
// later start ending only the tunnel it recorded, and a running tunnel's own end reported.
#include "assistant_fakes.h"
#include "await_task.h"
#include "store_result.h"

#include "features/assistant/runtime/cloudflared_tunnel.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;

// The tests share one root folder and check processes through /proc, so they need Linux. Every
// start records its process id in the private folder, which is how the tests, and a later start,
// find the running tunnel.
class TestCloudflaredTunnel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Only a path: quickAddress(), which runs first, needs start() to create the folder itself
    // with mode 0700.
    QString folder() const { return m_root.path() + QStringLiteral("/private"); }
    static QString readFile(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // lstat reports on a link itself and not on what it points to, so a link left in place cannot
    // pass for a private file. If the call fails, the zeroed struct gives mode 0, which matches
    // none of the expected modes.
    static int modeOf(const QString &path)
    {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return int(st.st_mode & 0777);
    }

private Q_SLOTS:
    void cleanup()
    {
        qunsetenv("FAKE_CF_MODE");
        qunsetenv("FAKE_CF_LOG");
        setClock(nullptr);
    }

    void quickAddress_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("url");
        // The address has to be found on whichever stream the program prints it.
        QTest::newRow("on standard error") << QByteArray("quick") << QStringLiteral("https://fake-tunnel-42.trycloudflare.com");
        QTest::newRow("on standard output") << QByteArray("quick-stdout") << QStringLiteral("https://out-7.trycloudflare.com");
    }
    void quickAddress()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, url);
        test::FakeCloudflaredPath path;
        const QString log = m_root.path() + QStringLiteral("/cf.log");
        // Both rows use this log and compare it whole, so the line of an earlier run must be gone.
        QFile::remove(log);
        qputenv("FAKE_CF_LOG", log.toUtf8());
        qputenv("FAKE_CF_MODE", mode);
        CloudflaredTunnel tunnel{TunnelFiles(folder())};
        const auto r = awaitTask(tunnel.start(4321));
        QVERIFY(r && r->ok());
        QCOMPARE(r->value(), url);
        QCOMPARE(tunnel.url(), std::optional<QString>(url));
        // Naming a config that holds only {} keeps cloudflared from picking up its default one,
        // which could change what a quick tunnel does.
        const QString config = folder() + QStringLiteral("/kestrovane_cf_empty.yml");
        QCOMPARE(readFile(log), QStringLiteral("args: tunnel --no-autoupdate --config ") + config
                                    + QStringLiteral(" --url http://127.0.0.1:4321\n"));
        QCOMPARE(readFile(config), QStringLiteral("{}\n"));
        QCOMPARE(modeOf(folder()), 0700);
        QCOMPARE(modeOf(config), 0600);
        tunnel.stop();
        QVERIFY(!tunnel.url());
    }

    void earlyExit()
    {
        test::FakeCloudflaredPath path;
        qputenv("FAKE_CF_MODE", "exit3");
        CloudflaredTunnel tunnel{TunnelFiles(folder())};
        // The task ends as soon as the process exits, without waiting for the start limit, and the
        // error carries the exit code 3.
        const auto r = awaitTask(tunnel.start(1));
        QCOMPARE(r->error().message, QStringLiteral("cloudflared thoát sớm (mã 3) trước khi tạo link."));
    }

    void missingProgram()
    {
        test::FakeCloudflaredPath path(false);
        QVERIFY(!CloudflaredTunnel::isAvailable());
        CloudflaredTunnel tunnel{TunnelFiles(folder())};
        const auto r = awaitTask(tunnel.start(1));
        // Only the start and end of the message are fixed; the reason between the brackets may
        // differ from one system to another.
        QVERIFY(r->error().message.startsWith(QStringLiteral("Không chạy được cloudflared (")));
        QVERIFY(r->error().message.endsWith(QStringLiteral("). Kiểm tra đã cài chưa.")));
    }

    // A tunnel that ends after it came up forgets its URL and says so once, its last error line in the
    // log; one ended by stop() says nothing.
    void laterExitIsReported()
    {
        test::FakeCloudflaredPath path;
        qputenv("FAKE_CF_MODE", "quick-dies");
        QStringList lines;
        setLogSink([&lines](const QString &line) { lines.append(line); });
        CloudflaredTunnel tunnel{TunnelFiles(folder())};
        // Attached before the start, so an end that follows the address at once is still counted.
        QSignalSpy ended(&tunnel, &CloudflaredTunnel::ended);
        const auto r = awaitTask(tunnel.start(4321));
        QVERIFY(r && r->ok());
        QTRY_COMPARE(ended.size(), 1);
        setLogSink(nullptr);
        QCOMPARE(ended.at(0).at(0).toString(), QStringLiteral("cloudflared đã dừng (mã 1)"));
        QVERIFY(!tunnel.url());
        QVERIFY(!tunnel.isRunning());
        QVERIFY(lines.contains(QStringLiteral("[cloudflared] tunnel đã tắt sau khi chạy: cloudflared đã dừng (mã 1); dòng lỗi cuối: "
                                              "2026-12-16T09:00:00Z ERR failed to serve tunnel connection error=\"refused\"")));

        // The same object must be able to start again after its tunnel has died.
        qputenv("FAKE_CF_MODE", "quick");
        QVERIFY(awaitTask(tunnel.start(4321))->ok());
        // Read while the tunnel runs, since the id is needed after stop() to watch the process go.
        const qint64 pid = *tunnel.files().recordedTunnelPid();
        tunnel.stop();
        // Gone from /proc once reaped, which is when its end is handled.
        QTRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
        // Still the one signal from the first tunnel. The wait above matters: a signal wrongly
        // sent for the stopped one would come only when its end is handled.
        QCOMPARE(ended.size(), 1);
    }

    void quickLimitEndsTheProcess()
    {
        test::FakeCloudflaredPath path;
        QVERIFY(CloudflaredTunnel::isAvailable());
        FakeClock clock;
        setClock(&clock);
        qputenv("FAKE_CF_MODE", "hang");
        CloudflaredTunnel tunnel{TunnelFiles(folder())};
        std::optional<Result<QString>> r;
        test::storeResult(tunnel.start(1), &r);
        // Waits until the process is running and recorded, so that the clock moves only once the
        // start is under way. 39999 ms must leave it pending; one more makes the 40 s named in the
        // message.
        QTRY_VERIFY(tunnel.files().recordedTunnelPid().has_value());
        const qint64 pid = *tunnel.files().recordedTunnelPid();
        clock.advance(39999);
        QTest::qWait(100);
        QVERIFY(!r);
        clock.advance(1);
        QTRY_VERIFY(r);
        QCOMPARE(r->error().message, QStringLiteral("Quá thời gian chờ cloudflared tạo link (40s). Thử lại hoặc kiểm tra mạng."));
        // A killed process that is not yet reaped still has a /proc entry, with Z as its state.
        // That counts as ended too.
        QTRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid))
                    || readFile(QStringLiteral("/proc/%1/stat").arg(pid)).contains(QStringLiteral(") Z ")));
    }

    void namedTunnelFiles()
    {
        test::FakeCloudflaredPath path;
        qputenv("FAKE_CF_MODE", "named");
        // The link has to be in place before startNamed() runs, so the folder is made here.
        QVERIFY(QDir().mkpath(folder()));
        // A link planted where the credentials go must not carry them elsewhere.
        const QString target = m_root.path() + QStringLiteral("/elsewhere");
        QFile(target).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(target, folder() + QStringLiteral("/kestrovane_cf_cred.json")));
        CloudflaredTunnel tunnel{TunnelFiles(folder())};
        // The secret holds a quote, which must be escaped in the credentials file: s3cr"t is
        // written as s3cr\"t. Unescaped, it would end the JSON string early.
        const auto r = awaitTask(tunnel.startNamed(QStringLiteral("acct"), QStringLiteral("an.agent.example"), 5555,
                                                   QStringLiteral("tid-1"), QStringLiteral("s3cr\"t")));
        QVERIFY(r->ok());
        QCOMPARE(r->value(), QStringLiteral("https://an.agent.example"));
        const QString cred = folder() + QStringLiteral("/kestrovane_cf_cred.json");
        // The link has been replaced by a regular file, and its target, created empty above, is
        // still empty.
        QVERIFY(!QFileInfo(cred).isSymLink());
        QCOMPARE(readFile(target), QString());
        QCOMPARE(readFile(cred), QStringLiteral("{\"AccountTag\":\"acct\",\"TunnelID\":\"tid-1\",\"TunnelSecret\":\"s3cr\\\"t\"}"));
        QCOMPARE(modeOf(cred), 0600);
        // The last ingress rule has no hostname and answers 404. cloudflared requires such a
        // catch-all at the end and refuses a config without one.
        QCOMPARE(readFile(folder() + QStringLiteral("/kestrovane_cf_named.yml")),
                 QStringLiteral("tunnel: tid-1\ncredentials-file: ") + cred
                     + QStringLiteral("\ningress:\n  - hostname: an.agent.example\n    service: http://127.0.0.1:5555\n"
                                      "  - service: http_status:404\n"));
        tunnel.stop();
        // stop() deletes the secret from the disk.
        QVERIFY(!QFileInfo::exists(cred));
    }

    void startEndsOnlyTheRecordedTunnel()
    {
        test::FakeCloudflaredPath path;
        // Another program whose command line happens to name our prefix.
        QProcess foreign;
        // After -c and its script, the next argument is only the shell's $0, so the prefix shows
        // in the command line without having any effect.
        foreign.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30"), QStringLiteral("kestrovane_cf_x")});
        QVERIFY(foreign.waitForStarted());
        // A tunnel left running by an earlier run of the program, recorded in the private folder.
        QProcess leftover;
        leftover.setProgram(QStandardPaths::findExecutable(QStringLiteral("cloudflared")));
        leftover.setArguments({QStringLiteral("tunnel"), QStringLiteral("--config"), folder() + QStringLiteral("/kestrovane_cf_empty.yml")});
        leftover.start();
        QVERIFY(leftover.waitForStarted());
        const TunnelFiles files(folder());
        // Writes the record that an earlier run would have left, which is what the start below
        // goes by.
        files.recordPid(leftover.processId());
        QTRY_VERIFY(files.recordedTunnelPid().has_value()); // once its command line is the script's
        CloudflaredTunnel second{TunnelFiles(folder())};
        QVERIFY(awaitTask(second.start(2))->ok());
        // QProcess learns of the end through the event loop, so this has to be polled.
        QTRY_COMPARE(leftover.state(), QProcess::NotRunning);
        // Checked after the leftover has ended, when the start has already done its clearing up. A
        // search by name alone would have ended this process too.
        QCOMPARE(foreign.state(), QProcess::Running);
        foreign.kill();
        foreign.waitForFinished();
    }

    void installGivesTheInstruction()
    {
        // The address comes from the same constant as in the code, so a changed guide does not
        // break the test.
        QCOMPARE(CloudflaredTunnel::install().message,
                 QStringLiteral("Hãy cài cloudflared theo hướng dẫn của Cloudflare rồi thử lại (") + CloudflaredTunnel::kDownloadGuide
                     + QStringLiteral(")."));
    }
};

QTEST_GUILESS_MAIN(TestCloudflaredTunnel)
#include "tst_cloudflared_tunnel.moc"
