// A room's attachments as a person sees them, offscreen against the local backend: files and an image
// pasted with Ctrl+V wait as a chip and a thumbnail, rich text pastes as Markdown at the caret, the
// banner shows while the upload runs, and the recording bar counts the seconds. Grabs are kept as
// test artefacts.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "config/deployment.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/attachments/chat_upload_queue.h"
#include "features/chat/attachments/room_attachments.h"
#include "local_deployment.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "services/uploads/api_service.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "warning_log.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// These plugins are linked in statically. Without a reference from the program the linker may drop
// them, and their QML imports would then fail only at run time.
Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s;

// Searches depth first, testing an item before its children, and returns the first shown match or
// null. The root must not be null. An item without the property reads as an empty string, so an
// empty value would match nearly anything that is shown.
QQuickItem *withProperty(QQuickItem *root, const char *name, const QString &value)
{
    if (root->property(name).toString() == value && test::isShown(root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = withProperty(child, name, value))
            return found;
    }
    return nullptr;
}

// The click lands on the item's centre in scene coordinates: an unscaled 40 x 20 item at (100, 50)
// is hit at (120, 60). The item must exist, so wait for it to show before calling this.
void click(QQuickWindow *w, QQuickItem *item)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Stands in for the microphone without touching audio or disk. start() only remembers the path, so
// no clip exists there; that is enough here because the one recording in this test is cancelled.
class SilentRecorder final : public AudioRecorder
{
public:
    bool canRecord() const override { return true; }
    QCoro::Task<std::optional<QString>> start(QString path) override
    {
        m_path = path;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> stop() override { co_return m_path; }
    QCoro::Task<> cancel() override { co_return; }

private:
    QString m_path;
};

} // namespace

class TestAttachmentViews : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // setClock() is given this object's address, so it lives in the fixture and outlasts the
    // single test that installs it.
    FakeClock m_fake{QDateTime::currentDateTimeUtc()};

    // Lets the event loop run for 300 ms before the grab, so pending layout and animation steps
    // can reach the picture. QVERIFY returns from this helper alone; a null image marks the test
    // failed, yet the caller carries on.
    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

    QQuickItem *find(QQuickWindow *w, const char *name) { return test::findItem(w->contentItem(), QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        installAppFeatures();
        test::initTestEnvironment();
        test::raiseLoggedQmlErrors();
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        // The backend must be up before its port is read. The four addresses below are then moved
        // to that port, and the deployment is replaced before MainWindowApp exists.
        QVERIFY(m_backend.start());
        Deployment d = builtInDeployment();
        d.backendUrl = test::withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = test::withPort(d.apiBaseUrl, m_backend.port());
        d.objectStoreEndpoint = test::withPort(d.objectStoreEndpoint, m_backend.port());
        d.objectStorePublicBaseUrl = test::withPort(d.objectStorePublicBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
        // Clears settings and both data folders so that nothing stored by an earlier run shapes
        // this one.
        QSettings().clear();
        for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation})
            QDir(QStandardPaths::writableLocation(location)).removeRecursively();
        // Installed before a room is opened, because the page makes its own RoomAttachments and
        // the test gets no chance to pass a recorder in.
        RoomAttachments::setRecorderFactoryForTesting([] { return std::make_unique<SilentRecorder>(); });
    }

    // Runs even when a failed check leaves the test early, so the clock never stays on m_fake.
    void cleanup() { setClock(nullptr); }

    void pasteBannerAndRecording()
    {
        test::failOnQmlFaults();
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        AppRouter *router = container.read(routerProvider).get();
        w->resize(640, 900);
        w->requestActivate();
        // Key events and active focus need an active window; without this wait the Ctrl+V presses
        // below could go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(w));
        router->push(u"/chat/"_s + kProject);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QTRY_VERIFY(test::isShown(find(w, "composerField")));
        QQuickItem *field = find(w, "composerField");

        // Copied files: the PDF becomes a chip, the PNG a thumbnail.
        QTemporaryDir dir;
        QFile pdf(dir.filePath(u"ke-hoach.pdf"_s));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 tiny");
        pdf.close();
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 90));
        QVERIFY(image.save(dir.filePath(u"anh.png"_s)));
        auto *files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(pdf.fileName()), QUrl::fromLocalFile(dir.filePath(u"anh.png"_s))});
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(files);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(test::isShown(find(w, "pendingFiles")));
        QVERIFY(withProperty(find(w, "pendingFiles"), "text", u"ke-hoach.pdf"_s));
        QTRY_VERIFY(test::isShown(find(w, "removeImage")));
        // The paste must leave the caret in the composer, since the next Ctrl+V and the Return key
        // rely on that focus.
        QVERIFY(field->hasActiveFocus());
        grab(w, u"attachments_pending.png"_s);

        // "Bỏ ảnh" removes the thumbnail; the chip stays.
        click(w, find(w, "removeImage"));
        QTRY_VERIFY(!test::isShown(find(w, "removeImage")));
        QVERIFY(test::isShown(find(w, "pendingFiles")));

        // Rich text pastes as Markdown at the caret.
        auto *html = new QMimeData;
        // Both forms are offered. Taking the plain text would give "Xin chào" without the
        // asterisks, so the comparison below shows that the HTML was used.
        html->setHtml(u"<p>Xin <b>chào</b></p>"_s);
        html->setText(u"Xin chào"_s);
        QGuiApplication::clipboard()->setMimeData(html);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(field->property("text").toString(), u"Xin **chào**"_s);

        // Sending shows the banner while the file uploads.
        std::shared_ptr<ChatUploadQueue> queue = container.read(chatUploadQueueProvider(kProject));
        QVERIFY(queue);
        PendingResult<bool> release;
        // Replaces the uploader for files given by path and holds it until release is set, which
        // keeps the banner up long enough to inspect. The real upload follows. The uploader for
        // in-memory images is left empty, as the only image was removed above.
        queue->setUploaders({}, [release](QString path, QString name, QString group, QString mime,
                                          S3Service::Progress p) -> QCoro::Task<Result<FileMetadata>> {
            co_await release.wait();
            QCoro::Task<Result<FileMetadata>> up = ApiService::instance()->uploadChatFileFromPath(path, name, group, mime, p);
            co_return co_await std::move(up);
        });
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(test::isShown(find(w, "uploadBanner")));
        QCOMPARE(find(w, "uploadBannerText")->property("text").toString(), u"Đang gửi file…"_s);
        // The upload is still held at the gate, so there is no progress to show yet.
        QVERIFY(find(w, "uploadBannerBar")->property("indeterminate").toBool());
        QVERIFY(!test::isShown(find(w, "pendingFiles")));
        grab(w, u"attachments_banner.png"_s);
        release.set(true);
        QTRY_VERIFY_WITH_TIMEOUT(!test::isShown(find(w, "uploadBanner")), 15000);

        // The microphone: the red bar counts on the program's clock; cancel sends nothing.
        m_fake.setNow(QDateTime::currentDateTimeUtc());
        // The fake clock goes in before the recording starts, so start and elapsed time are read
        // from the same source. Advancing it by 7000 ms must then read 00:07 without a real wait.
        setClock(&m_fake);
        // The button is looked up by its tip, so a change to that wording has to be made here too.
        QQuickItem *mic = withProperty(find(w, "chatComposer"), "tip", u"Tin nhắn thoại"_s);
        QVERIFY(mic);
        click(w, mic);
        QTRY_VERIFY(test::isShown(find(w, "recordingBar")));
        m_fake.advance(7000);
        QTRY_COMPARE(find(w, "recordingTime")->property("text").toString(), u"00:07"_s);
        grab(w, u"attachments_recording.png"_s);
        click(w, find(w, "cancelRecording"));
        QTRY_VERIFY(!test::isShown(find(w, "recordingBar")));
        setClock(nullptr);

        // A folder asks first (the dialog is made on this first question): "Huỷ" sends nothing.
        QVERIFY(QDir(dir.path()).mkpath(u"ho-so"_s));
        // The folder needs a file in it, because an empty one is refused before the question is
        // asked.
        QFile note(dir.filePath(u"ho-so/ghi-chu.txt"_s));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("x");
        note.close();
        // The page's own object is called directly, which skips the folder picker and starts at
        // the point where a folder has been chosen.
        auto *attachments = find(w, "chatRoomPage")->findChild<RoomAttachments *>();
        QVERIFY(attachments);
        attachments->pickedFolder(QUrl::fromLocalFile(dir.filePath(u"ho-so"_s)));
        QTRY_VERIFY(test::isShown(find(w, "confirmTitle")));
        QCOMPARE(find(w, "confirmTitle")->property("text").toString(), u"ho-so.zip"_s);
        click(w, find(w, "confirmCancel"));
        QTRY_VERIFY(!test::isShown(find(w, "confirmTitle")));
        QVERIFY(!queue->busy());

        // Signing out while the window is open must lead back to the login page. The secondary
        // windows are shut down before app is destroyed at the end of the scope.
        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }
};

// This main creates a GUI application, which the windows and the clipboard need.
QTEST_MAIN(TestAttachmentViews)
#include "tst_attachment_views.moc"
