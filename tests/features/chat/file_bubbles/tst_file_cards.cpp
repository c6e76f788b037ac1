// File cards: the names a file is saved and looked up under (never outside their folder), free
// destinations, the detail line, what counts as a saved copy, and the card's save as and folder
// extraction with real files in a private download cache.
#include "features/chat/file_bubbles/file_card_controller.h"
#include "features/chat/file_bubbles/file_card_rules.h"
#include "features/chat/models/message.h"
#include "services/files/external_launcher.h"
#include "services/files/file_download_service.h"
#include "services/files/folder_archive_service.h"
#include "utils/safe_path.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <zip.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the tests that need one plain attachment. Tests that need a different one spell out
// their own address, because saved copies are looked up by address as well as by name.
const QString kUrl = u"https://files.example.com/chat/g1/report.pdf"_s;

// Builds a file message whose id, group, sender and time are fixed, so two messages made here
// differ only in their metadata. A card that changes state between them reacts to the address,
// name or size, never to the message id.
Message fileMessage(const QJsonObject &metadata)
{
    const QJsonObject row{{u"id"_s, u"m1"_s},        {u"group_id"_s, u"g1"_s},   {u"sender_id"_s, u"u1"_s},
                          {u"content"_s, u""_s},     {u"content_type"_s, u"file"_s}, {u"metadata"_s, metadata},
                          {u"created_at"_s, u"2025-03-04T11:40:10+00:00"_s}};
    return Message::fromJson(row).value();
}

// Creates or overwrites a file together with its folders. QVERIFY returns from this helper alone,
// so after a failed open the calling test is marked failed but still runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // WriteOnly creates a missing file but not a missing folder, and the cache folders need not
    // exist when a test puts its first file there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives empty bytes for a file that cannot be opened, so a missing copy shows up as a failed
// comparison with the expected bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A zip of one folder "Photos" holding two files.
QByteArray photosZip(const QString &scratch)
{
    const QString path = scratch + u"/photos.zip"_s;
    int err = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the scratch folder already holds a
    // photos.zip.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // libzip does not copy a source buffer and reads it only in zip_close, so the bytes must live
    // until then. The length 3 passed below leaves out the terminating zero, and the last argument
    // 0 keeps libzip from freeing static memory.
    static const char a[] = "one";
    static const char b[] = "two";
    zip_add(z, "Photos/a.txt", zip_source_buffer(z, a, 3, 0));
    zip_add(z, "Photos/b.txt", zip_source_buffer(z, b, 3, 0));
    // The archive reaches the disk here, so the file can be read back only after this call.
    zip_close(z);
    return readFile(path);
}

// Takes the place of the launcher that would start a program: it notes the command and reports
// success, so opening a folder in a test starts no process.
class RecordingLauncher final : public ExternalLauncher
{
public:
    QList<QStringList> calls;
    QCoro::Task<Result<void>> run(QString program, QStringList arguments) override
    {
        // The program comes first and its arguments follow, so last() on an entry is the final
        // argument, which the tests compare with the opened folder.
        calls.append(QStringList{program} + arguments);
        co_return Result<void>{};
    }
};

} // namespace

// Cards are built without being handed any service: they reach them through the process-wide
// fileCardServices() and external launcher. init() points both at this object's members before
// each test and data row, and cleanup() takes them away again.
class TestFileCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here, while fileCardServices() holds only a plain pointer. cleanup() clears that
    // pointer before the next init() replaces the service, so no card can meet a destroyed one.
    std::unique_ptr<FileDownloadService> m_files;
    std::unique_ptr<FolderArchiveService> m_archives;
    RecordingLauncher m_launcher;
    QString m_downloads;

    // The attachment's bytes already in the download cache: no network is needed to save it.
    void cache(const QString &url, const QString &name, const QByteArray &bytes)
    {
        // The file is put exactly where the service would store this address and name, so the
        // address and name must be the ones the test's message leads to.
        writeFile(m_files->localPathFor(url, name), bytes);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        FileDownloadService::Options o;
        o.documentsDir = m_dir->filePath(u"docs"_s);
        o.tempDir = m_dir->filePath(u"tmp"_s);
        m_files = std::make_unique<FileDownloadService>(o);
        m_archives = std::make_unique<FolderArchiveService>(FolderArchiveService::Options{m_dir->filePath(u"tmp"_s)});
        m_downloads = m_dir->filePath(u"Downloads"_s);
        QDir().mkpath(m_downloads);
        FileCardServices &s = fileCardServices();
        // Starting from a default value drops whatever an earlier test put in, such as the
        // cancelling dialog.
        s = FileCardServices{};
        s.files = m_files.get();
        s.archives = m_archives.get();
        s.downloadsDir = m_downloads;
        // A default SaveChoice means that no dialog could be shown, and the card then saves into
        // downloadsDir by itself. That differs from the Cancelled outcome, after which nothing is
        // saved.
        s.saveDialog = [](QString, QString) -> QCoro::Task<SaveChoice> { co_return SaveChoice{}; }; // no portal
        // The launcher outlives the single test, and the tests expect exactly one call, so calls
        // from an earlier test must go.
        m_launcher.calls.clear();
        setExternalLauncher(&m_launcher);
    }

    // Runs after failed tests too, so the process-wide pointers never outlast the members they
    // point to.
    void cleanup()
    {
        setExternalLauncher(nullptr);
        fileCardServices() = FileCardServices{};
    }

    // Downloads is empty for each row, so uniqueDest adds no number and must give the folder plus
    // the plain name. Only the last part of a name counts: "a/../../x" gives "x", while "a/b/"
    // ends in an empty part and falls back to "file", as ".." does.
    void namesStayInsideTheirFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("plain");
        QTest::newRow("path in the name") << u"docs/2024/report.pdf"_s << u"report.pdf"_s;
        // A backslash separates folders here on every platform, also where the file system would
        // allow it inside a name.
        QTest::newRow("backslashes") << u"C:\\tmp\\report.pdf"_s << u"report.pdf"_s;
        QTest::newRow("dot dot") << u".."_s << u"file"_s;
        QTest::newRow("empty") << u""_s << u"file"_s;
        QTest::newRow("climbing") << u"a/../../x"_s << u"x"_s;
        QTest::newRow("trailing slash") << u"a/b/"_s << u"file"_s;
    }
    void namesStayInsideTheirFolder()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, plain);
        QCOMPARE(file_cards::plainName(fileName), plain);
        const QString dest = file_cards::uniqueDest(m_downloads, fileName);
        QCOMPARE(dest, m_downloads + u'/' + plain);
        // Checks the result as a path too, apart from the text comparison above.
        QVERIFY(isPathInside(m_downloads, dest));
    }

    // The number goes before the extension and rises until the name is free: with report.pdf and
    // report (1).pdf taken the next is report (2).pdf. A name without an extension gets it at the
    // end.
    void uniqueDestCountsUp()
    {
        writeFile(m_downloads + u"/report.pdf"_s, "a");
        writeFile(m_downloads + u"/report (1).pdf"_s, "b");
        QCOMPARE(file_cards::uniqueDest(m_downloads, u"docs/report.pdf"_s), m_downloads + u"/report (2).pdf"_s);
        writeFile(m_downloads + u"/README"_s, "c");
        QCOMPARE(file_cards::uniqueDest(m_downloads, u"README"_s), m_downloads + u"/README (1)"_s);
        QCOMPARE(file_cards::folderName(u"docs/Photos.zip"_s), u"Photos"_s);
    }

    void detailLine_data()
    {
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<QString>("detail");
        // 3.5 × 1,048,576 is 3,670,016 bytes, shown as "3.5 MB", so the units step by 1024.
        const qint64 mib35 = qint64(3.5 * 1024 * 1024);
        QTest::newRow("folder") << QJsonObject{{u"file_name"_s, u"Photos.zip"_s}, {u"file_size"_s, mib35},
                                               {u"is_folder"_s, true}, {u"folder_files"_s, 12}}
                                << u"Thư mục · 12 tệp · 3.5 MB"_s;
        // Without folder_files the line falls back to the size alone, although is_folder is set.
        QTest::newRow("folder without count") << QJsonObject{{u"file_name"_s, u"Photos.zip"_s}, {u"file_size"_s, mib35},
                                                             {u"is_folder"_s, true}}
                                              << u"3.5 MB"_s;
        QTest::newRow("file") << QJsonObject{{u"file_name"_s, u"a.pdf"_s}, {u"file_size"_s, 2048}} << u"2.0 KB"_s;
    }
    void detailLine()
    {
        QFETCH(QJsonObject, metadata);
        QFETCH(QString, detail);
        QCOMPARE(file_cards::detailText(FileMetadata::fromJson(metadata)), detail);
    }

    void aDownloadedCopyCountsOnlyAtItsSize()
    {
        writeFile(m_downloads + u"/report.pdf"_s, "12345");
        // The file on disk has 5 bytes but the message says 9, so the equal name is not enough.
        // The folder part of file_name plays no role in the lookup, as the match below with size 5
        // shows.
        QJsonObject other{{u"file_name"_s, u"docs/2024/report.pdf"_s}, {u"url"_s, kUrl}, {u"file_size"_s, 9}};
        QCOMPARE(file_cards::findSavedCopy(*m_files, FileMetadata::fromJson(other), m_downloads), std::nullopt);
        QJsonObject same = other;
        same.insert(u"file_size"_s, 5);
        QCOMPARE(file_cards::findSavedCopy(*m_files, FileMetadata::fromJson(same), m_downloads),
                 std::optional<QString>(m_downloads + u"/report.pdf"_s));

        FileCardController card;
        // Setting the message already looks for a saved copy, so the card is done without a press.
        card.setMessage(fileMessage(same));
        QVERIFY(card.done());
        QCOMPARE(card.doneText(), u"Đã tải về"_s);
        other.insert(u"url"_s, u"https://files.example.com/other.pdf"_s);
        card.setMessage(fileMessage(other));
        QVERIFY(!card.done()); // another address starts over, and this size differs
    }

    void cancellingTheDialogChangesNothing()
    {
        fileCardServices().saveDialog = [](QString, QString) -> QCoro::Task<SaveChoice> {
            co_return SaveChoice{SaveChoice::Outcome::Cancelled, {}};
        };
        cache(kUrl, u"report.pdf"_s, "pdf bytes");
        FileCardController card;
        // The size 9 is the length of "pdf bytes"; with another number the cached file would not
        // count as a copy.
        card.setMessage(fileMessage({{u"file_name"_s, u"report.pdf"_s}, {u"file_size"_s, 9}, {u"url"_s, kUrl}}));
        QVERIFY(card.done()); // the cached copy counts as saved…
        // …so use a card whose copy is not known yet.
        FileCardController fresh;
        fresh.setMessage(fileMessage({{u"file_name"_s, u"new.pdf"_s}, {u"file_size"_s, 9},
                                      {u"url"_s, u"https://files.example.com/new.pdf"_s}}));
        QSignalSpy toasts(&fresh, &FileCardController::toast);
        fresh.press();
        // Nothing is expected to happen, so there is no signal to wait for: the event loop gets a
        // fixed time in which a wrong save or toast could show up.
        QTest::qWait(50);
        QVERIFY(toasts.isEmpty());
        QVERIFY(!fresh.done());
        QVERIFY(!fresh.busy());
        QVERIFY(QDir(m_downloads).isEmpty());
    }

    void withoutADialogTheCopyGoesToDownloads()
    {
        const QString url = u"https://files.example.com/chat/g1/x/report.pdf"_s;
        cache(url, u"report.pdf"_s, "pdf bytes");
        // Both files hold one byte where the message says 9, so neither passes for a saved copy.
        // They only take the names, which pushes the save to "report (2).pdf".
        writeFile(m_downloads + u"/report.pdf"_s, "a");
        writeFile(m_downloads + u"/report (1).pdf"_s, "b");
        // The lookup sees the cached copy; forget it so that the button saves.
        FileCardController card;
        QFile::remove(m_files->localPathFor(url, u"report.pdf"_s));
        card.setMessage(fileMessage({{u"file_name"_s, u"docs/2024/report.pdf"_s}, {u"file_size"_s, 9}, {u"url"_s, url}}));
        QVERIFY(!card.done());
        // Put back only after setMessage has looked, so the card is still not done, yet the press
        // finds the bytes without using the network.
        cache(url, u"docs/2024/report.pdf"_s, "pdf bytes");
        QSignalSpy toasts(&card, &FileCardController::toast);
        card.press();
        QTRY_COMPARE(toasts.size(), 1);
        const QString saved = m_downloads + u"/report (2).pdf"_s;
        QCOMPARE(toasts[0][0].toString(), u"Đã lưu: "_s + saved);
        QCOMPARE(readFile(saved), QByteArray("pdf bytes"));
        QVERIFY(card.done());
        QCOMPARE(card.doneText(), u"Đã tải về"_s);
        QCOMPARE(card.buttonTip(), u"Mở thư mục chứa tệp\n"_s + m_downloads);
        // After the save the service answers with the copy in Downloads for this address.
        QCOMPARE(m_files->resolveLocalPath(url, u"report.pdf"_s), std::optional<QString>(saved));

        card.press(); // now the button shows the folder that holds the copy
        QTRY_COMPARE(m_launcher.calls.size(), 1);
        QCOMPARE(m_launcher.calls[0].last(), m_downloads);
    }

    void aFailedFetchSavesNothing()
    {
        FileCardController card;
        // Nothing is cached for this ftp address, so the press has to fetch and the fetch fails.
        // The card must then leave its busy state and leave no partial file in Downloads.
        card.setMessage(fileMessage({{u"file_name"_s, u"report.pdf"_s}, {u"file_size"_s, 9},
                                     {u"url"_s, u"ftp://files.example.com/report.pdf"_s}}));
        QSignalSpy toasts(&card, &FileCardController::toast);
        card.press();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), u"Tải xuống thất bại"_s);
        QVERIFY(!card.done());
        QVERIFY(!card.busy());
        QVERIFY(QDir(m_downloads).isEmpty());
    }

    void aZippedFolderIsExtractedBesideATakenName()
    {
        const QString url = u"https://files.example.com/chat/g1/Photos.zip"_s;
        cache(url, u"docs/Photos.zip"_s, photosZip(m_dir->path()));
        const QString parent = m_dir->filePath(u"parent"_s);
        // Even an empty folder takes the name, so the extraction must go to "Photos (1)" and leave
        // this one alone.
        QDir().mkpath(parent + u"/Photos"_s);
        FileCardController card;
        card.setMessage(fileMessage({{u"file_name"_s, u"docs/Photos.zip"_s}, {u"file_size"_s, 300}, {u"url"_s, url},
                                     {u"is_folder"_s, true}, {u"folder_files"_s, 2}}));
        QCOMPARE(card.buttonTip(), u"Tải về & giải nén thành thư mục"_s);
        QSignalSpy pick(&card, &FileCardController::folderPickRequested);
        card.press();
        // Compared without waiting: press() asks for a folder before it returns and extracts
        // nothing until extractInto() brings the answer.
        QCOMPARE(pick.size(), 1);
        QSignalSpy toasts(&card, &FileCardController::toast);
        card.extractInto(QUrl::fromLocalFile(parent));
        QTRY_COMPARE(toasts.size(), 1);
        const QString folder = parent + u"/Photos (1)"_s;
        QCOMPARE(toasts[0][0].toString(), u"Đã giải nén: "_s + folder);
        // The archive has its own top folder "Photos"; the test accepts it kept inside the new
        // folder or stripped.
        QVERIFY(QFileInfo::exists(folder + u"/Photos/a.txt"_s) || QFileInfo::exists(folder + u"/a.txt"_s));
        QVERIFY(card.done());
        QCOMPARE(card.doneText(), u"Đã lưu"_s);
        QTRY_COMPARE(m_launcher.calls.size(), 1); // the new folder is opened
        QCOMPARE(m_launcher.calls[0].last(), folder);

        FileCardController later; // a card built later finds the folder again
        later.setMessage(card.message());
        QCOMPARE(later.extractedFolder(), folder);
    }
};

// Timers, signals and coroutines need an event loop, but no window is shown, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestFileCards)
#include "tst_file_cards.moc"
