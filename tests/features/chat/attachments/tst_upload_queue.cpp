// Attachments against the local backend over loopback: the composer's attachment send and its reply
// rule, image batches (failures, captions, albums, names and re-encoding), videos, folders, the queue's
// order across jobs and after the room closes, and voice clips recorded on a fake clock.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "recording_http_client.h"
#include "test_env.h"

#include "config/deployment.h"
#include "features/chat/attachments/attachment_rules.h"
#include "features/chat/attachments/chat_upload_queue.h"
#include "features/chat/attachments/room_attachments.h"
#include "features/chat/composer/composer_controller.h"
#include "features/chat/image_preview/image_preview.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "providers/current_user.h"
#include "services/uploads/api_service.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_upload_queue {

using namespace kv;
using kv::attachments::mimeOfName;
using namespace Qt::Literals::StringLiterals;

namespace {
// These rows come from the backend's demo data, which init() restores before each test. open()
// waits for at least one message, so a room named here must not be empty.
const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s; // normal
const QString kTopic = u"b0000000-0000-4000-8000-000000000005"_s;
const QString kBot = u"b0000000-0000-4000-8000-000000000006"_s;
const QString kHoaReply = u"c0000000-0000-4000-8000-000000000209"_s; // in kProject
const QString kTopicRoot = u"c0000000-0000-4000-8000-000000000050"_s;
const QString kBotPost = u"c0000000-0000-4000-8000-000000000061"_s;

QString withPort(const QString &url, int port)
{
    QUrl u(url);
    u.setPort(port);
    return u.toString();
}

// A white image compresses to very little, while random pixels hardly compress at all. At 2400 x
// 600 the noise holds about 4.3 MB of colour data, which makes a PNG large enough to be
// re-encoded.
QByteArray pngOf(int w, int h, bool noisy)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (noisy) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, QRandomGenerator::global()->generate());
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PastedImage pasted(const QByteArray &png)
{
    return PastedImage{png, u"png"_s, u"image/png"_s};
}

// A recorder that writes a small file at once and stops on request.
class FakeRecorder final : public AudioRecorder
{
public:
    // A test sets this to false to play a device without a usable microphone.
    bool input = true;
    // The path last handed to start(). Tests read it to check that the clip's file is there or
    // gone.
    QString path;
    bool canRecord() const override { return input; }
    QCoro::Task<std::optional<QString>> start(QString p) override
    {
        path = p;
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("fake clip bytes");
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> stop() override { co_return path; }
    // Removes the file itself, whereas stop() leaves it in place for the upload.
    QCoro::Task<> cancel() override
    {
        QFile::remove(path);
        co_return;
    }
};
} // namespace

// Runs the real room, composer and attachment controllers without any QML. Each test gets restored
// backend data, a new client, a new signed-in session and a new provider container, while the
// backend process and the temporary folder are shared by the whole class.
class TestUploadQueue : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    FakeClock m_fake{QDateTime::currentDateTimeUtc()};
    // The client holds a pointer to this store, so it is declared first and destroyed after the
    // client.
    kv::test::MemorySessionStore m_store;
    std::shared_ptr<test::RecordingHttpClient> m_http; // fails the requests a test names
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    // Holds the subscription on the current user for the length of a test. It is released before
    // the container it belongs to.
    std::vector<ProviderSubscription> m_keep;
    QTemporaryDir m_dir;

    // An open room as the page would wire it. Members are destroyed in reverse order, so
    // attachments goes before the composer and the room it points to.
    struct Room
    {
        std::unique_ptr<ChatRoomController> room;
        std::unique_ptr<ComposerController> composer;
        std::unique_ptr<RoomAttachments> attachments;
        // Not owned: the recorder belongs to attachments and is valid only as long as that is.
        FakeRecorder *recorder = nullptr;
        QSet<QString> before; // ids loaded when opened
        QStringList toasts;
    };

    // Builds the three controllers, wires them to each other and waits up to 15 s for the group
    // and its messages. Returns null if they don't load, so check the result before using it. The
    // room is attached first because the other two work through it.
    std::unique_ptr<Room> open(const QString &groupId)
    {
        auto r = std::make_unique<Room>();
        r->room = std::make_unique<ChatRoomController>();
        r->composer = std::make_unique<ComposerController>();
        auto recorder = std::make_unique<FakeRecorder>();
        r->recorder = recorder.get();
        r->attachments = std::make_unique<RoomAttachments>(std::move(recorder));
        r->room->setGroupId(groupId);
        r->room->attach(m_container.get());
        r->composer->setRoom(r->room.get());
        r->composer->attach(m_container.get());
        r->attachments->setRoom(r->room.get());
        r->attachments->setComposer(r->composer.get());
        r->attachments->attach(m_container.get());
        Room *raw = r.get();
        // The lambda keeps the plain pointer because the unique_ptr is handed to the caller, while
        // the Room itself stays at the same address. With attachments as the context object, the
        // connection ends together with it.
        connect(r->attachments.get(), &RoomAttachments::toastRequested, r->attachments.get(),
                [raw](const QString &t) { raw->toasts << t; });
        // Answers yes to the send question by default; tests that care about the question install
        // their own answer.
        r->attachments->setConfirm([](QString, qint64, QString, QString) -> QCoro::Task<bool> { co_return true; });
        const bool loaded = QTest::qWaitFor([&] {
            return r->room->messages() && !r->room->messages()->isLoading() && r->room->messages()->count() > 0
                && r->room->hasGroup();
        }, 15000);
        if (!loaded)
            return nullptr;
        // Taken once loading is done, so that arrivals() can tell new messages from the demo data.
        for (const Message &m : r->room->messages()->messages())
            r->before.insert(m.id());
        return r;
    }

    // The first `n` stored messages that arrived since the room opened, oldest first.
    static QList<Message> arrivals(const Room &r, int n, int timeoutMs = 20000)
    {
        // Here n is a minimum, not a limit: the result is whatever has arrived once n is reached
        // or time runs out, so callers check the size. Asking for one more than expected with a
        // short timeout shows that nothing else came. The room lists the newest first, and
        // prepending turns that round.
        QList<Message> found;
        [[maybe_unused]] const bool enough = QTest::qWaitFor([&] {
            // The condition is polled many times, so each pass starts from an empty list;
            // otherwise messages would be counted twice.
            found.clear();
            for (const Message &m : r.room->messages()->messages()) {
                if (!m.isPending() && !r.before.contains(m.id()))
                    found.prepend(m);
            }
            return found.size() >= n;
        }, timeoutMs);
        return found;
    }

    // A missing queue counts as not idle. The answer is about this moment only, so enqueue the
    // work before asking.
    static bool idle(const Room &r, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return r.attachments->queue() && !r.attachments->queue()->running(); }, timeoutMs);
    }

    // Creates missing parent folders and overwrites an existing file. m_dir lives as long as the
    // whole class, so a test that counts a folder's files needs a folder name no other test uses.
    QString makeFile(const QString &rel, const QByteArray &content)
    {
        const QString path = m_dir.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set up once, before any container is built, since init() waits for the signed-in user to
        // show up in currentUserIdProvider.
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
        Deployment d = builtInDeployment();
        d.backendUrl = withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = withPort(d.apiBaseUrl, m_backend.port());
        d.objectStoreEndpoint = withPort(d.objectStoreEndpoint, m_backend.port());
        d.objectStorePublicBaseUrl = withPort(d.objectStorePublicBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
    }

    void init()
    {
        // Messages sent by the previous test are dropped first, so counts and reply targets start
        // from the same state.
        QVERIFY(m_backend.resetData());
        m_http = std::make_shared<test::RecordingHttpClient>();
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, m_http, false});
        // A task that doesn't finish in time yields no value. value_or turns that into an error
        // result, so a timeout fails this check instead of reading an empty optional.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, u"kestrovane-demo"_s));
        QVERIFY(r && r->ok());
        // The client becomes the global one only after sign-in, and before the container exists
        // whose providers use it.
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        // Listening keeps the provider alive, and the wait below lets the user id arrive. Rooms
        // opened earlier would start without a user.
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
    }

    void cleanup()
    {
        // Teardown runs against the order of init(): subscriptions, container, global pointer,
        // then the client. Providers are therefore gone before the client they may still use.
        m_keep.clear();
        m_container.reset();
        setClock(nullptr);
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        // Forgets the saved session, so the next init() starts signed out.
        m_store.kept.clear();
    }

    // ---- the composer's send

    void normalGroupRepliesWithTheFirstPieceOnly()
    {
        // One send with an image, a file and text makes three messages in that order. In this kind
        // of group only the first one, the image, carries the reply.
        auto r = open(kProject);
        QVERIFY(r);
        const QString doc = makeFile(u"ke-hoach.pdf"_s, "%PDF-1.4 small");
        // The size 14 is the length of "%PDF-1.4 small" (8 + 1 + 5) and is compared with the
        // stored file_size below.
        r->composer->appendPending({pasted(pngOf(8, 8, false))}, {ChatDraftFile{doc, u"ke-hoach.pdf"_s, 14, u"application/pdf"_s}});
        QVERIFY(!m_container->read(chatDraftAttachmentsProvider)->of(kProject).isEmpty());
        r->room->setReplyTo(*r->room->messages()->messageById(kHoaReply));
        r->composer->setValue(u"xin chào"_s, 8);
        r->composer->send();
        // No event loop has run since send(), so these checks show that the composer, the draft
        // and the reply bar are cleared at once rather than after the upload.
        QCOMPARE(r->composer->pendingAttachments(), 0);
        QVERIFY(r->composer->text().isEmpty());
        QVERIFY(m_container->read(chatDraftAttachmentsProvider)->of(kProject).isEmpty());
        QVERIFY(!r->room->hasReplyTo());

        const QList<Message> got = arrivals(*r, 3);
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].contentType(), u"image"_s);
        QCOMPARE(got[0].replyToText(), kHoaReply);
        QVERIFY(got[0].content().startsWith(u"pasted_"_s));
        QCOMPARE(got[1].contentType(), u"file"_s);
        QCOMPARE(got[1].metadata().value(u"mime_type"_s).toString(), u"application/pdf"_s);
        QCOMPARE(got[1].metadata().value(u"file_size"_s).toInteger(), 14);
        QVERIFY(!got[1].replyTo());
        QCOMPARE(got[2].content(), u"xin chào"_s);
        QVERIFY(!got[2].replyTo());
        QVERIFY(r->toasts.isEmpty());
    }

    void topicGroupSends_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("two images and text: one album with the caption") << false;
        QTest::newRow("image, file and text: every piece replies, no caption") << true;
    }
    // In a topic, what goes along decides the shape. Images with text alone become one album that
    // carries the text as its caption. Once a file is added, image, file and text go out as three
    // messages, each with the reply.
    void topicGroupSends()
    {
        QFETCH(bool, withFile);
        auto r = open(kTopic);
        QVERIFY(r);
        QList<ChatDraftFile> files;
        if (withFile)
            files.append(ChatDraftFile{makeFile(u"a.txt"_s, "abc"), u"a.txt"_s, 3, u"text/plain"_s});
        QList<PastedImage> images{pasted(pngOf(6, 4, false))};
        if (!withFile)
            images.append(pasted(pngOf(4, 6, false)));
        r->composer->appendPending(images, files);
        r->room->setReplyTo(*r->room->messages()->messageById(kTopicRoot));
        r->composer->setValue(u"chú thích"_s, 9);
        r->composer->send();
        if (!withFile) {
            const QList<Message> got = arrivals(*r, 1);
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0].contentType(), u"image"_s);
            QCOMPARE(got[0].content(), u"chú thích"_s);
            QCOMPARE(got[0].metadata().value(u"caption"_s).toString(), u"chú thích"_s);
            const QJsonArray list = got[0].metadata().value(u"files"_s).toArray();
            QCOMPARE(list.size(), 2);
            QCOMPARE(list[0].toObject().value(u"caption"_s).toString(), u"chú thích"_s);
            // The images are 6 x 4 and 4 x 6, so the numbers also check their order: swapped, both
            // values would be 4.
            QCOMPARE(list[0].toObject().value(u"width"_s).toInt(), 6);
            QCOMPARE(list[1].toObject().value(u"height"_s).toInt(), 6);
            QCOMPARE(got[0].replyToText(), kTopicRoot);
            // Once the queue is idle a separate text message would have been sent, so a count of
            // one means the caption was not sent a second time.
            QVERIFY(idle(*r));
            QCOMPARE(arrivals(*r, 1).size(), 1); // no separate text
            return;
        }
        const QList<Message> got = arrivals(*r, 3);
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].contentType(), u"image"_s);
        QVERIFY(got[0].content().startsWith(u"pasted_"_s));
        QVERIFY(!got[0].metadata().contains(u"caption"_s));
        QCOMPARE(got[1].contentType(), u"file"_s);
        QCOMPARE(got[2].content(), u"chú thích"_s);
        for (const Message &m : got)
            QCOMPARE(m.replyToText(), kTopicRoot);
    }

    // ---- image batches

    void imageBatchFailures_data()
    {
        // A partial failure names the number of lost images, while a complete failure has a toast
        // of its own without a number.
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("toast");
        QTest::newRow("one of four") << 1 << u"Có 1 ảnh gửi không thành công"_s;
        QTest::newRow("all four") << 4 << u"Gửi ảnh thất bại"_s;
    }
    void imageBatchFailures()
    {
        QFETCH(int, failing);
        QFETCH(QString, toast);
        auto r = open(kProject);
        QVERIFY(r);
        ChatUploadQueue *queue = r->attachments->queue();
        QStringList uploadedNames;
        // The first uploader takes in-memory images and is the only one needed here. It keeps
        // references to this function's locals, so the idle() check below must come before they go
        // out of scope.
        queue->setUploaders(
            [&, failing](QByteArray bytes, QString name, QString group, QString mime, S3Service::Progress p) -> QCoro::Task<Result<FileMetadata>> {
                // Reads the image's position from its name: "pasted_123_2.png" gives "2.png" and
                // then 2. With failing = 1 only image 0 is lost, whatever order the uploads run
                // in.
                const int index = name.section(u'_', 2, 2).section(u'.', 0, 0).toInt();
                if (index < failing)
                    co_return Result<FileMetadata>(Error::other(u"hỏng"_s));
                uploadedNames << name;
                QCoro::Task<Result<FileMetadata>> up = ApiService::instance()->uploadChatFile(bytes, name, group, mime, p);
                co_return co_await std::move(up);
            },
            {});
        r->composer->appendPending({pasted(pngOf(3, 3, false)), pasted(pngOf(4, 4, false)), pasted(pngOf(5, 5, false)),
                                    pasted(pngOf(6, 6, false))}, {});
        r->composer->send();
        QVERIFY(idle(*r));
        QCOMPARE(r->toasts, QStringList{toast});
        // With four failures n is 0, so this returns at once. That is enough, because the queue
        // has already finished.
        const QList<Message> got = arrivals(*r, 4 - failing, 3000);
        QCOMPARE(got.size(), 4 - failing);
        QCOMPARE(uploadedNames.size(), 4 - failing);
        for (int i = 0; i < got.size(); ++i) // in the images' order, whichever upload ended first
            QVERIFY2(got[i].content().endsWith(u"_%1.png"_s.arg(failing + i)), qPrintable(got[i].content()));
    }

    void captionCarriesTheReply_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("threaded");
        QTest::newRow("normal group: the caption only") << kProject << kHoaReply << false;
        QTest::newRow("notification channel: all four") << kBot << kBotPost << true;
    }
    void captionCarriesTheReply()
    {
        QFETCH(QString, group);
        QFETCH(QString, target);
        QFETCH(bool, threaded);
        auto r = open(group);
        QVERIFY(r);
        // The batch goes straight to the queue, without the composer, so the caption, the reply
        // and the threaded flag can be set freely.
        ChatUploadQueue::ImageBatch batch;
        for (int i = 0; i < 3; ++i)
            batch.images.append({pngOf(5 + i, 5, false), u"anh%1.png"_s.arg(i), u"image/png"_s});
        batch.caption = u"ba ảnh"_s;
        batch.replyId = target;
        batch.threaded = threaded;
        r->attachments->queue()->enqueue(batch);
        // One caption plus three images makes four messages, caption first. Image i - 1 is
        // therefore found at position i.
        const QList<Message> got = arrivals(*r, 4);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[0].content(), u"ba ảnh"_s);
        QCOMPARE(got[0].replyToText(), target);
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(got[i].content(), u"anh%1.png"_s.arg(i - 1));
            QCOMPARE(got[i].replyToText(), threaded ? target : QString());
        }
    }

    // A caption sent as its own message and lost: the images went out, and the toast says what did not.
    void aLostCaptionIsNamedApart()
    {
        auto r = open(kProject);
        QVERIFY(r);
        // Fails only the request that stores the caption. In this group the caption is a message
        // of its own, so the image's request doesn't contain the text and passes. The rule ends
        // with the test, as init() makes a new HTTP client.
        m_http->failIf = [](const supabase::HttpRequest &q) {
            return q.url.path() == u"/rest/v1/messages" && q.body.contains("chú thích mất");
        };
        ChatUploadQueue::ImageBatch batch;
        batch.images.append({pngOf(5, 5, false), u"anh.png"_s, u"image/png"_s});
        batch.caption = u"chú thích mất"_s;
        r->attachments->queue()->enqueue(batch);
        QVERIFY(idle(*r));
        QCOMPARE(r->toasts, QStringList{u"Đã gửi ảnh nhưng không gửi được chú thích"_s});
        const QList<Message> got = arrivals(*r, 1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].content(), u"anh.png"_s);
    }

    void namesAndReencoding()
    {
        auto r = open(kTopic);
        QVERIFY(r);
        // A plain screenshot keeps its PNG; a large noisy photo becomes a JPEG of at most 1920 px.
        r->composer->appendPending({pasted(pngOf(40, 30, false)), pasted(pngOf(2400, 600, true)), pasted(pngOf(2, 2, false))}, {});
        // Without text the album is named by its image count, here "3 ảnh".
        r->composer->send();
        const QList<Message> got = arrivals(*r, 1, 60000);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].content(), u"3 ảnh"_s);
        const QJsonArray list = got[0].metadata().value(u"files"_s).toArray();
        QCOMPARE(list.size(), 3);
        const QJsonObject plain = list[0].toObject();
        // The number in the name is the image's position in the batch, and the ending follows the
        // format actually sent: image 0 stays .png and image 1 becomes .jpg.
        QVERIFY(QRegularExpression(u"^pasted_\\d+_0\\.png$"_s).match(plain.value(u"file_name"_s).toString()).hasMatch());
        QCOMPARE(plain.value(u"mime_type"_s).toString(), u"image/png"_s);
        const QJsonObject photo = list[1].toObject();
        QVERIFY(QRegularExpression(u"^pasted_\\d+_1\\.jpg$"_s).match(photo.value(u"file_name"_s).toString()).hasMatch());
        QCOMPARE(photo.value(u"mime_type"_s).toString(), u"image/jpeg"_s);
        // The scale is 1920 / 2400 = 0.8, so the height goes from 600 to 480 and the proportions
        // are kept.
        QCOMPARE(photo.value(u"width"_s).toInt(), 1920);
        QCOMPARE(photo.value(u"height"_s).toInt(), 480);
    }

    // ---- picked images go through the send preview

    void pickedImagesSendWhatThePreviewAnswers()
    {
        auto r = open(kProject);
        QVERIFY(r);
        // The spaces around the text are there on purpose: the preview must be offered the trimmed
        // "ảnh họp".
        r->composer->setValue(u"  ảnh họp "_s, 0);
        QStringList shown;
        QString proposal;
        // The opener is global and here holds references to this test's locals. It is reset below,
        // once the messages have arrived, so that it can't be called after those are gone.
        setImagePreviewOpener([&](ProviderContainer &, QList<PickedImage> images,
                                  QString caption) -> QCoro::Task<std::optional<ImagePreviewResult>> {
            for (const PickedImage &i : images)
                shown << i.name;
            proposal = caption;
            // The user drops the first picture, edits the second and writes another caption.
            ImagePreviewResult result{images.mid(1), u"chú thích mới"_s};
            // An edited picture has bytes but no path. It measures 5 x 3 while the picked files
            // are 4 x 4, so a stored width of 5 shows that the edited bytes were sent.
            result.images[0] = PickedImage{QString(), pngOf(5, 3, false), u"edited_1.png"_s, u"image/png"_s};
            co_return result;
        });
        r->attachments->pickedMedia({QUrl::fromLocalFile(makeFile(u"a.png"_s, pngOf(4, 4, false))),
                                     QUrl::fromLocalFile(makeFile(u"b.png"_s, pngOf(4, 4, false)))});
        // In an ordinary group the caption goes first, then the picture.
        const QList<Message> got = arrivals(*r, 2);
        setImagePreviewOpener({});
        QCOMPARE(shown, (QStringList{u"a.png"_s, u"b.png"_s}));
        QCOMPARE(proposal, u"ảnh họp"_s);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].content(), u"chú thích mới"_s);
        QCOMPARE(got[1].contentType(), u"image"_s);
        QCOMPARE(got[1].content(), u"edited_1.png"_s);
        QCOMPARE(got[1].metadata().value(u"width"_s).toInt(), 5);
        QVERIFY(idle(*r));
        // Asks for a third message and waits a full second for it; getting two means the removed
        // picture was not sent.
        QCOMPARE(arrivals(*r, 3, 1000).size(), 2); // the dropped picture never went
        // The proposal went with the images, so the composer is cleared.
        QCOMPARE(r->composer->text(), QString());
    }

    // An empty answer from the preview means the user backed out. Nothing may be queued, and the
    // text typed earlier has to stay in the composer.
    void aClosedPreviewSendsNothing()
    {
        auto r = open(kProject);
        QVERIFY(r);
        r->composer->setValue(u"giữ lại"_s, 0);
        bool asked = false;
        setImagePreviewOpener([&](ProviderContainer &, QList<PickedImage>, QString) -> QCoro::Task<std::optional<ImagePreviewResult>> {
            asked = true;
            co_return std::nullopt;
        });
        r->attachments->pickedMedia({QUrl::fromLocalFile(makeFile(u"c.png"_s, pngOf(4, 4, false)))});
        // The preview opens asynchronously. Without this wait the checks below could pass simply
        // because nothing had happened yet.
        QTRY_VERIFY(asked);
        setImagePreviewOpener({});
        QVERIFY(idle(*r));
        QVERIFY(arrivals(*r, 1, 1500).isEmpty());
        QCOMPARE(r->composer->text(), u"giữ lại"_s);
    }

    // ---- videos and folders

    void pickedMovIsAVideo()
    {
        auto r = open(kProject);
        QVERIFY(r);
        // The content is only four bytes, so the send can't depend on decoding the clip.
        r->attachments->pickedMedia({QUrl::fromLocalFile(makeFile(u"clip.mov"_s, "moov"))});
        const QList<Message> got = arrivals(*r, 1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].contentType(), u"video"_s);
        QCOMPARE(got[0].content(), u"clip.mov"_s);
        QCOMPARE(got[0].metadata().value(u"mime_type"_s).toString(), u"video/quicktime"_s);
    }

    void folderIsZippedAndSent()
    {
        auto r = open(kProject);
        QVERIFY(r);
        QTemporaryDir zips;
        // Gives the zips a folder of their own, so the check at the end sees only what this test
        // left behind.
        r->attachments->queue()->setZipRoot(zips.path());
        makeFile(u"bao-cao/a.txt"_s, "aaaa");
        makeFile(u"bao-cao/b.txt"_s, "bbbb");
        makeFile(u"bao-cao/con/c.txt"_s, "cccc");
        QStringList asked;
        // The subtitle is made before zipping: three files of 4 bytes each, including the one in
        // the sub-folder, give "3 tệp · 12 B".
        r->attachments->setConfirm([&](QString title, qint64, QString mime, QString subtitle) -> QCoro::Task<bool> {
            asked << title << mime << subtitle;
            co_return true;
        });
        r->attachments->pickedFolder(QUrl::fromLocalFile(m_dir.filePath(u"bao-cao"_s)));
        const QList<Message> got = arrivals(*r, 1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(asked, (QStringList{u"bao-cao.zip"_s, u"application/zip"_s, u"3 tệp · 12 B — nén thành .zip rồi gửi"_s}));
        QCOMPARE(got[0].contentType(), u"file"_s);
        QCOMPARE(got[0].content(), u"bao-cao.zip"_s);
        QCOMPARE(got[0].metadata().value(u"is_folder"_s).toBool(), true);
        QCOMPARE(got[0].metadata().value(u"folder_files"_s).toInt(), 3);
        // The message can arrive before the queue has tidied up, so wait until it is idle before
        // looking for left-over zips.
        QVERIFY(idle(*r));
        QVERIFY(QDir(zips.path() + u"/folder_zip"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void folderRefusals_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("asked");
        // Two of these are exactly the limit, 2147483648 bytes, and are still accepted. One byte
        // more is refused, although the toast rounds that size to 2.0 GB.
        const qint64 gib = qint64(1) << 30;
        QTest::newRow("empty") << QList<qint64>{} << u"Thư mục \"X\" không có tệp nào để gửi"_s << false;
        QTest::newRow("exactly 2 GiB") << QList<qint64>{gib, gib} << QString() << true;
        QTest::newRow("over 2 GiB") << QList<qint64>{gib, gib + 1} << u"Thư mục quá lớn (2.0 GB) — tối đa 2 GB trước khi nén"_s << false;
    }
    // Refused folders show a toast and never reach the question. An accepted one gets the question
    // and no toast.
    void folderRefusals()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QString, toast);
        QFETCH(bool, asked);
        auto r = open(kProject);
        QVERIFY(r);
        QTemporaryDir root;
        const QString folder = root.filePath(u"X"_s);
        QDir().mkpath(folder + u"/sub"_s); // sub-folders alone hold no files
        for (int i = 0; i < sizes.size(); ++i) {
            QFile f(folder + u"/f%1.bin"_s.arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(sizes[i])); // sparse
        }
        bool wasAsked = false;
        // Declines, so the 2 GiB folder is measured but never zipped or sent.
        r->attachments->setConfirm([&](QString, qint64, QString, QString) -> QCoro::Task<bool> {
            wasAsked = true;
            co_return false;
        });
        // Runs the send to its end, so both wasAsked and the toasts are final when they are
        // compared.
        QCoro::waitFor(r->attachments->sendFolder(folder, std::nullopt));
        QCOMPARE(wasAsked, asked);
        QCOMPARE(r->toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(!r->attachments->queue()->running());
    }

    // A mixed drop is split: documents wait in the composer for the user to send, while folders
    // are zipped and sent by themselves in the order they were dropped.
    void dropAddsChipsThenSendsTheFolder()
    {
        auto r = open(kProject);
        QVERIFY(r);
        makeFile(u"drop/thu-muc/x.txt"_s, "x");
        makeFile(u"drop/khac/y.txt"_s, "y");
        const QString a = makeFile(u"drop/a.docx"_s, "a");
        const QString b = makeFile(u"drop/b.pdf"_s, "b");
        r->attachments->dropUrls({QUrl::fromLocalFile(m_dir.filePath(u"drop/thu-muc"_s)), QUrl::fromLocalFile(a),
                                  QUrl::fromLocalFile(b), QUrl::fromLocalFile(m_dir.filePath(u"drop/khac"_s))});
        QCOMPARE(r->composer->pendingFiles().size(), 2); // at once, before the folders' zips
        QCOMPARE(r->attachments->pendingFiles().at(0).toMap().value(u"name"_s).toString(), u"a.docx"_s);
        const QList<Message> got = arrivals(*r, 2);
        QCOMPARE(got.size(), 2); // both folders, the second queued behind the first
        QCOMPARE(got[0].content(), u"thu-muc.zip"_s);
        QCOMPARE(got[1].content(), u"khac.zip"_s);
        QCOMPARE(r->composer->pendingFiles().size(), 2); // the documents wait for the send

        // While an upload runs, a drop takes nothing.
        r->attachments->queue()->enqueue(ChatUploadQueue::FileBatch{{ChatDraftFile{a, u"a.docx"_s, 1, mimeOfName(a)}}, std::nullopt, false});
        // The queue counts as busy as soon as enqueue() returns. The next drop comes before any
        // event loop runs, so it surely falls within the upload.
        QVERIFY(r->attachments->queue()->busy());
        r->attachments->dropUrls({QUrl::fromLocalFile(b)});
        QCOMPARE(r->composer->pendingFiles().size(), 2);
    }

    // ---- the queue

    void queueKeepsTheOrderHandedOver()
    {
        auto r = open(kProject);
        QVERIFY(r);
        makeFile(u"zipme/a.txt"_s, "a");
        // Pasting only adds the image to the composer; it joins the queue when send() is called.
        r->attachments->pasteImages({pasted(pngOf(7, 7, false))});
        QCOMPARE(r->composer->pendingAttachments(), 1);
        r->attachments->pickedFolder(QUrl::fromLocalFile(m_dir.filePath(u"zipme"_s)));
        // The folder is asked about and queued asynchronously. Sending before the queue runs could
        // put the image first and make the order below meaningless.
        QVERIFY(QTest::qWaitFor([&] { return r->attachments->queue()->running(); }, 5000));
        r->composer->send(); // waits behind the folder
        const QList<Message> got = arrivals(*r, 2);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].content(), u"zipme.zip"_s);
        QCOMPARE(got[1].contentType(), u"image"_s);
    }

    void closingTheRoomFinishesTheBatch()
    {
        auto r = open(kProject);
        QVERIFY(r);
        QList<ChatDraftFile> files;
        for (int i = 0; i < 3; ++i)
            files.append(ChatDraftFile{makeFile(u"f%1.txt"_s.arg(i), "x"), u"f%1.txt"_s.arg(i), 1, u"text/plain"_s});
        // This shared pointer gives the test a hold on the queue that doesn't depend on the room.
        // The spy is attached before enqueue(), so the idle signal can't be missed.
        std::shared_ptr<ChatUploadQueue> queue = m_container->read(chatUploadQueueProvider(kProject));
        QSignalSpy done(queue.get(), &ChatUploadQueue::idle);
        queue->enqueue(ChatUploadQueue::FileBatch{files, std::nullopt, false});
        r.reset(); // the room closes at once
        QVERIFY(done.wait(20000));
        // Opening the room again loads its messages anew, so the three names have to come from
        // what was stored, not from the old room's state. Their order is not checked here.
        auto again = open(kProject);
        QVERIFY(again);
        QStringList names;
        for (const Message &m : again->room->messages()->messages()) {
            if (m.contentType() == u"file"_s)
                names << m.content();
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY2(names.contains(u"f%1.txt"_s.arg(i)), qPrintable(names.join(u", "_s)));
    }

    // ---- voice clips

    void voiceClips_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<QString>("toast");
        // Lengths are cut down to whole seconds: 900 ms gives 0 and is refused, and 1900 ms gives
        // 1000 ms.
        QTest::newRow("0.9 s is too short") << 900 << qint64(0) << u"Ghi âm quá ngắn"_s;
        QTest::newRow("1.9 s counts one second") << 1900 << qint64(1000) << QString();
        QTest::newRow("300 s stops by itself") << 300'000 << qint64(300'000) << QString();
    }
    void voiceClips()
    {
        QFETCH(int, ms);
        QFETCH(qint64, durationMs);
        QFETCH(QString, toast);
        auto r = open(kProject);
        QVERIFY(r);
        m_fake.setNow(QDateTime::currentDateTimeUtc());
        setClock(&m_fake);
        // The reply shows both outcomes: it goes out with a sent clip, and it stays in place when
        // the clip is too short.
        r->room->setReplyTo(*r->room->messages()->messageById(kHoaReply));
        VoiceRecording *voice = r->attachments->voice();
        voice->start();
        QVERIFY(QTest::qWaitFor([&] { return voice->recording(); }, 2000));
        const QString file = r->recorder->path;
        QVERIFY(QFileInfo(file).fileName().startsWith(u"voice_"_s));
        // The folder that holds the clip must not be readable by the group or by others.
        QCOMPARE(QFileInfo(QFileInfo(file).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        m_fake.advance(ms);
        if (ms == 65'000)
            QCOMPARE(voice->timeText(), u"01:05"_s);
        // At 300 s nobody presses stop: moving the clock alone has to end the recording and send
        // the clip.
        if (ms < 300'000)
            voice->stopAndSend();
        QVERIFY(QTest::qWaitFor([&] { return !voice->recording(); }, 2000));
        if (!toast.isEmpty()) {
            QCOMPARE(r->toasts, QStringList{toast});
            // A refused clip leaves no file behind, and the user can record again with the same
            // reply.
            QVERIFY(!QFile::exists(file));
            QVERIFY(r->room->hasReplyTo());
            return;
        }
        QVERIFY(!r->room->hasReplyTo()); // the reply bar closes as the upload starts
        const QList<Message> got = arrivals(*r, 1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].contentType(), u"audio"_s);
        QCOMPARE(got[0].metadata().value(u"duration_ms"_s).toInteger(), durationMs);
        QCOMPARE(got[0].metadata().value(u"mime_type"_s).toString(), u"audio/m4a"_s);
        QCOMPARE(got[0].replyToText(), kHoaReply);
        QVERIFY(got[0].content().startsWith(u"voice_"_s));
        QVERIFY(idle(*r));
        QVERIFY(!QFile::exists(file)); // deleted after its upload
    }

    // 65 000 ms is one minute and five seconds, hence 01:05. Cancelling deletes the file and
    // neither shows a toast nor queues anything. The same recording object is then started again
    // with no input.
    void recordingTimeCancelAndNoMicrophone()
    {
        auto r = open(kProject);
        QVERIFY(r);
        m_fake.setNow(QDateTime::currentDateTimeUtc());
        setClock(&m_fake);
        VoiceRecording *voice = r->attachments->voice();
        voice->start();
        QVERIFY(QTest::qWaitFor([&] { return voice->recording(); }, 2000));
        m_fake.advance(65'000);
        QCOMPARE(voice->timeText(), u"01:05"_s);
        const QString file = r->recorder->path;
        voice->cancel();
        QVERIFY(QTest::qWaitFor([&] { return !voice->recording(); }, 2000));
        QVERIFY(!QFile::exists(file));
        QVERIFY(r->toasts.isEmpty());
        QVERIFY(!r->attachments->queue()->running());

        // Changed through the plain pointer, as attachments owns the recorder. The next start()
        // must end in a toast, without entering the recording state.
        r->recorder->input = false;
        voice->start();
        QVERIFY(QTest::qWaitFor([&] { return !r->toasts.isEmpty(); }, 2000));
        QCOMPARE(r->toasts, QStringList{u"Không ghi âm được — hãy cấp quyền micro cho ứng dụng"_s});
        QVERIFY(!voice->recording());
    }

    void clipFollowsTheRunningUpload()
    {
        auto r = open(kProject);
        QVERIFY(r);
        ChatUploadQueue *queue = r->attachments->queue();
        queue->enqueue(ChatUploadQueue::FileBatch{{ChatDraftFile{makeFile(u"first.txt"_s, "1"), u"first.txt"_s, 1, u"text/plain"_s}},
                                                  std::nullopt, false});
        // The upload counts as running right after enqueue(), so the start() below is refused
        // without any waiting.
        QVERIFY(queue->uploading());
        VoiceRecording *voice = r->attachments->voice();
        voice->start(); // refused while the upload runs
        QVERIFY(!voice->recording());
        // A clip finished during an upload waits behind it.
        queue->enqueue(ChatUploadQueue::VoiceClip{makeFile(u"voice_1.m4a"_s, "clip"), 2000, std::nullopt});
        // The clip was queued directly because recording is refused at this point. It must arrive
        // after the file that was already being sent.
        const QList<Message> got = arrivals(*r, 2);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].content(), u"first.txt"_s);
        QCOMPARE(got[1].contentType(), u"audio"_s);
    }
};

} // namespace tst_upload_queue

// Only a core application is created, so nothing in these tests may need a window or the
// clipboard. QImage works without a GUI application.
QTEST_GUILESS_MAIN(tst_upload_queue::TestUploadQueue)
#include "tst_upload_queue.moc"
