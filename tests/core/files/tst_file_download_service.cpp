#include "loopback_file_server.h"
#include "services/files/external_launcher.h"
#include "services/files/file_download_service.h"
#include "test_env.h"
#include "utils/clock.h"
#include "utils/safe_path.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "await_task.h"

#include <optional>
#include <sys/stat.h>

namespace tst_file_download_service {

using namespace kv;
using kv::test::LoopbackFileServer;

namespace {

template<typename T>
std::optional<T> await(QCoro::Task<T> &&task)
{
    return test::awaitTask(std::move(task));
}

// Records what would be opened instead of starting anything.
class RecordingLauncher final : public ExternalLauncher
{
public:
    QList<QStringList> calls; // program followed by its arguments
    QCoro::Task<Result<void>> run(QString program, QStringList arguments) override
    {
        calls.append(QStringList{program} + arguments);
        co_return Result<void>{};
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray bytesOf(qsizetype n)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char('a' + i % 23);
    return b;
}

} // namespace

class TestFileDownloadService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }

    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
        setExternalLauncher(&m_launcher);
        m_launcher.calls.clear();
        m_server = std::make_unique<LoopbackFileServer>();
        QVERIFY(m_server->listen());
        m_service = makeService(true);
    }

    void cleanup()
    {
        m_service.reset();
        m_server.reset();
        setExternalLauncher(nullptr);
        setClock(nullptr);
        m_clock.reset();
        m_tmp.reset();
    }

    // ---- cache paths ----

    void cachePathKeepsTheKnownLayout()
    {
        const QString url = QStringLiteral("https://cdn.example.com/chat/g1/Báo cáo.pdf");
        QCOMPARE(m_service->localPathFor(url, QStringLiteral("Báo cáo.pdf")),
                 docs() + QStringLiteral("/attachments/a0f5cc6c25bd/Báo cáo.pdf"));
    }

    void cachePathStaysInsideItsFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("parent climb") << QStringLiteral("../x") << QStringLiteral(".._x");
        QTest::newRow("deep climb") << QStringLiteral("../../../.bashrc") << QStringLiteral(".._.._.._.bashrc");
        QTest::newRow("empty") << QString() << QStringLiteral("file");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("file");
        QTest::newRow("absolute") << QStringLiteral("/home/u/.profile") << QStringLiteral("_home_u_.profile");
    }
    void cachePathStaysInsideItsFolder()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, baseName);
        const QString url = QStringLiteral("https://cdn.example.com/a");
        const QString folder = docs() + QStringLiteral("/attachments/") + FileDownloadService::urlKey(url);
        const QString path = m_service->localPathFor(url, fileName);
        QCOMPARE(path, folder + u'/' + baseName);
        QVERIFY(isPathInside(folder, path));
    }

    // ---- downloads ----

    void downloadWritesTheFileAndReportsProgress()
    {
        const QByteArray body = bytesOf(600 * 1024);
        m_server->serve(QStringLiteral("/big.bin"), {200, body, true, -1, {}});
        const QString url = m_server->url(QStringLiteral("/big.bin")).toString();

        QList<double> progress;
        const auto result = await(m_service->download(url, QStringLiteral("big.bin"), [&](double f) { progress << f; }));
        QVERIFY(result);
        QVERIFY2(result->ok(), qPrintable(result->ok() ? QString() : result->error().toString()));
        QCOMPARE(result->value(), m_service->localPathFor(url, QStringLiteral("big.bin")));
        QCOMPARE(readAll(result->value()), body);
        QVERIFY(!QFileInfo::exists(result->value() + QStringLiteral(".part")));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        // Downloading into the cache records nothing.
        QVERIFY(!QFileInfo::exists(m_service->indexFilePath()));
    }

    void downloadWithoutTotalLengthReportsNoProgress()
    {
        m_server->serve(QStringLiteral("/stream"), {200, bytesOf(100000), false, -1, {}});
        int calls = 0;
        const auto result = await(m_service->download(m_server->url(QStringLiteral("/stream")).toString(),
                                                      QStringLiteral("s.bin"), [&](double) { ++calls; }));
        QVERIFY(result && result->ok());
        QCOMPARE(readAll(result->value()).size(), 100000);
        QCOMPARE(calls, 0);
    }

    void failedDownloadNeverLooksDownloaded_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("cutAfter");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("earlierCopy");
        QTest::newRow("404") << 404 << qsizetype(-1) << QByteArray() << false;
        QTest::newRow("500 over a good copy") << 500 << qsizetype(-1) << QByteArray() << true;
        QTest::newRow("cut mid-body") << 200 << qsizetype(40000) << QByteArray() << false;
        QTest::newRow("cut mid-body over a good copy") << 200 << qsizetype(40000) << QByteArray() << true;
        QTest::newRow("redirect to plain http elsewhere")
            << 302 << qsizetype(-1) << QByteArrayLiteral("http://example.com/evil") << true;
    }
    void failedDownloadNeverLooksDownloaded()
    {
        QFETCH(int, status);
        QFETCH(qsizetype, cutAfter);
        QFETCH(QByteArray, location);
        QFETCH(bool, earlierCopy);
        m_server->serve(QStringLiteral("/f.pdf"), {status, bytesOf(100000), true, cutAfter, location});
        const QString url = m_server->url(QStringLiteral("/f.pdf")).toString();
        const QString cache = m_service->localPathFor(url, QStringLiteral("f.pdf"));
        const QByteArray good = QByteArrayLiteral("the good copy");
        if (earlierCopy)
            writeAll(cache, good);

        const auto result = await(m_service->download(url, QStringLiteral("f.pdf")));
        QVERIFY(result);
        QVERIFY(!result->ok());
        if (status >= 400)
            QCOMPARE(result->error().httpStatus, status);
        QVERIFY(!QFileInfo::exists(cache + QStringLiteral(".part")));
        if (earlierCopy) {
            QCOMPARE(readAll(cache), good);
        } else {
            QVERIFY(!QFileInfo::exists(cache));
            QCOMPARE(m_service->resolveLocalPath(url, QStringLiteral("f.pdf")), std::nullopt);
        }
    }

    void onlyHttpsIsFetched_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://example.com/a.pdf");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("data") << QStringLiteral("data:text/html,<script>x</script>");
        QTest::newRow("ftp") << QStringLiteral("ftp://example.com/a");
        QTest::newRow("custom scheme") << QStringLiteral("kestrovane://open/a");
        QTest::newRow("not a URL") << QStringLiteral("../../a.pdf");
    }
    void onlyHttpsIsFetched()
    {
        QFETCH(QString, url);
        const auto result = await(m_service->download(url, QStringLiteral("a.pdf")));
        QVERIFY(result);
        QVERIFY(!result->ok());
        QVERIFY(!QFileInfo::exists(m_service->attachmentsDir()));
    }

    void loopbackHttpNeedsTheExplicitOption()
    {
        m_service = makeService(false);
        m_server->serve(QStringLiteral("/a.txt"), {200, "a", true, -1, {}});
        const auto result = await(m_service->download(m_server->url(QStringLiteral("/a.txt")).toString(),
                                                      QStringLiteral("a.txt")));
        QVERIFY(result && !result->ok());
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(!m_service->isAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1/a"))));
        QVERIFY(m_service->isAllowedUrl(QUrl(QStringLiteral("https://cdn.example.com/a"))));
    }

    void downloadsOfOneTargetDoNotShareAPartFile()
    {
        const QByteArray body = bytesOf(2 * 1024 * 1024);
        m_server->serve(QStringLiteral("/same.bin"), {200, body, true, -1, {}});
        const QString url = m_server->url(QStringLiteral("/same.bin")).toString();

        std::optional<Result<QString>> first;
        std::optional<Result<QString>> second;
        QEventLoop loop;
        int done = 0;
        auto finish = [&] {
            if (++done == 2)
                loop.quit();
        };
        [](FileDownloadService *s, QString u, std::optional<Result<QString>> *out, std::function<void()> f) -> QCoro::Task<> {
            out->emplace(co_await s->download(u, QStringLiteral("same.bin")));
            f();
        }(m_service.get(), url, &first, finish);
        [](FileDownloadService *s, QString u, std::optional<Result<QString>> *out, std::function<void()> f) -> QCoro::Task<> {
            out->emplace(co_await s->download(u, QStringLiteral("same.bin")));
            f();
        }(m_service.get(), url, &second, finish);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();

        QVERIFY(first && first->ok());
        QVERIFY(second && second->ok());
        QCOMPARE(readAll(first->value()), body);
        QVERIFY(!QFileInfo::exists(first->value() + QStringLiteral(".part")));
    }

    void downloadToPathRecordsThePath()
    {
        m_server->serve(QStringLiteral("/r.docx"), {200, "report", true, -1, {}});
        const QString url = m_server->url(QStringLiteral("/r.docx")).toString();
        const QString chosen = m_tmp->filePath(QStringLiteral("chosen/new folder/r.docx"));

        const auto result = await(m_service->downloadToPath(url, chosen));
        QVERIFY(result && result->ok());
        QCOMPARE(result->value(), chosen);
        QCOMPARE(readAll(chosen), QByteArray("report"));
        QCOMPARE(indexOnDisk().value(url).toString(), chosen);
        QCOMPARE(m_service->resolveLocalPath(url, QStringLiteral("r.docx")), std::optional<QString>(chosen));
    }

    // ---- index ----

    void resolveLocalPath_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("recordedExists");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("expected"); // "recorded", "cached" or empty
        QTest::newRow("recorded file there") << true << true << true << QStringLiteral("recorded");
        QTest::newRow("recorded file deleted, cache there") << true << false << true << QStringLiteral("cached");
        QTest::newRow("only the cache") << false << false << true << QStringLiteral("cached");
        QTest::newRow("recorded file deleted, no cache") << true << false << false << QString();
        QTest::newRow("nothing, no index file") << false << false << false << QString();
    }
    void resolveLocalPath()
    {
        QFETCH(bool, recorded);
        QFETCH(bool, recordedExists);
        QFETCH(bool, cached);
        QFETCH(QString, expected);
        const QString url = QStringLiteral("https://cdn.example.com/x.pdf");
        const QString saved = m_tmp->filePath(QStringLiteral("saved/x.pdf"));
        const QString cache = m_service->localPathFor(url, QStringLiteral("x.pdf"));
        if (recordedExists)
            writeAll(saved, "saved");
        if (cached)
            writeAll(cache, "cached");
        if (recorded)
            QVERIFY(m_service->rememberSavedPath(url, saved).ok());

        const std::optional<QString> path = m_service->resolveLocalPath(url, QStringLiteral("x.pdf"));
        if (expected.isEmpty())
            QCOMPARE(path, std::nullopt);
        else
            QCOMPARE(path, std::optional<QString>(expected == u"recorded" ? saved : cache));
    }

    void indexIsReadAtMostOnceEveryThreeSeconds()
    {
        const QString url = QStringLiteral("https://cdn.example.com/y.pdf");
        const QString saved = m_tmp->filePath(QStringLiteral("y.pdf"));
        writeAll(saved, "y");
        QCOMPARE(m_service->resolveLocalPath(url, QStringLiteral("y.pdf")), std::nullopt);

        // Another writer changes the file: the copy read just now still answers...
        writeAll(m_service->indexFilePath(), QJsonDocument(QJsonObject{{url, saved}}).toJson());
        m_clock->advance(2999);
        QCOMPARE(m_service->resolveLocalPath(url, QStringLiteral("y.pdf")), std::nullopt);
        // ...until it is 3 s old.
        m_clock->advance(1);
        QCOMPARE(m_service->resolveLocalPath(url, QStringLiteral("y.pdf")), std::optional<QString>(saved));
    }

    void recordingIsVisibleAtOnceAndKeepsOtherEntries()
    {
        const QString a = QStringLiteral("https://cdn.example.com/a.pdf");
        const QString b = QStringLiteral("https://cdn.example.com/b.pdf");
        const QString pa = m_tmp->filePath(QStringLiteral("a.pdf"));
        const QString pb = m_tmp->filePath(QStringLiteral("b.pdf"));
        writeAll(pa, "a");
        writeAll(pb, "b");
        QVERIFY(m_service->rememberSavedPath(a, pa).ok());
        QCOMPARE(m_service->resolveLocalPath(b, QStringLiteral("b.pdf")), std::nullopt); // fresh copy in memory
        QVERIFY(m_service->rememberSavedPath(b, pb).ok());
        QCOMPARE(m_service->resolveLocalPath(b, QStringLiteral("b.pdf")), std::optional<QString>(pb));

        // Compact JSON, both entries, and no temporary file left beside it.
        const QByteArray text = readAll(m_service->indexFilePath());
        QVERIFY(!text.contains('\n') && !text.contains(": "));
        QCOMPARE(indexOnDisk(), (QJsonObject{{a, pa}, {b, pb}}));
        QCOMPARE(QDir(m_service->attachmentsDir()).entryList(QDir::Files), QStringList{QStringLiteral("custom_paths.json")});
    }

    void damagedIndexIsKeptBeforeBeingReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("JSON array") << QByteArrayLiteral("[\"https://a\",\"/x\"]");
        QTest::newRow("broken JSON") << QByteArrayLiteral("{\"https://a\": \"/x\"");
        QTest::newRow("empty file") << QByteArray();
    }
    void damagedIndexIsKeptBeforeBeingReplaced()
    {
        QFETCH(QByteArray, content);
        writeAll(m_service->indexFilePath(), content);
        const QString url = QStringLiteral("https://cdn.example.com/z.pdf");
        QCOMPARE(m_service->savedDirectoryFor(url), std::nullopt);

        QVERIFY(m_service->rememberSavedPath(url, m_tmp->path()).ok());
        QCOMPARE(indexOnDisk(), (QJsonObject{{url, m_tmp->path()}}));
        const QStringList kept = QDir(m_service->attachmentsDir())
                                     .entryList({QStringLiteral("custom_paths.json.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readAll(m_service->attachmentsDir() + u'/' + kept.first()), content);
    }

    void entryThatIsNotTextCountsAsAbsent()
    {
        const QString url = QStringLiteral("https://cdn.example.com/n.pdf");
        writeAll(m_service->indexFilePath(), QJsonDocument(QJsonObject{{url, 42}}).toJson());
        const QString cache = m_service->localPathFor(url, QStringLiteral("n.pdf"));
        writeAll(cache, "n");
        QCOMPARE(m_service->resolveLocalPath(url, QStringLiteral("n.pdf")), std::optional<QString>(cache));
    }

    void savedDirectoryNeedsAFolder()
    {
        const QString url = QStringLiteral("https://cdn.example.com/folder.zip");
        const QString folder = m_tmp->filePath(QStringLiteral("Ảnh chuyến đi"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(m_service->rememberSavedPath(url, folder).ok());
        QCOMPARE(m_service->savedDirectoryFor(url), std::optional<QString>(folder));
        // A zipped folder's entry is no file: it never answers resolveLocalPath.
        QCOMPARE(m_service->resolveLocalPath(url, QStringLiteral("folder.zip")), std::nullopt);

        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(m_service->savedDirectoryFor(url), std::nullopt);
        QVERIFY(indexOnDisk().contains(url)); // stale entries stay
    }

    // ---- HTML ----

    void htmlPreview_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("expectedName");
        const QByteArray latin1 = "<html><head><meta charset=\"windows-1258\"></head><body>Vi\xea\x74</body></html>";
        QTest::newRow("declared charset kept byte for byte") << latin1 << QStringLiteral("a.html") << latin1
                                                             << QStringLiteral("a.html");
        QTest::newRow("head in capitals with attributes")
            << QByteArray("<HTML><HEAD lang=\"vi\"><title>T</title></HEAD>Xin chào</HTML>") << QStringLiteral("b.HTM")
            << QByteArray("<HTML><HEAD lang=\"vi\"><meta charset=\"utf-8\"><title>T</title></HEAD>Xin chào</HTML>")
            << QStringLiteral("b.HTM");
        QTest::newRow("fragment without head") << QByteArray("<p>Chào</p>") << QStringLiteral("note")
                                               << QByteArray("<meta charset=\"utf-8\"><p>Chào</p>")
                                               << QStringLiteral("note.html");
        QTest::newRow("charset mentioned after 2048 characters")
            << QByteArray("<head>" + QByteArray(2100, ' ') + "charset") << QStringLiteral("c.htm")
            << QByteArray("<head><meta charset=\"utf-8\">" + QByteArray(2100, ' ') + "charset") << QStringLiteral("c.htm");
        QTest::newRow("hostile name stays in its folder") << QByteArray("<p>x</p>") << QStringLiteral("../../evil")
                                                          << QByteArray("<meta charset=\"utf-8\"><p>x</p>")
                                                          << QStringLiteral(".._.._evil.html");
    }
    void htmlPreview()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, expected);
        QFETCH(QString, expectedName);
        m_server->serve(QStringLiteral("/doc"), {200, body, true, -1, {}});
        const QString url = m_server->url(QStringLiteral("/doc")).toString();

        const auto result = await(m_service->saveHtmlPreview(url, fileName));
        QVERIFY(result && result->ok());
        QCOMPARE(result->value(),
                 m_service->htmlPreviewDir() + u'/' + FileDownloadService::urlKey(url) + u'/' + expectedName);
        QCOMPARE(readAll(result->value()), expected);

        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(m_service->htmlPreviewDir()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    void anotherUsersHtmlOpensOnlyByItsHttpsUrl()
    {
        const QString url = QStringLiteral("https://cdn.example.com/chat/g1/page.html?token=abc");
        const auto opened = await(m_service->openHtmlAttachment(url, QStringLiteral("page.html"),
                                                                FileDownloadService::HtmlOrigin::Other));
        QVERIFY(opened && opened->ok());
        QCOMPARE(m_launcher.calls, (QList<QStringList>{{QStringLiteral("xdg-open"), url}}));
        QVERIFY(!QFileInfo::exists(m_service->htmlPreviewDir()));

        m_launcher.calls.clear();
        const auto refused = await(m_service->openHtmlAttachment(QStringLiteral("file:///tmp/page.html"),
                                                                 QStringLiteral("page.html"),
                                                                 FileDownloadService::HtmlOrigin::Other));
        QVERIFY(refused && !refused->ok());
        QVERIFY(m_launcher.calls.isEmpty());
    }

    void ownHtmlOpensFromTheLocalPreview()
    {
        m_server->serve(QStringLiteral("/mine.html"), {200, "<p>mine</p>", true, -1, {}});
        const QString url = m_server->url(QStringLiteral("/mine.html")).toString();
        const auto opened = await(m_service->openHtmlAttachment(url, QStringLiteral("mine.html"),
                                                                FileDownloadService::HtmlOrigin::Own));
        QVERIFY(opened && opened->ok());
        QCOMPARE(m_launcher.calls.size(), 1);
        const QStringList call = m_launcher.calls.first();
        QCOMPARE(call.size(), 2);
        QCOMPARE(call.at(0), QStringLiteral("xdg-open"));
        QVERIFY(isPathInside(m_service->htmlPreviewDir(), call.at(1)));
        QCOMPARE(readAll(call.at(1)), QByteArray("<meta charset=\"utf-8\"><p>mine</p>"));

        const auto text = await(m_service->fetchHtmlText(url));
        QVERIFY(text && text->ok());
        QCOMPARE(text->value(), QStringLiteral("<p>mine</p>"));
    }

    // ---- outside programs ----

    void revealOpensTheContainingFolder()
    {
        const auto result = await(m_service->revealInFolder(QStringLiteral("/home/u/Tài liệu/a b.pdf")));
        QVERIFY(result && result->ok());
        QCOMPARE(m_launcher.calls,
                 (QList<QStringList>{{QStringLiteral("xdg-open"), QStringLiteral("/home/u/Tài liệu")}}));
    }

    void processLauncherReportsAProgramThatCannotStart()
    {
        setExternalLauncher(nullptr);
        ProcessLauncher launcher;
        const auto missing = await(launcher.run(QStringLiteral("kestrovane-no-such-program"), {}));
        QVERIFY(missing && !missing->ok());
        const auto ran = await(launcher.run(QStringLiteral("false"), {}));
        QVERIFY(ran && ran->ok()); // the exit status is not looked at
    }

    void processLauncherKillsAProgramAtItsTimeOut()
    {
        ProcessLauncher launcher(5000);
        std::optional<Result<void>> out;
        QEventLoop loop;
        test::detail::storeResult(launcher.run(QStringLiteral("sleep"), {QStringLiteral("60")}), &out, &loop);
        QTest::qWait(200);
        QVERIFY(!out);
        m_clock->advance(5000);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!out)
            loop.exec();
        QVERIFY(out);
        QVERIFY(out->ok());
    }

private:
    QString docs() const { return m_tmp->filePath(QStringLiteral("docs")); }

    std::unique_ptr<FileDownloadService> makeService(bool allowLoopback)
    {
        FileDownloadService::Options options;
        options.documentsDir = docs();
        options.tempDir = m_tmp->filePath(QStringLiteral("tmp"));
        options.allowInsecureLoopback = allowLoopback;
        return std::make_unique<FileDownloadService>(options);
    }

    QJsonObject indexOnDisk() const { return QJsonDocument::fromJson(readAll(m_service->indexFilePath())).object(); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<LoopbackFileServer> m_server;
    std::unique_ptr<FileDownloadService> m_service;
    RecordingLauncher m_launcher;
};

} // namespace tst_file_download_service

QTEST_GUILESS_MAIN(tst_file_download_service::TestFileDownloadService)
#include "tst_file_download_service.moc"
