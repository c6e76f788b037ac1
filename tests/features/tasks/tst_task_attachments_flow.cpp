// Task attachments end to end against the local backend: links, menu uploads and dropped batches with
// their toasts and busy flags, the remove button of the uploader only; the download button's states
// against a loopback file server; and the in-app HTML viewer's fetch with its scheme rule, size cap and
// time-out.
#include "local_deployment.h"
#include "loopback_file_server.h"
#include "task_actions_fixture.h"
#include "test_env.h"

#include "features/tasks/attachments/attachment_download.h"
#include "features/tasks/attachments/attachment_services.h"
#include "features/tasks/attachments/html_view_text.h"
#include "features/tasks/attachments/html_viewer_state.h"
#include "features/tasks/attachments/task_attachments_state.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "services/files/external_launcher.h"
#include "services/files/file_download_service.h"
#include "widgets/toast_controller.h"

#include <QCoro/QCoroTimer>
#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace kv::tasks;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the attachment state objects directly, without QML, and compares their flags, card roles
// and toasts with the rows the backend really stored. Uploads, address opening and program starts
// are replaced by recorders that init() installs in the process-wide services, while downloads and
// page fetches run against a loopback server. A test usually opens a session, gives the state its
// task id, attaches it to the container and waits for the list before acting. The flags are read
// straight after a call, results only after waiting for the flag to clear. cleanup() removes the
// recorders before releasing what they refer to.
class RecordingLauncher final : public ExternalLauncher
{
public:
    // One entry for each start: the program first, then its arguments, so last() of an entry is
    // the last argument.
    QList<QStringList> calls;
    // Finishes successfully without suspending and starts no program.
    QCoro::Task<Result<void>> run(QString program, QStringList arguments) override
    {
        calls.append(QStringList{program} + arguments);
        co_return Result<void>{};
    }
};

// An upload that takes a moment and fails for the names it is told to.
struct FakeUploads
{
    // Filled before the outcome is decided, so uploads that fail are listed too, in the order they
    // were started.
    QStringList names;
    QStringList mimes;
    // Matched by file name, and read only after the wait, at the moment the upload ends.
    QStringList failFor;

    // The callable keeps a pointer to this object, and its coroutine reaches that pointer through
    // the callable. Both must therefore stay in place until a running upload has ended. The
    // parameters are taken by value, so they survive the suspension.
    AttachmentServices::Upload upload()
    {
        return [this](QString path, QString name, QString folder, QString mime) -> QCoro::Task<Result<FileMetadata>> {
            names.append(name);
            mimes.append(mime);
            // The suspension gives control back to the caller, so a test can see the busy flag and
            // try a second upload while the first is still running.
            co_await QCoro::sleepFor(std::chrono::milliseconds(60));
            if (failFor.contains(name))
                co_return Error::other(u"mất kết nối"_s);
            // The size is read from the file on disk and the address is made of folder and name,
            // so the stored row can be traced back to its input.
            co_return FileMetadata(name, QFileInfo(path).size(), mime, u"https://cdn.example/"_s + folder + u'/' + name);
        };
    }
};

} // namespace

class TestTaskAttachmentsFlow : public QObject
{
    Q_OBJECT

private:
    TaskActionsFixture m;
    FakeUploads m_uploads;
    RecordingLauncher m_launcher;
    QList<QUrl> m_opened;
    // Toast texts of the current test, filled by the listener connected in initTestCase(); init()
    // empties it.
    QStringList m_toasts;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<FileDownloadService> m_files;
    std::unique_ptr<LoopbackFileServer> m_server;

    // Writes an input file into the "in" folder of the temporary directory and gives back its
    // path. The QFile is closed on return, so the bytes are on disk before the path is used.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_tmp->filePath(u"in/"_s + name);
        QDir().mkpath(m_tmp->filePath(u"in"_s));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Asks the backend itself and not the state under test, oldest first, so positions follow the
    // order of insertion.
    QJsonArray rows(const QString &task) const
    {
        return m.stored(u"/rest/v1/task_attachments?order=created_at.asc&task_id=eq."_s + task);
    }
    // True as soon as the first load has ended, whatever its result, so tests that care check the
    // list state themselves. False after 10 seconds.
    bool loaded(TaskAttachmentsState &s)
    {
        return QTest::qWaitFor([&] { return s.listState() != TaskAttachmentsState::Loading; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m.backend.start());
        ToastController::instance()->attachHost();
        // Connected once, since the controller is a single object that serves the tests one after
        // another.
        connect(ToastController::instance(), &ToastController::toastChanged, this, [this] {
            const QString text = ToastController::instance()->message();
            // The signal can come several times for one toast, and with an empty text. Empty texts
            // and direct repeats are skipped: a, a, b, a is kept as a, b, a.
            if (!text.isEmpty() && (m_toasts.isEmpty() || m_toasts.last() != text))
                m_toasts.append(text);
        });
    }
    void init()
    {
        QVERIFY(m.backend.resetData());
        m_tmp = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<FileDownloadService>(
            FileDownloadService::Options{m_tmp->filePath(u"docs"_s), m_tmp->filePath(u"tmp"_s), true});
        m_server = std::make_unique<LoopbackFileServer>();
        QVERIFY(m_server->listen());
        // Emptied in place, so the object keeps its address for the callables installed below.
        m_uploads = {};
        m_opened.clear();
        m_toasts.clear();
        m_launcher.calls.clear();
        setExternalLauncher(&m_launcher);
        attachmentServices().files = m_files.get();
        // Menu and drop uploads go to the same recorder, so a test reads their names from one
        // list.
        attachmentServices().menuUpload = m_uploads.upload();
        attachmentServices().dropUpload = m_uploads.upload();
        attachmentServices().openUrl = [this](const QUrl &u) {
            m_opened.append(u);
            return true;
        };
    }
    // The services and the launcher are cleared first, so nothing can reach the recorders or the
    // file service any more. The session follows, and the temporary folder goes last because the
    // file service works in it.
    void cleanup()
    {
        attachmentServices() = {};
        setExternalLauncher(nullptr);
        m.fx.tearDown();
        m_server.reset();
        m_files.reset();
        m_tmp.reset();
    }

    void linksAreStoredByHostAndBadOnesNotAtAll()
    {
        QVERIFY(m.open());
        TaskAttachmentsState s;
        // The task is set before attaching, so the first load already asks for the right list.
        s.setTaskId(taskId(2));
        s.attach(m.fx.container.get());
        QVERIFY(loaded(s));
        QCOMPARE(s.listState(), TaskAttachmentsState::Empty);

        s.addLink(u"example.com/a/b"_s);
        // Read before the event loop runs again: the flag is raised by the call itself, not when
        // the request leaves.
        QVERIFY(s.busy());
        QVERIFY(!s.canAdd()); // the menu does not open meanwhile
        // Waits for both the flag and the card, because the end of the insert and the reread list
        // need not come in the same step.
        QVERIFY(QTest::qWaitFor([&] { return !s.busy() && s.cardsModel().rowCount() == 1; }, 10000));
        const QJsonObject row = rows(taskId(2)).at(0).toObject();
        QCOMPARE(row.value(u"url"_s).toString(), u"https://example.com/a/b"_s);
        QCOMPARE(row.value(u"file_name"_s).toString(), u"example.com"_s);
        QCOMPARE(row.value(u"file_size"_s).toInt(), 0);
        // This type is what marks the row as a link, and no file means a size of 0. The card roles
        // below follow from it.
        QCOMPARE(row.value(u"mime_type"_s).toString(), u"text/uri-list"_s);
        const QModelIndex card = s.cardsModel().index(0);
        QCOMPARE(card.data(AttachmentCardsModel::SubtitleRole).toString(), u"Liên kết"_s);
        QCOMPARE(card.data(AttachmentCardsModel::ShowDownloadRole).toBool(), false);
        QCOMPARE(card.data(AttachmentCardsModel::AccentedRole).toBool(), true);

        // A link opens in the browser by its own address.
        s.open(card.data(AttachmentCardsModel::IdRole).toString());
        QCOMPARE(m_opened, QList<QUrl>{QUrl(u"https://example.com/a/b"_s)});

        // A scheme without a host is refused within the call: the toast is there at once, the
        // state never becomes busy and no row is added.
        s.addLink(u"https://"_s);
        QCOMPARE(m_toasts.last(), u"URL không hợp lệ"_s);
        QVERIFY(!s.busy());
        QCOMPARE(rows(taskId(2)).size(), 1);
    }

    void aFailedInsertIsReported()
    {
        QVERIFY(m.open());
        TaskAttachmentsState s;
        // The id is well formed but belongs to no task, and the address is a good one, so the
        // failure comes from the insert and not from the checks on the input.
        s.setTaskId(u"d2000000-0000-4000-8000-000000000099"_s); // no such task
        s.attach(m.fx.container.get());
        s.addLink(u"example.com"_s);
        // The flag must clear after a failure as well, or the menu would stay locked.
        QVERIFY(QTest::qWaitFor([&] { return !s.busy(); }, 10000));
        QVERIFY2(m_toasts.last().startsWith(u"Thêm link thất bại: "_s), qPrintable(m_toasts.last()));
    }

    void menuUploadsStreamTheFileAndReportFailures()
    {
        QVERIFY(m.open());
        TaskAttachmentsState s;
        s.setTaskId(taskId(2));
        s.attach(m.fx.container.get());
        QVERIFY(loaded(s));

        // The plain upload sends a general type even for an .html file, unlike uploadHtml()
        // further down, which sends text/html.
        s.uploadFile(QUrl::fromLocalFile(file(u"page.html"_s, "<p>x</p>")));
        QVERIFY(s.busy());
        s.uploadFile(QUrl::fromLocalFile(file(u"other.txt"_s, "x"))); // refused while busy
        QVERIFY(QTest::qWaitFor([&] { return !s.busy() && s.cardsModel().rowCount() == 1; }, 10000));
        // Only the first name was recorded, so the second file was dropped and not queued for
        // later.
        QCOMPARE(m_uploads.names, QStringList{u"page.html"_s});
        QCOMPARE(m_uploads.mimes, QStringList{u"application/octet-stream"_s});
        // Still an HTML page: it opens in the in-app viewer.
        QSignalSpy viewer(&s, &TaskAttachmentsState::htmlViewerRequested);
        // The stored type does not say HTML, so the viewer is chosen by the file's name. The
        // request carries the page's address percent-encoded, with :// as %3A%2F%2F, so that it
        // fits into a query.
        s.open(s.cardsModel().index(0).data(AttachmentCardsModel::IdRole).toString());
        QCOMPARE(viewer.size(), 1);
        QVERIFY(viewer.first().first().toString().startsWith(u"/tasks/"_s + taskId(2) + u"/view-html?url=https%3A%2F%2F"_s));
        QVERIFY(m_opened.isEmpty());

        s.uploadHtml(QUrl::fromLocalFile(file(u"r.htm"_s, "<p>y</p>")));
        QVERIFY(QTest::qWaitFor([&] { return !s.busy() && s.cardsModel().rowCount() == 2; }, 10000));
        QCOMPARE(m_uploads.mimes.last(), u"text/html"_s);

        // One name for each of the two upload ways, since each has its own wording in the toast.
        m_uploads.failFor = {u"bad.pdf"_s, u"bad.html"_s};
        s.uploadFile(QUrl::fromLocalFile(file(u"bad.pdf"_s, "x")));
        QVERIFY(QTest::qWaitFor([&] { return !s.busy(); }, 10000));
        QCOMPARE(m_toasts.last(), u"Tải tệp lên thất bại: mất kết nối"_s);
        s.uploadHtml(QUrl::fromLocalFile(file(u"bad.html"_s, "x")));
        QVERIFY(QTest::qWaitFor([&] { return !s.busy(); }, 10000));
        QCOMPARE(m_toasts.last(), u"Tải HTML lên thất bại: mất kết nối"_s);
        // Still the two rows from before: an upload that fails leaves no row behind.
        QCOMPARE(rows(taskId(2)).size(), 2);
    }

    // The files of a batch go up one after another in the order given, and each gets its own
    // result.
    void aDroppedBatchGoesOnPastAFailure()
    {
        QVERIFY(m.open());
        TaskAttachmentsState s;
        s.setTaskId(taskId(2));
        s.attach(m.fx.container.get());
        QVERIFY(loaded(s));
        m_uploads.failFor = {u"b.pdf"_s};
        // One plain file, one of zero bytes, one that fails and one after the failure, which shows
        // that the batch carries on.
        const QList<QUrl> batch{QUrl::fromLocalFile(file(u"a.txt"_s, "aaa")), QUrl::fromLocalFile(file(u"empty.doc"_s, "")),
                                QUrl::fromLocalFile(file(u"b.pdf"_s, "bbb")), QUrl::fromLocalFile(file(u"c.aac"_s, "ccc"))};
        s.dropFiles(batch);
        QVERIFY(s.uploading());
        // A second drop during a batch is not queued: late.png is missing from the names below.
        s.dropFiles({QUrl::fromLocalFile(file(u"late.png"_s, "l"))}); // discarded
        QVERIFY(QTest::qWaitFor([&] { return !s.uploading(); }, 15000));
        // The empty file was left out before the upload, while b.pdf was tried and failed.
        QCOMPARE(m_uploads.names, (QStringList{u"a.txt"_s, u"b.pdf"_s, u"c.aac"_s}));
        // Dropped files get their type from the extension, in contrast to the menu's plain upload.
        QCOMPARE(m_uploads.mimes, (QStringList{u"text/plain"_s, u"application/pdf"_s, u"audio/aac"_s}));
        const QJsonArray stored = rows(taskId(2));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).toObject().value(u"file_name"_s).toString(), u"a.txt"_s);
        QCOMPARE(stored.at(1).toObject().value(u"file_name"_s).toString(), u"c.aac"_s);
        const QStringList failures = m_toasts.filter(u"thất bại"_s);
        // Exactly one failure, naming its file. The skipped empty file and the discarded drop
        // bring no such toast.
        QCOMPARE(failures, QStringList{u"Tải \"b.pdf\" lên thất bại: mất kết nối"_s});
    }

    void aDroppedFileIsStreamedToTheObjectStore()
    {
        QVERIFY(m.open());
        Deployment d = builtInDeployment();
        // Only the ports change: the endpoint for writing and the public address for reading both
        // lead to the local backend.
        d.objectStoreEndpoint = withPort(d.objectStoreEndpoint, m.backend.baseUrl().port());
        d.objectStorePublicBaseUrl = withPort(d.objectStorePublicBaseUrl, m.backend.baseUrl().port());
        setDeploymentForTesting(d);
        attachmentServices().dropUpload = {}; // the real object store client
        TaskAttachmentsState s;
        s.setTaskId(taskId(2));
        s.attach(m.fx.container.get());
        QVERIFY(loaded(s));
        // A line is 17 bytes in UTF-8, so the file has 85000. The size check below counts bytes,
        // which a count of characters would miss.
        const QByteArray bytes = QByteArray("Báo cáo tuần\n").repeated(5000);
        // The space in the name has to survive in the stored file name and still give an address
        // that can be fetched.
        s.dropFiles({QUrl::fromLocalFile(file(u"bao cao.txt"_s, bytes))});
        QVERIFY(QTest::qWaitFor([&] { return !s.uploading(); }, 15000));
        // The deployment is process-wide, so it is put back as soon as the upload has ended,
        // before the remaining checks can leave the test.
        setDeploymentForTesting(builtInDeployment());
        QVERIFY2(m_toasts.filter(u"thất bại"_s).isEmpty(), qPrintable(m_toasts.join(u'\n')));
        const QJsonObject row = rows(taskId(2)).at(0).toObject();
        QCOMPARE(row.value(u"file_name"_s).toString(), u"bao cao.txt"_s);
        QCOMPARE(row.value(u"file_size"_s).toInteger(), bytes.size());
        QCOMPARE(row.value(u"mime_type"_s).toString(), u"text/plain"_s);
        // The stored object answers at its public address with its bytes and type.
        QNetworkAccessManager nam;
        // Read back over plain HTTP from the address in the row, so address, bytes and type are
        // checked together and not only the row.
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(row.value(u"url"_s).toString())));
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->readAll(), bytes);
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"text/plain"_s));
        // Deleted by hand, while its network manager still exists.
        delete reply;
    }

    void onlyTheUploaderMayRemove()
    {
        QVERIFY(m.open());
        const QString me = *m.fx.container->read(currentUserIdProvider);
        // Another member's attachment on a task the user owns, and the user's own.
        QCOMPARE(m.serviceWrite("POST", u"/rest/v1/task_attachments"_s,
                                QJsonObject{{u"task_id"_s, taskId(2)}, {u"user_id"_s, userId(2)}, {u"file_name"_s, u"cua-ban.pdf"_s},
                                            {u"url"_s, u"https://cdn.example/cua-ban.pdf"_s}}) / 100, 2);
        // Added after the other member's row, so that row is card 0 and the user's own is card 1.
        KV_VERIFY_DONE(m.actions().addAttachment(taskId(2), me, u"cua-toi.pdf"_s, 3, u"application/pdf"_s,
                                                 u"https://cdn.example/cua-toi.pdf"_s));
        TaskAttachmentsState s;
        s.setTaskId(taskId(2));
        s.attach(m.fx.container.get());
        QVERIFY(QTest::qWaitFor([&] { return s.cardsModel().rowCount() == 2; }, 10000));
        QCOMPARE(s.cardsModel().index(0).data(AttachmentCardsModel::CanRemoveRole).toBool(), false);
        QCOMPARE(s.cardsModel().index(1).data(AttachmentCardsModel::CanRemoveRole).toBool(), true);
        // Asks for the removal of both, although the first has no button. The call for another
        // member's row must do nothing, which the remaining row shows.
        s.remove(s.cardsModel().index(0).data(AttachmentCardsModel::IdRole).toString());
        s.remove(s.cardsModel().index(1).data(AttachmentCardsModel::IdRole).toString());
        QVERIFY(QTest::qWaitFor([&] { return s.cardsModel().rowCount() == 1; }, 10000));
        QCOMPARE(rows(taskId(2)).at(0).toObject().value(u"file_name"_s).toString(), u"cua-ban.pdf"_s);
    }

    void aTappedVideoOpensAtItsPlaceAmongPicturesAndVideos()
    {
        QVERIFY(m.open());
        const QString me = *m.fx.container->read(currentUserIdProvider);
        const QStringList names{u"a.png"_s, u"b.jpg"_s, u"r.pdf"_s, u"v.mp4"_s};
        for (const QString &name : names)
            KV_VERIFY_DONE(m.actions().addAttachment(taskId(2), me, name, 5, std::nullopt, u"https://cdn.example/"_s + name));
        TaskAttachmentsState s;
        s.setTaskId(taskId(2));
        s.attach(m.fx.container.get());
        QVERIFY(QTest::qWaitFor([&] { return s.cardsModel().rowCount() == 4; }, 10000));
        // The gallery is the pictures and the video; the entries carry the uploader's name.
        int index = -1;
        // The attachments are a.png, b.jpg, r.pdf and v.mp4. The PDF is left out of the gallery,
        // so the video at position 3 there becomes entry 2 of 3.
        QList<TaskMediaEntry> entries = s.mediaEntriesFor(s.attachments().at(3), &index);
        QCOMPARE(index, 2);
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries.at(2).isVideo);
        // The names come from the profiles, which load on their own, so the entries are built
        // again once these are there.
        QVERIFY(QTest::qWaitFor([&] {
            const auto all = m.fx.container->read(allProfilesProvider);
            return all && all->hasValue();
        }, 10000));
        entries = s.mediaEntriesFor(s.attachments().at(3), &index);
        const auto profile = m.fx.container->read(currentProfileProvider);
        QVERIFY(profile && *profile);
        QCOMPARE(entries.at(0).senderName, (*profile)->displayName());
    }

    void downloadButtonFollowsItsStates()
    {
        m_server->serve(u"/r.pdf"_s, {200, QByteArray(50000, 'r'), true, -1, {}});
        const QString url = m_server->url(u"/r.pdf"_s).toString();
        AttachmentDownload dl;
        dl.setUrl(url);
        dl.setFileName(u"r.pdf"_s);
        // Looks for a copy already on disk; none exists yet, so the button stays idle.
        dl.lookup();
        QCOMPARE(dl.state(), AttachmentDownload::Idle);
        QCOMPARE(dl.tip(), u"Tải về"_s);
        QSignalSpy asked(&dl, &AttachmentDownload::saveRequested);

        // In this mode a tap does not download yet: it asks for a save dialog with a proposed
        // name, and the answer comes back through saveCancelled(), saveChosen() or saveFailed().
        dl.press();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.last().first().toString(), u"r.pdf"_s);
        dl.saveCancelled();
        QCOMPARE(dl.state(), AttachmentDownload::Idle);

        // The "saved" folder is not made by this test, so the download has to create it.
        const QString chosen = m_tmp->filePath(u"saved/r.pdf"_s);
        dl.press();
        dl.saveChosen(QUrl::fromLocalFile(chosen));
        QCOMPARE(dl.state(), AttachmentDownload::Downloading);
        dl.press(); // ignored while downloading
        // One request from the cancelled try and one from the chosen one; the tap during the
        // download added none.
        QCOMPARE(asked.size(), 2);
        QVERIFY(QTest::qWaitFor([&] { return dl.state() == AttachmentDownload::Downloaded; }, 10000));
        QCOMPARE(dl.localPath(), chosen);
        // Neither the cancelled dialog nor the ignored tap reached the server.
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_toasts.last(), u"Đã tải về r.pdf"_s);
        QCOMPARE(ToastController::instance()->actionLabel(), u"Mở thư mục"_s);
        QCOMPARE(dl.tip(), u"Mở thư mục chứa tệp"_s);

        // A copy found at once by a new button; a tap shows it in its folder.
        AttachmentDownload again;
        // The new object has only the address and the name in common with the first, so it can
        // know the copy only through the file service.
        again.setUrl(url);
        again.setFileName(u"r.pdf"_s);
        again.lookup();
        QCOMPARE(again.state(), AttachmentDownload::Downloaded);
        again.press();
        QVERIFY(QTest::qWaitFor([&] { return !m_launcher.calls.isEmpty(); }, 5000));
        // The launcher is given the folder that holds the file, not the file itself.
        QCOMPARE(m_launcher.calls.last().last(), m_tmp->filePath(u"saved"_s));

        // Gone from disk: asked again; a dialog that fails downloads into the cache.
        QFile::remove(chosen);
        QSignalSpy askedAgain(&again, &AttachmentDownload::saveRequested);
        again.press();
        QCOMPARE(again.state(), AttachmentDownload::Idle);
        QCOMPARE(askedAgain.size(), 1);
        // Without a working dialog the file still arrives, in the file service's own folder
        // instead of a chosen place.
        again.saveFailed();
        QVERIFY(QTest::qWaitFor([&] { return again.state() == AttachmentDownload::Downloaded; }, 10000));
        QVERIFY(again.localPath().startsWith(m_files->attachmentsDir() + u'/'));
    }

    void aFailedDownloadOffersRetry()
    {
        AttachmentDownload dl;
        dl.setUrl(m_server->url(u"/missing.pdf"_s).toString());
        dl.setFileName(u"missing.pdf"_s);
        // In this mode a tap downloads at once, without a save dialog, and the tips differ from
        // those of the saving mode.
        dl.setMode(AttachmentDownload::Cache);
        QCOMPARE(dl.tip(), u"Tải xuống"_s);
        dl.press();
        QVERIFY(QTest::qWaitFor([&] { return dl.state() == AttachmentDownload::Error; }, 10000));
        QCOMPARE(m_toasts.last(), u"Tải tệp thất bại"_s);
        QCOMPARE(dl.tip(), u"Tải lại"_s);
        // Served only now, so the first try met a missing file and the same object succeeds on the
        // second tap.
        m_server->serve(u"/missing.pdf"_s, {200, "ok", true, -1, {}});
        dl.press();
        QVERIFY(QTest::qWaitFor([&] { return dl.state() == AttachmentDownload::Downloaded; }, 10000));
        QCOMPARE(dl.tip(), u"Mở tệp"_s);
        dl.press(); // opens the copy
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(dl.localPath())});
    }

    void commentFilesDownloadUnderSafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // An empty expected name means that only the folder of the result is checked, not the
        // final name.
        QTest::newRow("climbing name") << u"../../.config/autostart/x.desktop"_s << u"/f/a.bin"_s << u""_s;
        QTest::newRow("empty name: the URL's last segment") << u""_s << u"/f/bao-cao.pdf"_s << u"bao-cao.pdf"_s;
    }
    void commentFilesDownloadUnderSafeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        m_server->serve(path, {200, "data", true, -1, {}});
        AttachmentDownload dl;
        dl.setMode(AttachmentDownload::Cache);
        dl.setUrl(m_server->url(path).toString());
        dl.setFileName(name);
        // Whatever name came in, the proposed one is a single path segment, so it cannot point to
        // another folder.
        QVERIFY(!dl.downloadName().contains(u'/'));
        // The save dialog proposes the same one name inside the folder it opens in.
        QCOMPARE(QFileInfo(dl.suggestedSaveUrl().toLocalFile()).absolutePath(),
                 QFileInfo(dl.suggestedSaveFolder().toLocalFile()).absoluteFilePath());
        dl.press();
        QVERIFY(QTest::qWaitFor([&] { return dl.state() == AttachmentDownload::Downloaded; }, 10000));
        // The decisive check for the climbing name: the file lands below the attachments folder,
        // although the name tried to leave it twice.
        QVERIFY2(dl.localPath().startsWith(m_files->attachmentsDir() + u'/'), qPrintable(dl.localPath()));
        QFETCH(QString, expected);
        if (!expected.isEmpty())
            QCOMPARE(QFileInfo(dl.localPath()).fileName(), expected);
        // A new card for the same file starts with "Mở tệp".
        AttachmentDownload later;
        later.setMode(AttachmentDownload::Cache);
        later.setUrl(dl.url());
        later.setFileName(name);
        later.lookup();
        QCOMPARE(later.state(), AttachmentDownload::Downloaded);
    }

    // With no address a tap leaves the state untouched: no download and no error. The check needs
    // no wait, because the state would change within the call.
    void emptyUrlIgnoresTaps()
    {
        AttachmentDownload dl;
        dl.setMode(AttachmentDownload::Cache);
        dl.press();
        QCOMPARE(dl.state(), AttachmentDownload::Idle);
    }

    // A url that starts with a slash is a path on the loopback server; the others go to the viewer
    // as they are. The state is held as an int, so that it fits a plain data column.
    void htmlViewerFetch_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("state");
        QTest::newRow("empty url") << u""_s << QByteArray() << int(HtmlViewerState::Failed);
        QTest::newRow("local file") << u"file:///etc/passwd"_s << QByteArray() << int(HtmlViewerState::Failed);
        // A page without content is not an error: it is shown as empty text.
        QTest::newRow("empty body") << u"/empty.html"_s << QByteArray("") << int(HtmlViewerState::Shown);
        QTest::newRow("a page") << u"/p.html"_s << QByteArray("<p>Xin chào</p><script>alert(1)</script>")
                                << int(HtmlViewerState::Shown);
        // The limit is inclusive: exactly kMaxBytes is shown, and the next row has one byte more
        // and fails.
        QTest::newRow("at the cap") << u"/cap.html"_s << QByteArray(HtmlViewerState::kMaxBytes, 'a')
                                    << int(HtmlViewerState::Shown);
        QTest::newRow("one byte over") << u"/over.html"_s << QByteArray(HtmlViewerState::kMaxBytes + 1, 'a')
                                       << int(HtmlViewerState::Failed);
        QTest::newRow("error status") << u"/nothing.html"_s << QByteArray() << int(HtmlViewerState::Failed);
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end.
        QTest::newRow("binary file") << u"/zip.html"_s << QByteArray("PK\x03\x04\0\0\0\0", 8)
                                     << int(HtmlViewerState::Failed);
    }
    void htmlViewerFetch()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, body);
        if (url.startsWith(u'/')) {
            // This one path is left unserved, so the request for it ends in an error status.
            if (url != u"/nothing.html")
                m_server->serve(url, {200, body, true, -1, {}});
            url = m_server->url(url).toString();
        }
        HtmlViewerState v;
        v.setUrl(url);
        v.start();
        QVERIFY(QTest::qWaitFor([&] { return v.state() != HtmlViewerState::Loading; }, 15000));
        QTEST(int(v.state()), "state");
        if (v.state() == HtmlViewerState::Failed)
            QVERIFY(v.errorText().startsWith(u"Không tải được nội dung: "_s));
        // An empty body must give exactly an empty text, with no markup wrapped around it.
        if (body.isEmpty() && v.state() == HtmlViewerState::Shown)
            QCOMPARE(v.html(), u""_s);
        if (body.contains("Xin chào")) {
            QVERIFY(v.html().contains(u"Xin chào"_s));
            QVERIFY(!v.html().contains(u"alert(1)"_s));
        }
    }

    // The thirty seconds pass on the fake clock, so the test itself takes only a moment.
    void htmlViewerGivesUpAfterThirtySeconds()
    {
        FakeClock clock;
        // Installed before start(), so the time-out is measured on this clock.
        setClock(&clock);
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        HtmlViewerState v;
        v.setUrl(u"http://127.0.0.1:%1/slow.html"_s.arg(silent.serverPort()));
        v.start();
        // Real time for the request to get under way; it does not move the fake clock.
        QTest::qWait(200);
        // 29 seconds must not be enough; the further second makes exactly 30. Both states are read
        // without a wait, so the time-out has to act within advance().
        clock.advance(29'000);
        QCOMPARE(v.state(), HtmlViewerState::Loading);
        clock.advance(1'000);
        QCOMPARE(v.state(), HtmlViewerState::Failed);
        // The clock is a local object, so the global pointer to it is cleared before the test
        // returns.
        setClock(nullptr);
    }

    // A page laid out on a worker comes with no thread and no timer due: the window's thread pulls it in
    // and finds it laid out at the width asked, with nothing of the worker running on.
    void aPageLaidOutOnAWorkerMovesWhole()
    {
        QString html;
        for (int i = 0; i < 3000; ++i)
            html += u"<p>Đoạn %1 của <b>báo cáo</b></p>"_s.arg(i);
        QFont font;
        font.setPixelSize(14);
        const std::shared_ptr<QTextDocument> doc =
            QtConcurrent::run([&] { return htmlViewDocument(html, font, 300); }).result();
        QVERIFY(doc);
        // Qt lets a thread pull an object in only if the object belongs to no thread; otherwise
        // the move has to be made from the thread that owns it. The worker must therefore have let
        // go of the document.
        QCOMPARE(doc->thread(), nullptr);
        doc->moveToThread(QThread::currentThread());
        // After a move Qt starts an object's timers again through a posted call. It is delivered
        // here first, or the check for timers could pass too early.
        QCoreApplication::sendPostedEvents();
        QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(doc->documentLayout()).isEmpty());
        QCOMPARE(doc->textWidth(), 300.0);
        // 3000 paragraphs of at least one line each in a 14 pixel font are well over 10 pixels
        // apiece, so a smaller height would mean an unfinished layout.
        QVERIFY(doc->size().height() > 3000 * 10);
        QVERIFY(doc->toPlainText().startsWith(u"Đoạn 0 của báo cáo\nĐoạn 1"_s));
    }

    void htmlViewerGoesBack()
    {
        HtmlViewerState v;
        // Without a task there is no task page to return to, so the way back leads to the start.
        QCOMPARE(v.backLocation(), u"/"_s);
        QCOMPARE(v.title(), u"Tài liệu HTML"_s);
        v.setTaskId(u"t1"_s);
        QCOMPARE(v.backLocation(), u"/tasks/t1"_s);
        // Links: the web to the browser; pictures never from a local file.
        QSignalSpy images(&v, &HtmlViewerState::imageRequested);
        // Only the https link reaches openUrl; the script address is ignored without an error.
        v.activateLink(u"javascript:alert(1)"_s);
        v.activateLink(u"https://example.com/"_s);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(u"https://example.com/"_s)});
        // Neither link was taken for a picture.
        QCOMPARE(images.size(), 0);
    }
};

// As the test class is declared in this .cpp file, its generated .moc is included after it.
QTEST_MAIN(TestTaskAttachmentsFlow)
#include "tst_task_attachments_flow.moc"
