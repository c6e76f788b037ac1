#include "services/files/folder_archive_service.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zip.h>

#include "await_task.h"

#include <optional>
#include <sys/stat.h>

using namespace kv;

namespace {

// Zipping big folders can take a while: a longer wait than the default.
template<typename T>
std::optional<T> await(QCoro::Task<T> &&task)
{
    return test::awaitTask(std::move(task), 60000);
}

void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An entry of an archive built by hand, hostile ones included.
struct ZipEntry
{
    enum Kind { File, Dir, Link };
    QByteArray name;
    QByteArray data; // file content, or a link's target
    Kind kind = File;
    std::optional<zip_uint32_t> unixMode = std::nullopt; // written as the entry's Unix mode when given
    time_t mtime = 0;                                    // written when not 0
};

void makeZip(const QString &path, const QList<ZipEntry> &entries)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(za);
    for (const ZipEntry &e : entries) {
        if (e.kind == ZipEntry::Dir) {
            QVERIFY(zip_dir_add(za, e.name.constData(), 0) >= 0);
            continue;
        }
        zip_source_t *src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        QVERIFY(src);
        const zip_int64_t index = zip_file_add(za, e.name.constData(), src, 0);
        QVERIFY2(index >= 0, zip_strerror(za));
        if (e.kind == ZipEntry::Link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
        if (e.unixMode)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, *e.unixMode << 16);
        if (e.mtime != 0)
            QVERIFY(zip_file_set_mtime(za, zip_uint64_t(index), e.mtime, 0) == 0);
    }
    QVERIFY2(zip_close(za) == 0, zip_strerror(za));
}

struct ReadEntry
{
    QByteArray data;
    mode_t mode = 0;
    time_t mtime = 0;
};

QMap<QString, ReadEntry> readZip(const QString &path)
{
    QMap<QString, ReadEntry> out;
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        ReadEntry e;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes);
        e.mode = mode_t(attributes >> 16);
        e.mtime = st.mtime;
        if (zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            e.data.resize(qsizetype(st.size));
            zip_fread(f, e.data.data(), st.size);
            zip_fclose(f);
        }
        out.insert(QString::fromUtf8(st.name), e);
    }
    zip_discard(za);
    return out;
}

QStringList treeOf(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(folder).relativeFilePath(it.filePath());
        out << (it.fileInfo().isSymLink() ? rel + QStringLiteral("@") : it.fileInfo().isDir() ? rel + u'/' : rel);
    }
    out.sort();
    return out;
}

} // namespace

class TestFolderArchiveService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }

    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_service = makeService(qint64(8) * 1024 * 1024 * 1024);
        // "Thư mục": 3 files in 2 sub-folders, an empty folder, and links that lead outside.
        m_folder = m_tmp->filePath(QStringLiteral("src/Thư mục"));
        writeAll(m_folder + QStringLiteral("/a.txt"), QByteArray(10, 'a'));
        writeAll(m_folder + QStringLiteral("/sub1/b.txt"), QByteArray(20, 'b'));
        writeAll(m_folder + QStringLiteral("/sub1/sub2/c.sh"), QByteArray(30, 'c'));
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/empty")));
        writeAll(m_tmp->filePath(QStringLiteral("outside/secret.txt")), "secret");
        QVERIFY(QFile::link(m_tmp->filePath(QStringLiteral("outside/secret.txt")), m_folder + QStringLiteral("/link.txt")));
        QVERIFY(QFile::link(m_tmp->filePath(QStringLiteral("outside")), m_folder + QStringLiteral("/linkdir")));
    }

    void cleanup()
    {
        m_service.reset();
        m_tmp.reset();
    }

    void scanCountsFilesNotFoldersOrLinks()
    {
        const auto scan = await(m_service->scan(m_folder));
        QVERIFY(scan && scan->ok());
        QCOMPARE(scan->value().fileCount, 3);
        QCOMPARE(scan->value().totalBytes, 60);
    }

    void scanOfAMissingFolderFails()
    {
        const auto scan = await(m_service->scan(m_tmp->filePath(QStringLiteral("nope"))));
        QVERIFY(scan && !scan->ok());
    }

    void zipPacksTheTreeWithoutFollowingLinks()
    {
        const QString script = m_folder + QStringLiteral("/sub1/sub2/c.sh");
        QVERIFY(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        const QDateTime mtime = QDateTime::fromSecsSinceEpoch(1700000000);
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
        }

        const auto zipped = await(m_service->zipFolder(m_folder));
        QVERIFY(zipped);
        QVERIFY2(zipped->ok(), qPrintable(zipped->ok() ? QString() : zipped->error().toString()));
        const QFileInfo archive(zipped->value());
        QCOMPARE(archive.fileName(), QStringLiteral("Thư mục.zip"));
        QCOMPARE(QFileInfo(archive.absolutePath()).absolutePath(), m_service->jobsRoot());

        const QMap<QString, ReadEntry> entries = readZip(archive.filePath());
        QCOMPARE(entries.keys(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("empty/"), QStringLiteral("sub1/"),
                                              QStringLiteral("sub1/b.txt"), QStringLiteral("sub1/sub2/"),
                                              QStringLiteral("sub1/sub2/c.sh")}));
        QCOMPARE(entries.value(QStringLiteral("sub1/b.txt")).data, QByteArray(20, 'b'));
        QCOMPARE(int(entries.value(QStringLiteral("sub1/sub2/c.sh")).mode & 07777), 0750);
        QVERIFY(S_ISREG(entries.value(QStringLiteral("sub1/sub2/c.sh")).mode));
        QCOMPARE(qint64(entries.value(QStringLiteral("sub1/sub2/c.sh")).mtime), mtime.toSecsSinceEpoch());
    }

    void zipsStartedInTheSameInstantGetSeparateJobFolders()
    {
        FakeClock frozen;
        setClock(&frozen);
        const auto first = await(m_service->zipFolder(m_folder));
        const auto second = await(m_service->zipFolder(m_folder));
        setClock(nullptr);
        QVERIFY(first && first->ok() && second && second->ok());
        QVERIFY(QFileInfo(first->value()).absolutePath() != QFileInfo(second->value()).absolutePath());
        QVERIFY(QFileInfo::exists(first->value()) && QFileInfo::exists(second->value()));
    }

    void progressComesInAboutFiftySteps()
    {
        const QString many = m_tmp->filePath(QStringLiteral("many"));
        for (int i = 0; i < 400; ++i)
            writeAll(many + QStringLiteral("/f%1.txt").arg(i, 3, 10, QChar(u'0')), QByteArray(64, char('a' + i % 26)));

        QList<double> values;
        const auto zipped =
            await(m_service->zipFolderTo(many, m_tmp->filePath(QStringLiteral("many.zip")), [&](double v) { values << v; }));
        QVERIFY(zipped && zipped->ok());
        QVERIFY2(values.size() >= 20 && values.size() <= 60, qPrintable(QString::number(values.size())));
        QCOMPARE(values.last(), 1.0);
        for (qsizetype i = 1; i < values.size() - 1; ++i)
            QVERIFY(values.at(i) - values.at(i - 1) >= 0.02 - 1e-9);
        QCOMPARE(readZip(zipped->value()).size(), 400);
    }

    void archiveInsideTheZippedFolderIsRefused()
    {
        const auto zipped = await(m_service->zipFolderTo(m_folder, m_folder + QStringLiteral("/sub1/self.zip")));
        QVERIFY(zipped && !zipped->ok());
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/sub1/self.zip")));
    }

    void emptyFolderMakesAnEmptyArchive()
    {
        const QString empty = m_tmp->filePath(QStringLiteral("nothing"));
        QVERIFY(QDir().mkpath(empty));
        const auto zipped = await(m_service->zipFolder(empty));
        QVERIFY(zipped && zipped->ok());
        QVERIFY(QFileInfo::exists(zipped->value()));
        QVERIFY(readZip(zipped->value()).isEmpty());
    }

    void extractRoundTripsAndPicksAFreeName()
    {
        const auto zipped = await(m_service->zipFolderTo(m_folder, m_tmp->filePath(QStringLiteral("a.zip"))));
        QVERIFY(zipped && zipped->ok());
        const QString parent = m_tmp->filePath(QStringLiteral("Tải về"));

        const auto first = await(m_service->extractZip(parent, QStringLiteral("Thư mục"), zipped->value()));
        QVERIFY(first && first->ok());
        QCOMPARE(first->value(), parent + QStringLiteral("/Thư mục"));
        QCOMPARE(treeOf(first->value()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("empty/"),
                                                      QStringLiteral("sub1/"), QStringLiteral("sub1/b.txt"),
                                                      QStringLiteral("sub1/sub2/"), QStringLiteral("sub1/sub2/c.sh")}));
        QCOMPARE(readAll(first->value() + QStringLiteral("/sub1/sub2/c.sh")), QByteArray(30, 'c'));

        const auto second = await(m_service->extractZip(parent, QStringLiteral("Thư mục"), zipped->value()));
        QVERIFY(second && second->ok());
        QCOMPARE(second->value(), parent + QStringLiteral("/Thư mục (1)"));

        // A plain file holding the next name is passed over too.
        writeAll(parent + QStringLiteral("/Thư mục (2)"), "not a folder");
        const auto third = await(m_service->extractZip(parent, QStringLiteral("Thư mục"), zipped->value()));
        QVERIFY(third && third->ok());
        QCOMPARE(third->value(), parent + QStringLiteral("/Thư mục (3)"));
    }

    void extractNameFromMetadataStaysInTheParent()
    {
        const QString archive = m_tmp->filePath(QStringLiteral("x.zip"));
        makeZip(archive, {{"ok.txt", "ok", ZipEntry::File}});
        const QString parent = m_tmp->filePath(QStringLiteral("dl"));
        const auto done = await(m_service->extractZip(parent, QStringLiteral("../../escape"), archive));
        QVERIFY(done && done->ok());
        QCOMPARE(done->value(), parent + QStringLiteral("/.._.._escape"));
    }

    void hostileEntriesAreSkipped()
    {
        const QString archive = m_tmp->filePath(QStringLiteral("hostile.zip"));
        makeZip(archive, {
                             {"ok.txt", "ok", ZipEntry::File},
                             {"../evil.txt", "evil", ZipEntry::File},
                             {"docs/../../evil2.txt", "evil", ZipEntry::File},
                             {"/tmp/evil3.txt", "evil", ZipEntry::File},
                             {"link-out", "/etc/passwd", ZipEntry::Link},
                             {"link-in", "ok.txt", ZipEntry::Link},
                             {"docs/", {}, ZipEntry::Dir},
                             {"docs/b.txt", "b", ZipEntry::File},
                         });
        const QString parent = m_tmp->filePath(QStringLiteral("dl"));
        const auto done = await(m_service->extractZip(parent, QStringLiteral("x"), archive));
        QVERIFY(done && done->ok());
        QCOMPARE(treeOf(done->value()),
                 (QStringList{QStringLiteral("docs/"), QStringLiteral("docs/b.txt"), QStringLiteral("ok.txt")}));
        QCOMPARE(treeOf(parent), (QStringList{QStringLiteral("x/"), QStringLiteral("x/docs/"),
                                              QStringLiteral("x/docs/b.txt"), QStringLiteral("x/ok.txt")}));
        QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("evil.txt"))));
    }

    // Only an entry that says it is a link, device, pipe or socket is special; a mode without
    // file-type bits (as many archivers write it) is a plain file.
    void entryKindComesFromTheFileTypeBits_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("extracted");
        QTest::newRow("0600 without type bits") << uint(0600) << true;
        QTest::newRow("no mode at all") << uint(0) << true;
        QTest::newRow("regular 0644") << uint(S_IFREG | 0644) << true;
        QTest::newRow("pipe") << uint(S_IFIFO | 0644) << false;
        QTest::newRow("character device") << uint(S_IFCHR | 0600) << false;
        QTest::newRow("block device") << uint(S_IFBLK | 0600) << false;
        QTest::newRow("socket") << uint(S_IFSOCK | 0600) << false;
        QTest::newRow("link") << uint(S_IFLNK | 0777) << false;
    }
    void entryKindComesFromTheFileTypeBits()
    {
        QFETCH(uint, mode);
        QFETCH(bool, extracted);
        const QString archive = m_tmp->filePath(QStringLiteral("modes.zip"));
        makeZip(archive, {{"ok.txt", "ok", ZipEntry::File}, {"entry", "content", ZipEntry::File, zip_uint32_t(mode)}});
        const auto done = await(m_service->extractZip(m_tmp->filePath(QStringLiteral("dl")), QStringLiteral("x"), archive));
        QVERIFY(done && done->ok());
        QCOMPARE(treeOf(done->value()).contains(QStringLiteral("entry")), extracted);
        if (extracted) {
            QCOMPARE(readAll(done->value() + QStringLiteral("/entry")), QByteArray("content"));
            QVERIFY(QFileInfo(done->value() + QStringLiteral("/entry")).isReadable());
        }
    }

    void extractedFilesKeepTheirTime()
    {
        const time_t mtime = 1700000000;
        const QString archive = m_tmp->filePath(QStringLiteral("times.zip"));
        makeZip(archive, {{"small.txt", "a few bytes", ZipEntry::File, zip_uint32_t(S_IFREG | 0640), mtime},
                          {"big.bin", QByteArray(200 * 1024, 'b'), ZipEntry::File, std::nullopt, mtime}});
        const auto done = await(m_service->extractZip(m_tmp->filePath(QStringLiteral("dl")), QStringLiteral("x"), archive));
        QVERIFY(done && done->ok());
        for (const QString &name : {QStringLiteral("small.txt"), QStringLiteral("big.bin")})
            QCOMPARE(QFileInfo(done->value() + u'/' + name).lastModified().toSecsSinceEpoch(), qint64(mtime));
    }

    // A small archive may not expand past max(64 MB, 200 × its size), whatever the absolute limit.
    void expansionIsBoundedByTheArchiveSize_data()
    {
        QTest::addColumn<qint64>("incompressibleBytes");
        QTest::addColumn<bool>("ok");
        QTest::newRow("70 MB of zeros in a tiny archive") << qint64(0) << false;
        QTest::newRow("the same beside 400 KB that does not compress") << qint64(400 * 1024) << true;
    }
    void expansionIsBoundedByTheArchiveSize()
    {
        QFETCH(qint64, incompressibleBytes);
        QFETCH(bool, ok);
        QCOMPARE(FolderArchiveService::Options().maxExtractBytes, qint64(2) * 1024 * 1024 * 1024);
        QByteArray noise(incompressibleBytes, '\0');
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        const QString archive = m_tmp->filePath(QStringLiteral("bomb.zip"));
        makeZip(archive, {{"noise.bin", noise, ZipEntry::File}, {"zeros.bin", QByteArray(70 * 1024 * 1024, '\0'), ZipEntry::File}});

        const QString parent = m_tmp->filePath(QStringLiteral("dl"));
        const auto done = await(m_service->extractZip(parent, QStringLiteral("bomb"), archive));
        QVERIFY(done);
        QCOMPARE(done->ok(), ok);
        if (!ok) {
            QCOMPARE(done->error().message, QStringLiteral("Tệp nén vượt quá dung lượng giải nén cho phép"));
            QVERIFY(treeOf(parent).isEmpty());
        }
    }

    void oversizedArchiveIsRefusedAndLeavesNothing()
    {
        m_service = makeService(1024 * 1024);
        const QString archive = m_tmp->filePath(QStringLiteral("bomb.zip"));
        makeZip(archive, {{"small.txt", "s", ZipEntry::File}, {"zeros.bin", QByteArray(3 * 1024 * 1024, '\0'), ZipEntry::File}});
        QVERIFY(QFileInfo(archive).size() < 100 * 1024);

        const QString parent = m_tmp->filePath(QStringLiteral("dl"));
        const auto done = await(m_service->extractZip(parent, QStringLiteral("bomb"), archive));
        QVERIFY(done && !done->ok());
        QVERIFY(treeOf(parent).isEmpty());
    }

    void corruptArchiveFails()
    {
        const QString archive = m_tmp->filePath(QStringLiteral("broken.zip"));
        writeAll(archive, QByteArrayLiteral("PK\x03\x04 this is not really a zip file"));
        const QString parent = m_tmp->filePath(QStringLiteral("dl"));
        const auto done = await(m_service->extractZip(parent, QStringLiteral("broken"), archive));
        QVERIFY(done && !done->ok());
        QVERIFY(treeOf(parent).isEmpty());
    }

    void deleteTempRemovesOnlyJobFolders()
    {
        const auto zipped = await(m_service->zipFolder(m_folder));
        QVERIFY(zipped && zipped->ok());
        const QString job = QFileInfo(zipped->value()).absolutePath();
        m_service->deleteTemp(zipped->value());
        QVERIFY(!QFileInfo::exists(job));
        m_service->deleteTemp(zipped->value()); // already gone: nothing happens

        // Any other archive's folder is left alone.
        const QString keep = m_tmp->filePath(QStringLiteral("keep/x.zip"));
        writeAll(keep, "zip");
        m_service->deleteTemp(keep);
        QVERIFY(QFileInfo::exists(keep));
        m_service->deleteTemp(m_folder + QStringLiteral("/a.txt"));
        QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/a.txt")));
    }

private:
    std::unique_ptr<FolderArchiveService> makeService(qint64 maxBytes)
    {
        FolderArchiveService::Options options;
        options.tempDir = m_tmp->filePath(QStringLiteral("tmp"));
        options.maxExtractBytes = maxBytes;
        return std::make_unique<FolderArchiveService>(options);
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<FolderArchiveService> m_service;
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestFolderArchiveService)
#include "tst_folder_archive_service.moc"
