/*
 * Exercises the Linux update path from the manifest to the folder swap, in one process and one
 * event loop with a loopback HTTP server that plays the release host. Coroutine results are
 * collected by spinning that loop, so server and updater make progress together. The updater's
 * overrides and the deployment are process-wide: the overrides are reset before each test, while a
 * test that changes the deployment puts it back itself. Tests that install aim the updater at a
 * fake program in a temporary tree and replace its quit action, since a real quit would end the
 * test run.
 */
#include "config/deployment.h"
#include "features/updates/manifest/build_codes.h"
#include "features/updates/manifest/update_info_service.h"
#include "features/updates/updater/install_marker.h"
#include "features/updates/updater/linux_updater.h"
#include "features/updates/updater/swap_script.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// A loopback HTTP server with one answer for every request; a body may be held back after `sendFirst`
// bytes until release().
class ArchiveServer : public QObject
{
public:
    // No port is passed to listen(), so the system picks a free one and url() reads it back;
    // parallel runs do not collide.
    ArchiveServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, hence the loop
            // rather than a single call.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request can arrive in pieces, so bytes are gathered until the blank line
                    // that ends the headers. The buffer is shared by all connections, so requests
                    // have to come one after another; it is emptied before answering so that the
                    // next request starts afresh.
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    ++requests;
                    answer(s);
                });
                // The server would otherwise keep each finished socket until its own end. Deleting
                // the socket also ends the trickle timer, which is its child.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path = u"/k.tar.gz"_s) const
    {
        return u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path);
    }

    int status = 200;
    // Read at the moment of answering, so a test can swap the body or the status between two
    // requests on the same address.
    QByteArray body;
    bool sendLength = true;
    qsizetype sendFirst = -1; // -1: everything at once
    // Counts completed requests; a count that stays the same proves that a result came from disk.
    int requests = 0;

private:
    void answer(QTcpSocket *s)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n";
        if (sendLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        // The header lines already end in CRLF, so this second one makes the blank line that
        // closes the head.
        s->write(head + "\r\n");
        if (sendFirst < 0) {
            s->write(body);
            // disconnectFromHost() sends what is still buffered before it closes, so the body is
            // not cut short.
            s->disconnectFromHost();
        } else {
            // A slow server: a little more every 200 ms, never the whole body.
            s->write(body.left(sendFirst));
            auto *trickle = new QTimer(s);
            // 100 bytes every 200 ms is 500 bytes a second: a 1 MiB body would need about 35
            // minutes, far longer than the waits in these tests.
            connect(trickle, &QTimer::timeout, s, [s] { s->write(QByteArray(100, 'k')); });
            trickle->start(200);
        }
    }

    QTcpServer m_server;
    QByteArray m_request;
};

// Runs a task to its end from ordinary code. The inner lambda takes the task as a parameter, not a
// capture, because parameters live in the coroutine frame while captures would die with the
// temporary lambda. It writes to `out` on this stack, which is why a timeout aborts the run
// instead of returning: a late answer would write to a variable that is gone.
template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    [](QCoro::Task<T> t, std::optional<T> &o) -> QCoro::Task<> { o = co_await t; }(std::move(task), out);
    if (!QTest::qWaitFor([&out] { return out.has_value(); }, 20000))
        qFatal("the updater did not answer within 20 s");
    return *out;
}

// Starts a task and returns at its first suspension, for tests that must act while it runs. The
// result goes into shared storage that the coroutine frame co-owns, so a test that leaves early on
// a failed check does not pull it away. The optional stays empty until the task has finished.
template<typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    T value = co_await task;
    *out = std::move(value);
}

// Gives lower-case hex, the form the tests put into a release entry's digest.
QString sha256Of(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Builds an entry whose size and digest fit `body`, so it passes verification until a test alters
// a field. Tests that download nothing pass a one-letter body merely to have both fields filled.
AppUpdateInfo release(const QString &url, const QByteArray &body)
{
    AppUpdateInfo e;
    e.versionCode = 150;
    e.versionName = u"1.5.0"_s;
    e.url = url;
    e.size = body.size();
    e.sha256 = sha256Of(body);
    return e;
}

// Creates missing parent folders first, so it also sets up the folder that writeMarker() needs to
// exist. The file is closed before its permissions change, which flushes the text to disk, and
// Linux refuses to run a file that is still open for writing.
bool writeExecutable(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The release marker of an installation folder holding the executable.
bool writeMarker(const QString &dir)
{
    // QFile does not create folders, so the executable has to be written into `dir` before the
    // marker.
    QFile f(QDir(dir).filePath(QLatin1String(kInstallMarkerName)));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // One name per line, with the executable and the marker itself among them. The `other-program`
    // of the "shared" row is not listed, and that folder is refused.
    const QStringList names{u"Kestrovane"_s, u"kestrovane"_s, QLatin1String(kInstallMarkerName)};
    return f.write(names.join(u'\n').toUtf8() + '\n') > 0;
}

// A file that cannot be opened reads as empty, so a missing program shows up as empty content and
// needs no check of its own.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pid of a process that has ended.
qint64 deadPid()
{
    QProcess p;
    p.start(u"/bin/true"_s, {});
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

} // namespace

// The temporary home belongs to the test object, so HOME and the cache path name an existing
// folder until the last test is done.
class TestLinuxUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        QVERIFY(m_home.isValid());
        // Set before the first updater call, so that folders derived from the home or cache path
        // fall inside the temporary one.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath(u".cache"_s)));
        Deployment d = deployment();
        // The loopback server speaks plain http, and an http address counts as verifiable only
        // with this flag on.
        d.updateAllowHttp = true;
        setDeploymentForTesting(d);
    }
    // QtTest calls this before each test function and each data row. Tests set paths, tar, shell
    // and quit action without undoing them: installFailures() ends with tar aimed at a missing
    // path, and the next test calls tarProgram() expecting a real one. The quit lambdas also
    // capture a local by reference and must not outlive their test.
    void init() { LinuxUpdater::resetForTesting(); }

    // The archive is verified while it lies in the user's private folder; a good one is kept, and the
    // same release again is served without a request.
    void verifiedArchiveIsKeptAndReused()
    {
        ArchiveServer server;
        server.body = QByteArray(4096, 'k');
        QList<std::optional<double>> progress;
        const Result<QString> first = await(LinuxUpdater::download(release(server.url(), server.body),
                                                                   [&](std::optional<double> p) { progress << p; }));
        // The message may be built even when the check passes, so error() is read only if there is
        // one.
        QVERIFY2(first.ok(), qPrintable(first.ok() ? QString() : first.error().toString()));
        QCOMPARE(readAll(first.value()), server.body);
        QVERIFY(first.value().startsWith(LinuxUpdater::downloadFolder()));
        // Masked to the read bits of group and others: none may be set, whatever the owner's bits
        // are.
        QCOMPARE(QFileInfo(LinuxUpdater::privateFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), std::optional<double>(1.0));
        QCOMPARE(server.requests, 1);

        // An empty progress callback is accepted. The entry is built anew with the same content,
        // so reuse does not depend on the same object being passed.
        const Result<QString> again = await(LinuxUpdater::download(release(server.url(), server.body), {}));
        QCOMPARE(again.value(), first.value());
        QCOMPARE(server.requests, 1);
        QCOMPARE(LinuxUpdater::readyArchive(), std::optional<QString>(first.value()));
    }

    // Each way a download goes wrong, with the text the card shows, and nothing left on disk.
    void failures_data()
    {
        // `tamper` names the single thing a row changes in an otherwise valid download, so the
        // message can only come from that change.
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("message");
        // The server sends 10 bytes while the entry claims 12, which gives the "10/12" in the
        // text.
        QTest::newRow("short") << u"size"_s << u"Bản tải về không đủ dung lượng (10/12 byte). Mạng có thể bị ngắt giữa chừng — thử lại."_s;
        QTest::newRow("digest") << u"digest"_s << u"Bản tải về không khớp mã kiểm tra — thử lại."_s;
        QTest::newRow("status") << u"status"_s << u"Tải bản cập nhật thất bại (badResponse)."_s;
        QTest::newRow("refused") << u"refused"_s << u"Tải bản cập nhật thất bại (connectionError)."_s;
        QTest::newRow("no url") << u"url"_s << u"Bản cập nhật chưa có link tải."_s;
    }
    void failures()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, message);
        ArchiveServer server;
        server.body = QByteArray(10, 'k');
        AppUpdateInfo info = release(server.url(), server.body);
        if (tamper == u"size")
            info.size = 12;
        if (tamper == u"digest")
            info.sha256 = sha256Of("other");
        if (tamper == u"status")
            server.status = 404;
        if (tamper == u"refused") {
            // Listening gets a port that is free; the server is destroyed at the end of this
            // block, before the download starts, so the connection is refused at once.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost);
            info.url = u"http://127.0.0.1:%1/k.tar.gz"_s.arg(closed.serverPort());
        }
        if (tamper == u"url")
            info.url.reset();
        const Result<QString> r = await(LinuxUpdater::download(info, {}));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().message, message);
        // Covers the partial file as well as the finished one: after a failure the folder holds no
        // file at all.
        QCOMPARE(QDir(LinuxUpdater::downloadFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(LinuxUpdater::readyArchive(), std::nullopt);
    }

    // Only verifiable entries are installed in place: an https address (http where the deployment
    // allows it) and a digest.
    void onlyVerifiableEntriesInstallInPlace()
    {
        AppUpdateInfo e = release(u"https://updates.example/k.tar.gz"_s, "x");
        QVERIFY(LinuxUpdater::isVerifiable(e));
        e.sha256.reset();
        QVERIFY(!LinuxUpdater::isVerifiable(e));
        const Result<QString> r = await(LinuxUpdater::download(e, {}));
        QVERIFY(!r.ok());
        // The digest is present here, so the scheme alone decides, and ftp is refused even while
        // http is allowed.
        e = release(u"ftp://updates.example/k.tar.gz"_s, "x");
        QVERIFY(!LinuxUpdater::isVerifiable(e));
        // The same http entry is tried under both settings: accepted with the flag from
        // initTestCase(), refused once it is off.
        e = release(u"http://updates.example/k.tar.gz"_s, "x");
        QVERIFY(LinuxUpdater::isVerifiable(e));
        Deployment d = deployment();
        d.updateAllowHttp = false;
        setDeploymentForTesting(d);
        QVERIFY(!LinuxUpdater::isVerifiable(e));
        // Later tests download over http from the loopback server and need the flag on again.
        d.updateAllowHttp = true;
        setDeploymentForTesting(d);
    }

    // "Để sau" stops the download: the partial file goes and the caller hears a cancel, no text.
    void cancelDeletesThePartialFile()
    {
        ArchiveServer server;
        server.body = QByteArray(1 << 20, 'k');
        // Holding the body back after 1000 bytes keeps the download running when the cancel comes;
        // a full answer could finish first.
        server.sendFirst = 1000;
        // Both values are shared with the coroutine and its callback, which may still run if a
        // check below ends the test early.
        auto out = std::make_shared<std::optional<Result<QString>>>();
        auto started = std::make_shared<bool>(false);
        const AppUpdateInfo info = release(server.url(), server.body);
        const LinuxUpdater::Progress onProgress = [started](std::optional<double>) { *started = true; };
        runInto(LinuxUpdater::download(info, onProgress), out);
        // The first progress report shows that the transfer has begun, so the partial file can be
        // counted before it is cancelled.
        QTRY_VERIFY_WITH_TIMEOUT(*started, 5000);
        QCOMPARE(QDir(LinuxUpdater::downloadFolder()).entryList({u"*.part"_s}, QDir::Files).size(), 1);
        LinuxUpdater::cancelDownload();
        QTRY_VERIFY(out->has_value());
        QVERIFY(!(*out)->ok());
        QCOMPARE((*out)->error().kind, Error::Kind::Cancelled);
        QCOMPARE(QDir(LinuxUpdater::downloadFolder()).entryList(QDir::Files), QStringList());
    }

    // The manifest over HTTP: a history that cannot be read falls back to the latest entry; the check
    // offers only a newer entry with an address.
    void manifestFetchAndCheck()
    {
        ArchiveServer server;
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        Deployment d = deployment();
        const Deployment saved = d;
        d.updateLatestUrl = server.url(u"/linux/latest.json"_s);
        // The history address is refused while the latest one answers, so the single entry in the
        // list below must come from the fallback.
        d.updateHistoryUrl = u"http://127.0.0.1:%1/linux/history.json"_s.arg(closed.serverPort());
        closed.close(); // nothing listens there any more: refused at once
        setDeploymentForTesting(d);
        // Fixes the comparison: code 150 in the manifest is newer than 140, and an equal 140 is
        // not.
        setInstalledVersionForTesting(u"1.4.0"_s, u"140"_s);

        server.body = R"({"versionCode":150,"versionName":"1.5.0","url":"https://updates.example/k.tar.gz"})";
        const QList<AppUpdateInfo> history = await(UpdateInfoService::fetchHistory());
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().versionName, u"1.5.0"_s);
        // value_or turns a missing offer into an ordinary mismatch in the report instead of
        // reading an empty optional.
        QCOMPARE(await(LinuxUpdater::checkForUpdate()).value_or(AppUpdateInfo()).versionCode, qint64(150));

        // Newer than the installed version but without an address, so there is nothing to offer.
        server.body = R"({"versionCode":150,"versionName":"1.5.0"})";
        QVERIFY(!await(LinuxUpdater::checkForUpdate()).has_value());
        server.body = R"({"versionCode":140,"versionName":"1.4.0","url":"https://updates.example/k.tar.gz"})";
        QVERIFY(!await(LinuxUpdater::checkForUpdate()).has_value());
        // Here the code is a JSON string rather than a number, and name and address are absent;
        // the result is no entry, not a half-filled one.
        server.body = R"({"versionCode":"150"})";
        QVERIFY(!await(UpdateInfoService::fetchLatest()).has_value());
        // Now the fallback fails too, and the caller gets an empty list.
        server.status = 500;
        QVERIFY(await(UpdateInfoService::fetchHistory()).isEmpty());

        setInstalledVersionForTesting({}, {});
        setDeploymentForTesting(saved);
    }

    // The program reads the build code it was stamped with: a release of that code is not offered again,
    // a higher one is.
    void realStampOffersOnlyAHigherRelease()
    {
        ArchiveServer server;
        Deployment d = deployment();
        const Deployment saved = d;
        d.updateLatestUrl = server.url(u"/linux/latest.json"_s);
        setDeploymentForTesting(d);
        setInstalledVersionForTesting({}, {});
        // The expected code is a compile-time macro, so the number that installedBuild() reports
        // is checked against a source outside the updater.
        const qint64 stamped = KESTROVANE_EXPECTED_BUILD_CODE;
        QCOMPARE(installedBuild(), stamped);
        const QString entry = u"{\"versionCode\":%1,\"versionName\":\"x\",\"url\":\"https://updates.example/k.tar.gz\"}"_s;
        server.body = entry.arg(stamped).toUtf8();
        QVERIFY(!await(LinuxUpdater::checkForUpdate()).has_value());
        // One above the stamp is the smallest code that counts as higher, which together with the
        // equal code pins the boundary.
        server.body = entry.arg(stamped + 1).toUtf8();
        QCOMPARE(await(LinuxUpdater::checkForUpdate()).value_or(AppUpdateInfo()).versionCode, stamped + 1);
        setDeploymentForTesting(saved);
    }

    // The swap replaces the whole installation folder: only one that carries the program's marker and
    // nothing else. A shared folder (another program beside it) is never swapped; the card says why.
    void onlyTheProgramsOwnFolderIsSwapped_data()
    {
        QTest::addColumn<QString>("folder");
        // An empty reason means that the folder may be swapped; the test uses it to tell the
        // accepted row from the refused ones.
        QTest::addColumn<QString>("why");
        QTest::newRow("own") << u"own"_s << QString();
        QTest::newRow("no marker") << u"unmarked"_s << u"thư mục cài đặt không phải bản cài từ gói phát hành"_s;
        QTest::newRow("shared with another program") << u"shared"_s << u"thư mục cài đặt còn chứa tệp khác ngoài Kestrovane"_s;
    }
    void onlyTheProgramsOwnFolderIsSwapped()
    {
        QFETCH(QString, folder);
        QFETCH(QString, why);
        QTemporaryDir root;
        const QString app = root.filePath(u"bin"_s);
        QVERIFY(writeExecutable(app + u"/kestrovane"_s, "old"));
        if (folder != u"unmarked")
            QVERIFY(writeMarker(app));
        if (folder == u"shared")
            QVERIFY(writeExecutable(app + u"/other-program"_s, "other"));
        LinuxUpdater::setExecutablePathForTesting(app + u"/kestrovane"_s);
        QCOMPARE(LinuxUpdater::whyNotInPlace(release(u"https://updates.example/k.tar.gz"_s, "x")), why);
        // The accepted row is done. For the others the test goes on to show that installAndQuit()
        // refuses by itself, even if a caller did not ask whyNotInPlace() first.
        if (why.isEmpty())
            return;
        bool quit = false;
        LinuxUpdater::setQuitForTesting([&quit] { quit = true; });
        // The package is complete, with executable and marker, so the refusal can only be due to
        // the installation folder.
        QVERIFY(writeExecutable(root.filePath(u"pkg/kestrovane-1.5.0/kestrovane"_s), "new"));
        QVERIFY(writeMarker(root.filePath(u"pkg/kestrovane-1.5.0"_s)));
        const QString archive = root.filePath(u"k.tar.gz"_s);
        QCOMPARE(QProcess::execute(LinuxUpdater::tarProgram(), {u"-czf"_s, archive, u"-C"_s, root.filePath(u"pkg"_s), u"kestrovane-1.5.0"_s}), 0);
        const Result<void> r = await(LinuxUpdater::installAndQuit(archive));
        QCOMPARE(r.ok() ? QString() : r.error().message,
                 u"Thư mục cài đặt không phải của riêng Kestrovane — tải bản mới rồi giải nén thủ công."_s);
        QVERIFY(!quit);
        // The staging folder would lie beside the installation folder, here directly under `root`;
        // its absence shows that the refusal left no unpacked files.
        QVERIFY(!QFileInfo::exists(root.filePath(u".kestrovane-update"_s)));
        QCOMPARE(readAll(app + u"/kestrovane"_s), QByteArray("old"));
        if (folder == u"shared")
            QCOMPARE(readAll(app + u"/other-program"_s), QByteArray("other"));
    }

    // The release's reasons come first: an entry without a digest, or over an address that is not allowed.
    void whyNotInPlaceNamesTheRelease()
    {
        AppUpdateInfo e = release(u"https://updates.example/k.tar.gz"_s, "x");
        e.sha256.reset();
        QCOMPARE(LinuxUpdater::whyNotInPlace(e), u"bản phát hành chưa có mã kiểm tra"_s);
        e = release(u"ftp://updates.example/k.tar.gz"_s, "x");
        QCOMPARE(LinuxUpdater::whyNotInPlace(e), u"link tải không an toàn"_s);
    }

    void shellQuoting()
    {
        // Inside single quotes the shell has no escape, so the quote is closed, an escaped one
        // added and a new quote opened: it's becomes 'it'\''s'.
        QCOMPARE(shQuote(u"it's"_s), u"'it'\\''s'"_s);
        QCOMPARE(shQuote(u"a b"_s), u"'a b'"_s);
    }

    // The unpacking step's failures leave the installation untouched and name what went wrong.
    void installFailures()
    {
        QTemporaryDir root;
        const QString app = root.filePath(u"install/kestrovane"_s);
        // The program's text doubles as a fingerprint: the last check compares it to show that
        // none of the three failed attempts touched it.
        QVERIFY(writeExecutable(app + u"/kestrovane"_s, "#!/bin/sh\n"));
        QVERIFY(writeMarker(app));
        LinuxUpdater::setExecutablePathForTesting(app + u"/kestrovane"_s);
        bool quit = false;
        LinuxUpdater::setQuitForTesting([&quit] { quit = true; });

        // A tar that fails with a message.
        const QString fakeTar = root.filePath(u"bin/tar"_s);
        // The fake tar ignores its arguments, so the archive named below need not exist. What it
        // prints to stderr is expected at the end of the error text.
        QVERIFY(writeExecutable(fakeTar, "#!/bin/sh\necho 'gzip: stdin: not in gzip format' >&2\nexit 2\n"));
        LinuxUpdater::setTarCandidatesForTesting({fakeTar});
        Result<void> r = await(LinuxUpdater::installAndQuit(root.filePath(u"x.tar.gz"_s)));
        QCOMPARE(r.ok() ? QString() : r.error().message, u"Bung gói cập nhật thất bại: gzip: stdin: not in gzip format"_s);
        QVERIFY(!QFileInfo::exists(root.filePath(u"install/.kestrovane-update"_s)));

        // A real archive without the executable at its top level.
        LinuxUpdater::setTarCandidatesForTesting({u"/usr/bin/tar"_s, u"/bin/tar"_s});
        // With the outer folder level stripped, the staging folder would hold only `other`. Tar
        // succeeds here, so the check for the executable has to catch it.
        QVERIFY(writeExecutable(root.filePath(u"pkg/kestrovane-1.5.0/other"_s), "x"));
        const QString archive = root.filePath(u"k.tar.gz"_s);
        QCOMPARE(QProcess::execute(LinuxUpdater::tarProgram(), {u"-czf"_s, archive, u"-C"_s, root.filePath(u"pkg"_s), u"kestrovane-1.5.0"_s}), 0);
        r = await(LinuxUpdater::installAndQuit(archive));
        QCOMPARE(r.ok() ? QString() : r.error().message, u"Gói cập nhật không đúng định dạng (thiếu kestrovane)."_s);
        QVERIFY(!QFileInfo::exists(root.filePath(u"install/.kestrovane-update"_s)));

        // No tar at all: the parent cannot be updated in place.
        LinuxUpdater::setTarCandidatesForTesting({root.filePath(u"nowhere/tar"_s)});
        // The folder is writable, yet a missing tar alone rules out updating in place;
        // installAndQuit() then answers with the same text as for a folder without write access.
        QVERIFY(!LinuxUpdater::canSelfUpdate());
        r = await(LinuxUpdater::installAndQuit(archive));
        QCOMPARE(r.ok() ? QString() : r.error().message, u"Thư mục cài đặt không cho ghi — tải bản mới rồi giải nén đè thủ công."_s);
        QVERIFY(!quit);
        QCOMPARE(readAll(app + u"/kestrovane"_s), QByteArray("#!/bin/sh\n"));
    }

    // A good archive unpacks beside the installation (one level stripped), the swap script is written
    // into the private folder and handed to the shell, and the program ends.
    void installHandsOverToTheSwapScript()
    {
        QTemporaryDir root;
        // The apostrophe and the space are deliberate: an unquoted path would break the shell
        // script written for this folder.
        const QString app = root.filePath(u"in'stall dir/kestrovane"_s);
        QVERIFY(writeExecutable(app + u"/kestrovane"_s, "old"));
        QVERIFY(writeMarker(app));
        LinuxUpdater::setExecutablePathForTesting(app + u"/kestrovane"_s);
        QVERIFY(writeExecutable(root.filePath(u"pkg/kestrovane-1.5.0/kestrovane"_s), "new"));
        QVERIFY(writeMarker(root.filePath(u"pkg/kestrovane-1.5.0"_s)));
        const QString archive = root.filePath(u"k.tar.gz"_s);
        QCOMPARE(QProcess::execute(LinuxUpdater::tarProgram(), {u"-czf"_s, archive, u"-C"_s, root.filePath(u"pkg"_s), u"kestrovane-1.5.0"_s}), 0);
        const QString handedTo = root.filePath(u"shell-args"_s);
        const QString fakeShell = root.filePath(u"bin/sh"_s);
        // Records its first argument, the script's path, and does not run it. So the swap never
        // happens here and the staged files can still be inspected.
        QVERIFY(writeExecutable(fakeShell, QByteArray("#!/bin/sh\necho \"$1\" > '") + QFile::encodeName(handedTo) + "'\n"));
        LinuxUpdater::setShellForTesting(fakeShell);
        bool quit = false;
        LinuxUpdater::setQuitForTesting([&quit] { quit = true; });

        const Result<void> r = await(LinuxUpdater::installAndQuit(archive));
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().toString()));
        QVERIFY(quit);
        // The kestrovane-1.5.0 level is gone: the executable lies directly in `new`.
        QCOMPARE(readAll(root.filePath(u"in'stall dir/.kestrovane-update/new/kestrovane"_s)), QByteArray("new"));
        // The shell is a process of its own and may write its file after installAndQuit() has
        // returned, so the file is waited for.
        QTRY_VERIFY(QFileInfo::exists(handedTo));
        const QString script = QString::fromUtf8(readAll(handedTo)).trimmed();
        QCOMPARE(QFileInfo(script).absolutePath(), LinuxUpdater::privateFolder());
        // The name carries the pid of the running program, here the test itself.
        QCOMPARE(QFileInfo(script).fileName(), u"kestrovane-swap-%1.sh"_s.arg(QCoreApplication::applicationPid()));
        const QString text = QString::fromUtf8(readAll(script));
        QVERIFY(text.contains(u"APP="_s + shQuote(app) + u"\n"_s));
        // Index 5 is the script's sixth line, so adding or removing a line above the redirection
        // in the script breaks this check.
        QCOMPARE(text.split(u'\n').at(5), u"exec >"_s + shQuote(LinuxUpdater::logPath()) + u" 2>&1"_s);
    }

    // The swap script itself under /bin/sh on a temporary tree; `mv` is a stand-in that fails the calls
    // the row names and otherwise moves.
    void swapScriptRuns_data()
    {
        QTest::addColumn<QString>("failingMoves"); // numbers of the mv calls that fail
        QTest::addColumn<QByteArray>("started");    // which program the script started
        QTest::addColumn<QByteArray>("inPlace");    // what the installation holds afterwards
        QTest::addColumn<bool>("backupLeft");
        QTest::newRow("swap and restart") << u""_s << QByteArray("new") << QByteArray("new") << false;
        // The moves are numbered in call order: 1 puts the installation aside as `.old`, 2 brings
        // the new folder in, 3 puts the old one back. Failing only 2 therefore ends with the old
        // program in place and no backup left.
        QTest::newRow("second move fails: rolled back") << u"2"_s << QByteArray("old") << QByteArray("old") << false;
        QTest::newRow("first move fails: old kept") << u"1"_s << QByteArray("old") << QByteArray("old") << false;
        // Move 1 worked and 2 and 3 fail, so nothing lies at the installation path and the old
        // program has to start from `.old`, which stays.
        QTest::newRow("rollback fails too: started from the backup") << u"2 3"_s << QByteArray("old") << QByteArray() << true;
    }
    void swapScriptRuns()
    {
        QFETCH(QString, failingMoves);
        QFETCH(QByteArray, started);
        QFETCH(QByteArray, inPlace);
        QFETCH(bool, backupLeft);
        QTemporaryDir root;
        const QString parent = root.filePath(u"it's a dir"_s);
        const QString app = parent + u"/kestrovane"_s;
        const QString stage = parent + u"/.kestrovane-update"_s;
        const QString fresh = stage + u"/new"_s;
        const QString marker = root.filePath(u"started"_s);
        // Each fake program writes its own name into the marker file, which tells afterwards which
        // one was started. The marker lies outside the folder with the apostrophe, so plain single
        // quotes around its path are enough.
        const auto program = [&marker](const char *which) -> QByteArray {
            return QByteArray("#!/bin/sh\nprintf ") + which + " > '" + QFile::encodeName(marker) + "'\n";
        };
        QVERIFY(writeExecutable(app + u"/kestrovane"_s, program("old")));
        QVERIFY(writeExecutable(fresh + u"/kestrovane"_s, program("new")));
        const QString bin = root.filePath(u"bin"_s);
        // Each mv is a new process, so the call number is kept in a file; a missing file counts as
        // 0 and the first call becomes 1. With "2 3" the second and third calls exit before moving
        // anything. An empty list makes the loop run zero times, and the real /bin/mv does the
        // work.
        QVERIFY(writeExecutable(bin + u"/mv"_s, QByteArray("#!/bin/sh\nn=$(($(cat '") + QFile::encodeName(root.filePath(u"count"_s))
                                                    + "' 2>/dev/null || echo 0) + 1))\necho $n > '" + QFile::encodeName(root.filePath(u"count"_s))
                                                    + "'\nfor f in " + failingMoves.toUtf8() + "; do [ \"$f\" = \"$n\" ] && exit 1; done\nexec /bin/mv \"$@\"\n"));
        const QString log = root.filePath(u"swap.log"_s);
        const QString scriptPath = root.filePath(u"swap.sh"_s);
        QFile script(scriptPath);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(swapScript(app, u"kestrovane"_s, fresh, stage, deadPid(), log).toUtf8());
        script.close();

        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Put in front of the real path, so that a plain `mv` in the script finds the counting one
        // first.
        env.insert(u"PATH"_s, bin + u":"_s + env.value(u"PATH"_s));
        sh.setProcessEnvironment(env);
        sh.start(u"/bin/sh"_s, {scriptPath});
        QVERIFY(sh.waitForFinished(20000));
        QCOMPARE(readAll(marker), started);
        // The installed program is known by its own text, such as "printf new". In the row with an
        // empty `inPlace` the file is missing and reads as empty, so even "printf " is not found,
        // and both sides are false.
        QCOMPARE(readAll(app + u"/kestrovane"_s).contains(QByteArray(QByteArray("printf ") + inPlace)), !inPlace.isEmpty());
        QCOMPARE(QFileInfo::exists(app + u".old"_s), backupLeft);
        QVERIFY(readAll(log).contains("bắt đầu đổi chỗ"));
    }
};

// A QCoreApplication is enough: sockets, timers and processes need an event loop but no display.
QTEST_GUILESS_MAIN(TestLinuxUpdater)
#include "tst_linux_updater.moc"
