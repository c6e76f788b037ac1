/*
 * Drives the state objects behind the picture gallery, the send preview, the video player and the
 * chat media page, without any window. FakeServices fills the gallery's operations with recording
 * lambdas, FakePlayer takes the place of a real player, and a fake clock moves when a test
 * advances it. A test feeds a state its items or player, calls it as the interface would, and
 * reads its properties, its signals or what the fakes recorded. Gallery actions finish later, so
 * those tests wait for the reported signal or for busy() to end. The clock is installed before
 * each test and removed after it, so states are made inside the test.
 */
#include "features/viewers/gallery/gallery_items.h"
#include "features/viewers/gallery/gallery_motion.h"
#include "features/viewers/gallery/image_viewer_state.h"
#include "features/viewers/media_page/chat_media_page_state.h"
#include "features/viewers/media_page/chat_media_rules.h"
#include "features/viewers/preview/send_preview_state.h"
#include "features/viewers/video/video_player_state.h"
#include "test_env.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_viewers_logic {

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Size and colour can be chosen so that a test can recognise a picture later, by its dimensions or
// by its bytes.
QByteArray png(int w, int h, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// The address is built from the name, so files with different names also have different addresses.
QJsonObject fileJson(const QString &name)
{
    QJsonObject o;
    o.insert(u"file_name"_s, name);
    o.insert(u"file_size"_s, 10);
    o.insert(u"mime_type"_s, u"image/png"_s);
    o.insert(u"url"_s, QString(u"https://files.example.com/"_s + name));
    return o;
}

// The parse result is used without a check, so a row must stay complete enough for
// Message::fromJson(). All rows carry the same creation time; the order a test sees cannot come
// from the times.
Message message(const QString &id, const QString &type, const QJsonObject &metadata, bool recalled = false)
{
    QJsonObject row;
    row.insert(u"id"_s, id);
    row.insert(u"group_id"_s, u"g1"_s);
    row.insert(u"sender_id"_s, u"u1"_s);
    row.insert(u"content_type"_s, type);
    row.insert(u"metadata"_s, metadata);
    row.insert(u"recalled"_s, recalled);
    row.insert(u"created_at"_s, u"2025-03-01T08:00:00+00:00"_s);
    return *Message::fromJson(row);
}

// Ids a, b and c stand at index 0, 1 and 2; the tests below count on that order.
QList<GalleryItem> threeItems()
{
    return {{u"a"_s, FileMetadata(u"a.png"_s, 1, u"image/png"_s, u"https://x.example/a.png"_s), {}},
            {u"b"_s, FileMetadata(u"b.png"_s, 1, u"image/png"_s, u"https://x.example/b.png"_s), {}},
            {u"c"_s, FileMetadata(u"c.png"_s, 1, u"image/png"_s, u"https://x.example/c.png"_s), {}}};
}

// A player whose state the test writes by hand. Setting pos or dur sends no signal; setState()
// alone does, so a test changes the plain fields first and calls setState() last.
class FakePlayer : public MediaPlayer
{
public:
    qint64 pos = 0;
    qint64 dur = 0;
    bool isPlaying = false;
    bool isCompleted = false;
    QList<qint64> seeks;

    qint64 position() const override { return pos; }
    qint64 duration() const override { return dur; }
    qint64 buffered() const override { return 0; }
    bool playing() const override { return isPlaying; }
    bool buffering() const override { return false; }
    bool completed() const override { return isCompleted; }
    bool firstFrameDrawn() const override { return true; }
    bool isMpv() const override { return false; }
    void play() override { setState(true, false); }
    void pause() override { setState(false, false); }
    // The jump lands at once and is recorded, so a test can check the exact target a state asked
    // for. Neither the playing nor the completed flag changes.
    void seek(qint64 ms) override
    {
        seeks.append(ms);
        pos = ms;
    }
    void setVolume(int) override {}
    QCoro::Task<bool> command(QStringList) override { co_return false; }
    // Both flags are stored before the signal goes out, because listeners read them back through
    // playing() and completed().
    void setState(bool playing, bool completed)
    {
        isPlaying = playing;
        isCompleted = completed;
        Q_EMIT stateChanged();
    }
};

// Gallery actions against recorded stand-ins of the services.
struct FakeServices
{
    QByteArray picture = png(4, 3);
    QList<QJsonObject> inserted;
    QList<std::pair<QString, QString>> uploads; // name, group
    QList<FileMetadata> sent;
    // While null, a fetch answers at once with the picture. When set, the fetch waits until the
    // test gives the gate its result, which holds an action in its busy state. The test owns the
    // gate.
    PendingResult<Result<QByteArray>> *gate = nullptr;
    bool sendAnswer = true;

    // The lambdas keep a pointer to this object, so it has to outlive the viewer given the
    // operations. Tests declare the services first, which destroys them last.
    ImageViewerOps ops(const QString &album)
    {
        ImageViewerOps o;
        o.fetchBytes = [this](QString) -> QCoro::Task<Result<QByteArray>> {
            if (gate) {
                // After the wait the coroutine uses the local result and none of its captures.
                Result<QByteArray> r = co_await gate->wait();
                co_return r;
            }
            co_return picture;
        };
        o.copyImage = [](QByteArray) -> QCoro::Task<bool> { co_return true; };
        o.chats = [] {
            // g1 is among the chats on purpose: it is the viewer's own chat in the forward test,
            // which expects it to be left out.
            return QList<ImageForwardTarget>{{u"g1"_s, u"Here"_s, {}}, {u"g2"_s, u"Sales"_s, {}}, {u"g3"_s, u"Ops"_s, {}}};
        };
        o.currentUserId = [] { return u"me"_s; };
        o.insertMessage = [this](QJsonObject row) -> QCoro::Task<Result<void>> {
            inserted.append(row);
            co_return Result<void>{};
        };
        o.upload = [this](QByteArray, QString name, QString group) -> QCoro::Task<Result<FileMetadata>> {
            uploads.append({name, group});
            // The answer names no width or height, so a size found in the sent metadata must have
            // been added by the viewer.
            co_return FileMetadata(name, 5, u"image/png"_s, u"https://files.example.com/"_s + name);
        };
        o.sendImage = [this](QString, FileMetadata file) -> QCoro::Task<bool> {
            sent.append(file);
            co_return sendAnswer;
        };
        o.albumFolder = album;
        return o;
    }
};

QStringList labels(const QVariantList &entries)
{
    QStringList out;
    for (const QVariant &e : entries)
        out.append(e.toMap().value(u"label"_s).toString());
    return out;
}

} // namespace

class TestViewersLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }
    // The clock is one object for all tests and its time is not set back between them, so expected
    // names are built from nowMs() and not from fixed numbers.
    void init() { setClock(&m_clock); }
    void cleanup() { setClock(nullptr); }

    // The list is walked from its end: the text m1 gives nothing, the album m2 gives three items
    // with numbered ids, the video m3 and the recalled m4 are left out, and m5 keeps its plain id
    // because it holds a single picture.
    void galleryTakesPicturesOldestFirstAndSplitsAlbums()
    {
        const QJsonObject album{{u"files"_s, QJsonArray{fileJson(u"p0.png"_s), fileJson(u"p1.png"_s), fileJson(u"p2.png"_s)}}};
        // Newest first, as the chat's list holds them.
        const QList<Message> messages = {message(u"m5"_s, u"image"_s, fileJson(u"late.png"_s)),
                                         message(u"m4"_s, u"image"_s, fileJson(u"gone.png"_s), true),
                                         message(u"m3"_s, u"video"_s, fileJson(u"clip.mp4"_s)),
                                         message(u"m2"_s, u"image"_s, album),
                                         message(u"m1"_s, u"text"_s, {})};
        const QList<GalleryItem> items = galleryItemsFromMessages(messages);
        QStringList ids;
        QStringList names;
        for (const GalleryItem &i : items) {
            ids.append(i.id);
            names.append(i.file.fileName());
        }
        QCOMPARE(ids, (QStringList{u"m2_img0"_s, u"m2_img1"_s, u"m2_img2"_s, u"m5"_s}));
        QCOMPARE(names, (QStringList{u"p0.png"_s, u"p1.png"_s, u"p2.png"_s, u"late.png"_s}));
    }

    // An id that is not in the list opens the first picture. When the list shrinks to two while
    // index 2 is shown, the index moves back to 1, the new last one.
    void galleryOpensOnItsPictureAndFollowsAShrinkingList()
    {
        ImageViewerState viewer;
        viewer.open(threeItems(), u"missing"_s);
        QCOMPARE(viewer.index(), 0);
        viewer.open(threeItems(), u"c"_s);
        QCOMPARE(viewer.index(), 2);
        viewer.setItems(threeItems().mid(0, 2));
        QCOMPARE(viewer.index(), 1);
    }

    // The video stands between pictures of one album and must leave no gap: the three pictures get
    // index 0, 1 and 2, so an arrow from img1 leads to img2.
    void mediaPageGivesOneTilePerPictureAndTheViewerPagesPicturesOnly()
    {
        ChatMediaItem album0{u"m1_img0"_s, u"image"_s, FileMetadata(u"a.png"_s, 1, u"image/png"_s, u"https://x.example/a"_s), {}};
        ChatMediaItem video{u"m2"_s, u"video"_s, FileMetadata(u"v.mp4"_s, 1, u"video/mp4"_s, u"https://x.example/v"_s), {}};
        // The copies share the same file and differ in id alone, so the viewer can find the right
        // one by id only.
        ChatMediaItem album1 = album0;
        album1.id = u"m1_img1"_s;
        ChatMediaItem album2 = album0;
        album2.id = u"m1_img2"_s;
        const QList<GalleryItem> items = galleryItemsFromMedia({album0, video, album1, album2});
        QCOMPARE(items.size(), 3);
        ImageViewerState viewer;
        viewer.open(items, u"m1_img1"_s);
        QCOMPARE(viewer.index(), 1);
        viewer.arrow(1);
        QCOMPARE(viewer.items().at(viewer.index()).id, u"m1_img2"_s);
    }

    // Distance alone closes at 120 px but not at 100. A speed of 800 is enough after 20 px but not
    // after 10, so a quick twitch does not close the viewer.
    void dragReleaseDecidesClosing_data()
    {
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("closes");
        QTest::newRow("100 px slow glides back") << 100.0 << 0.0 << false;
        QTest::newRow("120 px closes") << 120.0 << 0.0 << true;
        QTest::newRow("20 px fast closes") << 20.0 << 800.0 << true;
        QTest::newRow("10 px fast glides back") << 10.0 << 800.0 << false;
        QTest::newRow("upward never closes") << -300.0 << 0.0 << false;
    }
    void dragReleaseDecidesClosing()
    {
        QFETCH(double, dy);
        QFETCH(double, velocity);
        QFETCH(bool, closes);
        ImageViewerState viewer;
        viewer.open(threeItems(), {});
        QSignalSpy closed(&viewer, &ImageViewerState::closeRequested);
        viewer.dragBy(dy);
        // The return value and the signal must agree: a release that answers true asks for closing
        // exactly once.
        QCOMPARE(viewer.dragRelease(velocity), closes);
        QCOMPARE(closed.size(), closes ? 1 : 0);
        if (!closes)
            QCOMPARE(viewer.dragOffset(), 0.0);
        // Opened again, it is at rest whatever the drag left.
        viewer.open(threeItems(), {});
        QCOMPARE(viewer.dragOffset(), 0.0);
        QCOMPARE(viewer.backdropOpacity(), 1.0);
    }

    void zoomedGalleryPansInsteadOfClosingAndIgnoresArrows()
    {
        ImageViewerState viewer;
        viewer.open(threeItems(), u"b"_s);
        // Zooming to 2.6 around (100, 50) needs a shift of (-160, -80): 100 × 2.6 - 160 = 100 and
        // 50 × 2.6 - 80 = 50.
        viewer.doubleClick(100, 50);
        QVERIFY(viewer.zoomed());
        QCOMPARE(viewer.zoomScale(), 2.6);
        // The clicked point stays where it was.
        QCOMPARE(viewer.transform().map(QPointF(100, 50)), QPointF(100, 50));
        viewer.dragBy(300);
        QCOMPARE(viewer.dragOffset(), 0.0);
        QCOMPARE(viewer.backdropOpacity(), 1.0);
        const double before = viewer.zoomY();
        // The pan is added as it is, in view pixels; 40 stays 40 and is not multiplied by the
        // scale.
        viewer.panBy(0, 40);
        QCOMPARE(viewer.zoomY(), before + 40);
        // arrow() answers true though the picture stays the same, so its result does not tell
        // whether the index moved.
        QVERIFY(viewer.arrow(1));
        QCOMPARE(viewer.index(), 1);
        // Double click again: back to the identity, zoom mode ends once the animation ran.
        viewer.doubleClick(0, 0);
        QVERIFY(viewer.zoomed());
        // The way back lasts 220 ms of the fake clock, and zoomed() holds until then; no real time
        // passes.
        m_clock.advance(220);
        QVERIFY(!viewer.zoomed());
    }

    // The gallery does not wrap around: at index 0 and at index 2 the arrow still answers true but
    // the index stays.
    void arrowsStopAtTheEnds()
    {
        ImageViewerState viewer;
        viewer.open(threeItems(), u"a"_s);
        QVERIFY(viewer.arrow(-1));
        QCOMPARE(viewer.index(), 0);
        viewer.setIndex(2);
        QVERIFY(viewer.arrow(1));
        QCOMPARE(viewer.index(), 2);
    }

    // A positive wheel delta zooms out and a negative one zooms in. wheelStep() keeps no state: it
    // returns the new transform, and the caller passes that in with the next step.
    void wheelZoomStaysWithinOneToFive()
    {
        QTransform t;
        // Down at scale 1: nothing changes.
        QVERIFY(!gallery_motion::wheelStep(t, 120, QPointF(10, 10)).changed);
        // The count is only a guard against an endless loop; the loop normally ends at the first
        // step that reports no change, which happens at the upper limit.
        for (int i = 0; i < 20; ++i) {
            const auto step = gallery_motion::wheelStep(t, -120, QPointF(10, 10));
            if (!step.changed)
                break;
            t = step.transform;
            // The point under the pointer stays put.
            QVERIFY(QLineF(t.map(QPointF(10, 10)), QPointF(10, 10)).length() < 1e-6);
        }
        QCOMPARE(gallery_motion::scaleOf(t), 5.0);
        QVERIFY(!gallery_motion::wheelStep(t, -120, QPointF(10, 10)).changed);
        // Back down to 1 leaves zoom mode with the identity.
        gallery_motion::WheelStep step;
        for (int i = 0; i < 20 && gallery_motion::scaleOf(t) > 1.0; ++i) {
            // The last step is kept outside the loop because its zoomed flag is checked
            // afterwards.
            step = gallery_motion::wheelStep(t, 120, QPointF(10, 10));
            t = step.transform;
        }
        QVERIFY(!step.zoomed);
        // The shift has to be gone as well as the scale, or the picture would rest off centre at
        // its normal size.
        QVERIFY(t.isIdentity());
    }

    // The argument true puts the download entry in front. Allowing chat actions adds forwarding
    // before the copy entry and editing after it.
    void menusFollowChatActions()
    {
        ImageViewerState viewer;
        QCOMPARE(labels(viewer.menuEntries(false)), QStringList{u"Sao chép"_s});
        QCOMPARE(labels(viewer.menuEntries(true)), (QStringList{u"Tải ảnh xuống"_s, u"Sao chép"_s}));
        viewer.setAllowChatActions(true);
        QCOMPARE(labels(viewer.menuEntries(false)), (QStringList{u"Chuyển tiếp"_s, u"Sao chép"_s, u"Chỉnh sửa"_s}));
    }

    void anActionWhileAnotherRunsDoesNothing()
    {
        QTemporaryDir album;
        FakeServices services;
        PendingResult<Result<QByteArray>> gate;
        services.gate = &gate;
        ImageViewerState viewer(services.ops(album.path()));
        viewer.open(threeItems(), {});
        QSignalSpy reports(&viewer, &ImageViewerState::reported);
        // The save runs until its fetch waits at the gate, so the viewer is busy as soon as run()
        // returns.
        viewer.run(u"save"_s);
        QVERIFY(viewer.busy());
        viewer.run(u"copy"_s);
        // Both calls made while busy are dropped and not queued: after the gate opens, a single
        // report arrives and it is the first save's.
        viewer.run(u"save"_s);
        gate.set(services.picture);
        QTRY_VERIFY(!viewer.busy());
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), u"Đã lưu ảnh vào máy"_s);
    }

    void forwardGoesToAnotherChatAsAnImageRow()
    {
        FakeServices services;
        ImageViewerState viewer(services.ops(QDir::tempPath()));
        viewer.setGroupId(u"g1"_s);
        viewer.open(threeItems(), u"b"_s);
        QStringList targets;
        for (const QVariant &t : viewer.forwardTargets())
            targets.append(t.toMap().value(u"id"_s).toString());
        QCOMPARE(targets, (QStringList{u"g2"_s, u"g3"_s}));
        QSignalSpy reports(&viewer, &ImageViewerState::reported);
        viewer.forwardTo(u"g2"_s, u"Sales"_s);
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), u"Đã chuyển tiếp ảnh tới Sales"_s);
        const QJsonObject row = services.inserted.value(0);
        QCOMPARE(row.value(u"group_id"_s).toString(), u"g2"_s);
        QCOMPARE(row.value(u"sender_id"_s).toString(), u"me"_s);
        QCOMPARE(row.value(u"content"_s).toString(), u"b.png"_s);
        QCOMPARE(row.value(u"content_type"_s).toString(), u"image"_s);
        // The forwarded row carries the picture's metadata unchanged, address included, so the
        // other chat points at the same file.
        QCOMPARE(row.value(u"metadata"_s).toObject(), threeItems().at(1).file.toJson());
        QVERIFY(!row.contains(u"reply_to"_s));
    }

    void editedPictureIsUploadedWithItsSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("hasSize");
        QTest::addColumn<QString>("report");
        QTest::newRow("decodable") << png(7, 5) << true << true << u"Đã gửi ảnh đã chỉnh sửa"_s;
        QTest::newRow("undecodable still goes") << QByteArray("not a picture") << true << false
                                                << u"Đã gửi ảnh đã chỉnh sửa"_s;
        QTest::newRow("send refused") << png(7, 5) << false << true << u"Gửi ảnh thất bại"_s;
    }
    // The picture is uploaded first and sent second. That is why the upload's name and group are
    // checked in every row, even where the send is refused.
    void editedPictureIsUploadedWithItsSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, answer);
        QFETCH(bool, hasSize);
        QFETCH(QString, report);
        FakeServices services;
        services.sendAnswer = answer;
        ImageViewerState viewer(services.ops(QDir::tempPath()));
        viewer.setGroupId(u"g1"_s);
        viewer.open(threeItems(), {});
        QSignalSpy reports(&viewer, &ImageViewerState::reported);
        viewer.sendEdited(bytes);
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), report);
        // The name contains the clock's milliseconds. The fake clock stands still during the test,
        // so the same value can be read again here.
        QCOMPARE(services.uploads.value(0).first, u"Kestrovane-edited-%1.png"_s.arg(m_clock.nowMs()));
        QCOMPARE(services.uploads.value(0).second, u"g1"_s);
        const FileMetadata sent = services.sent.value(0);
        // The size comes from decoding the edited bytes: the 7 by 5 picture gives both numbers,
        // while undecodable bytes are sent without any.
        QCOMPARE(sent.width().has_value(), hasSize);
        if (hasSize)
            QCOMPARE(std::pair(*sent.width(), *sent.height()), std::pair(qint64(7), qint64(5)));
    }

    void sendPreview_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("showsName");
        // A removed value of -1 means that nothing is removed in that row.
        QTest::newRow("one image: no counter") << 1 << 0 << -1 << u""_s << u"p0.png"_s;
        // With p0, p1 and p2 and the last one shown, removing it leaves index 2 past the end, so
        // it becomes 1 and p1 shows.
        QTest::newRow("last of three removed") << 3 << 2 << 2 << u"2 / 2"_s << u"p1.png"_s;
        // The index number is kept, not the picture: after p0 goes, index 1 holds p2 although p1
        // was shown before.
        QTest::newRow("one before removed") << 3 << 1 << 0 << u"2 / 2"_s << u"p2.png"_s;
        // Removing the single image is refused, so there is still something at the index to show.
        QTest::newRow("the only one stays") << 1 << 0 << 0 << u""_s << u"p0.png"_s;
    }
    void sendPreview()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(int, removed);
        QFETCH(QString, counter);
        QFETCH(QString, showsName);
        QList<PickedImage> images;
        for (int i = 0; i < count; ++i)
            images.append({{}, png(2, 2), u"p%1.png"_s.arg(i), u"image/png"_s});
        SendPreviewState preview;
        // The caption is nothing but spaces and must come out empty.
        preview.setImages(images, u"  "_s);
        preview.setIndex(shown);
        if (removed >= 0)
            preview.remove(removed);
        QCOMPARE(preview.counterText(), counter);
        QCOMPARE(preview.images().at(preview.index()).name, showsName);
        QCOMPARE(preview.result().caption, QString());
    }

    // An edit replaces the picture in its place, so the count stays two. currentBytes() then gives
    // the edited bytes, which lets a second edit build on the first.
    void editReplacesTheShownImageAndEditsAgainFromIt()
    {
        SendPreviewState preview;
        preview.setImages({{{}, png(2, 2), u"a.png"_s, u"image/png"_s}, {{}, png(2, 2), u"b.png"_s, u"image/png"_s}}, {});
        preview.setIndex(1);
        const QByteArray first = png(3, 3, Qt::blue);
        preview.replaceCurrent(first);
        const PickedImage edited = preview.images().at(1);
        QCOMPARE(edited.name, u"edited_%1.png"_s.arg(m_clock.nowMs()));
        QCOMPARE(edited.mime, u"image/png"_s);
        QCOMPARE(preview.currentBytes(), first);
        // Five milliseconds later the second edit gets a different name, since the name is made
        // from the time.
        m_clock.advance(5);
        preview.replaceCurrent(png(4, 4, Qt::green));
        QCOMPARE(preview.images().at(1).name, u"edited_%1.png"_s.arg(m_clock.nowMs()));
        QCOMPARE(preview.result().images.size(), 2);
    }

    // The first image has a path to a file that does not exist and no bytes. One readable image is
    // enough to allow sending, and the result leaves the other out; with none readable, send()
    // does nothing.
    void unreadableImagesAreNeverSent()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(u"gone.png"_s);
        SendPreviewState preview;
        preview.setImages({{missing, {}, u"gone.png"_s, {}}, {{}, png(2, 2), u"ok.png"_s, u"image/png"_s}}, u" hi "_s);
        QVERIFY(!preview.isReadable(0));
        QVERIFY(preview.canSend());
        const ImagePreviewResult r = preview.result();
        QCOMPARE(r.images.size(), 1);
        QCOMPARE(r.images.at(0).name, u"ok.png"_s);
        QCOMPARE(r.caption, u"hi"_s);
        preview.setImages({{missing, {}, u"gone.png"_s, {}}}, {});
        QVERIFY(!preview.canSend());
        QSignalSpy sent(&preview, &SendPreviewState::sent);
        preview.send();
        QCOMPARE(sent.size(), 0);
    }

    // 57000 + 5000 would be 62000 and is cut to the duration of 60000; 3000 - 5000 is raised to 0.
    // A duration of 0 means unknown and sets no upper limit, so 3000 + 5000 stays 8000.
    void videoSeeksStayInsideTheVideo_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<qint64>("target");
        QTest::newRow("3 s before the end") << qint64(57000) << qint64(60000) << qint64(5000) << qint64(60000);
        QTest::newRow("first 5 s back") << qint64(3000) << qint64(60000) << qint64(-5000) << qint64(0);
        QTest::newRow("unknown duration") << qint64(3000) << qint64(0) << qint64(5000) << qint64(8000);
    }
    void videoSeeksStayInsideTheVideo()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qint64, delta);
        QFETCH(qint64, target);
        FakePlayer player;
        player.pos = position;
        player.dur = duration;
        VideoPlayerState state;
        state.setPlayer(&player);
        state.seekBy(delta);
        QCOMPARE(player.seeks, QList<qint64>{target});
    }

    // The controls hide 3000 ms after playback starts: at 2999 they are still there, one more
    // millisecond takes them away. A pause, or the end of the video, brings them back.
    void videoControlsHideWhilePlayingOnly()
    {
        FakePlayer player;
        VideoPlayerState state;
        state.setPlayer(&player);
        player.setState(true, false);
        m_clock.advance(2999);
        QVERIFY(state.controlsVisible());
        m_clock.advance(1);
        QVERIFY(!state.controlsVisible());
        // Paused: the controls come back and stay.
        state.togglePlayPause();
        QVERIFY(state.controlsVisible());
        m_clock.advance(10000);
        QVERIFY(state.controlsVisible());
        // Playing again hides them; the end brings them back.
        state.togglePlayPause();
        m_clock.advance(3000);
        QVERIFY(!state.controlsVisible());
        player.pos = 60000;
        // Not playing and completed together is how the player tells that the video ended, as
        // against a pause.
        player.setState(false, true);
        QVERIFY(state.controlsVisible());
        // Space after the end replays from 0.
        state.togglePlayPause();
        QCOMPARE(player.seeks.constLast(), 0);
        QVERIFY(player.playing());
    }

    // Each entry of moves becomes one dragBy() call. Here 10 px is enough to close when the
    // release is as fast as 950.
    void videoDragCloses_data()
    {
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("closes");
        QTest::newRow("100 px slow springs back") << QList<double>{100} << 0.0 << false;
        QTest::newRow("130 px closes") << QList<double>{130} << 0.0 << true;
        QTest::newRow("a flick closes") << QList<double>{10} << 950.0 << true;
        QTest::newRow("upward never closes") << QList<double>{-100, -100, -100} << 0.0 << false;
    }
    void videoDragCloses()
    {
        QFETCH(QList<double>, moves);
        QFETCH(double, velocity);
        QFETCH(bool, closes);
        VideoPlayerState state;
        state.dragStart();
        for (double dy : moves)
            state.dragBy(dy);
        // Three upward moves of 100 would add up to -300; the offset must stay above -100, so the
        // picture resists being pulled up.
        if (moves.constFirst() < 0)
            QVERIFY(state.dragOffset() > -100);
        QCOMPARE(state.dragRelease(velocity), closes);
        if (!closes)
            QCOMPARE(state.dragOffset(), 0.0);
    }

    // A size of 0 counts as unknown and gives an empty text in place of a zero.
    void videoSizeShowsOnlyWhenKnown()
    {
        VideoPlayerState state;
        state.setFileSize(0);
        QCOMPARE(state.sizeText(), QString());
        state.setFileSize(2048);
        QVERIFY(!state.sizeText().isEmpty());
    }

    // A tab number outside the range is brought to the nearest end, 7 to 2 and -1 to 0, and
    // something that is not a number gives 0. A link without a host has no short title, so the
    // whole address is shown.
    void mediaPageRules()
    {
        using namespace chat_media_rules;
        QCOMPARE(firstTab(7), 2);
        QCOMPARE(firstTab(-1), 0);
        QCOMPARE(firstTab(u"x"_s), 0);
        QCOMPARE(gridColumns(400), 3);
        QCOMPARE(gridColumns(1000), 6);
        QCOMPARE(gridColumns(2000), 10);
        QCOMPARE(linkTitle(u"https://www.example.com/a?b"_s), u"www.example.com"_s);
        QCOMPARE(linkTitle(u"https:///nohost"_s), u"https:///nohost"_s);
    }

    void fileIcons_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("icon");
        QTest::newRow("image") << u"image/png"_s << u"image"_s;
        QTest::newRow("video") << u"video/mp4"_s << u"filmstrip"_s;
        QTest::newRow("audio") << u"audio/mpeg"_s << u"music-note"_s;
        QTest::newRow("pdf") << u"application/pdf"_s << u"file-document"_s;
        QTest::newRow("zip") << u"application/zip"_s << u"archive"_s;
        // This type contains both "document" and "sheet"; the document icon wins, so the order in
        // which the rule tries its words matters.
        QTest::newRow("document and sheet") << u"application/vnd.oasis.opendocument.spreadsheet-sheet"_s << u"file-document"_s;
        QTest::newRow("excel alone") << u"application/vnd.ms-excel"_s << u"table"_s;
        QTest::newRow("none") << QString() << u"file-outline"_s;
    }
    void fileIcons()
    {
        QFETCH(QString, mime);
        QFETCH(QString, icon);
        QCOMPARE(chat_media_rules::fileIcon(mime), icon);
    }

    void onlyWebAddressesOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://www.example.com/x"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("smb") << u"smb://server/share"_s << false;
        QTest::newRow("custom handler") << u"tg://resolve?domain=x"_s << false;
        // The scheme is right but there is no host, which is enough to refuse it.
        QTest::newRow("no host") << u"https:relative"_s << false;
    }
    void onlyWebAddressesOpen()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        ChatMediaPageState page;
        QList<QUrl> opened;
        // The opener is replaced by a recorder, so no browser starts and the test sees exactly
        // what would have been opened.
        page.setUrlOpener([&opened](const QUrl &u) { opened.append(u); });
        QCOMPARE(page.openOutside(address), opens);
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }

    // A listed link opens as it does in a bubble: plain http too; anything else says why nothing opens.
    void linksOpenAsInBubbles_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << u"http://intranet.example.com/ke-hoach"_s << true;
        QTest::newRow("https") << u"https://www.example.com/x"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("no host") << u"http:relative"_s << false;
    }
    void linksOpenAsInBubbles()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        ChatMediaPageState page;
        QList<QUrl> opened;
        page.setUrlOpener([&opened](const QUrl &u) { opened.append(u); });
        QSignalSpy refused(&page, &ChatMediaPageState::linkRefused);
        QCOMPARE(page.openLink(address), opens);
        // The address must reach the opener unchanged; a refused one must not reach it at all.
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(address)} : QList<QUrl>());
        QCOMPARE(refused.size(), opens ? 0 : 1);
        if (!opens)
            QCOMPARE(refused.first().first().toString(), u"Không mở được liên kết này"_s);
    }

    // The same page object goes through loading, failure and data in turn, so each result must
    // replace the status left by the one before.
    void mediaPageShowsLoadingErrorAndContent()
    {
        ChatMediaPageState page;
        page.show(AsyncValue<ChatMediaBundle>::loading());
        QCOMPARE(page.status(), ChatMediaPageState::Status::Loading);
        page.show(AsyncValue<ChatMediaBundle>::failure(Error::other(u"down"_s)));
        QCOMPARE(page.status(), ChatMediaPageState::Status::Failed);
        ChatMediaBundle bundle;
        bundle.links.append({u"https:///x"_s});
        page.show(AsyncValue<ChatMediaBundle>::data(bundle));
        QCOMPARE(page.status(), ChatMediaPageState::Status::Ready);
        QCOMPARE(page.links().value(0).toMap().value(u"title"_s).toString(), u"https:///x"_s);
    }

    // A picture with a file address keeps its place in the list and merely loses its url. The
    // positions therefore still match, and m2 opens at index 1 in the viewer, which holds back the
    // address too.
    void picturesLoadFromWebAddressesOnly()
    {
        ChatMediaBundle bundle;
        bundle.media.append({u"m1"_s, u"image"_s, FileMetadata(u"a.png"_s, 1, u"image/png"_s, u"file:///etc/passwd"_s), {}});
        bundle.media.append({u"m2"_s, u"image"_s, FileMetadata(u"b.png"_s, 1, u"image/png"_s, u"https://x.example/b.png"_s), {}});
        ChatMediaPageState page;
        page.show(AsyncValue<ChatMediaBundle>::data(bundle));
        QCOMPARE(page.media().value(0).toMap().value(u"url"_s).toString(), QString());
        QCOMPARE(page.media().value(1).toMap().value(u"url"_s).toString(), u"https://x.example/b.png"_s);
        ImageViewerState viewer;
        page.openViewer(&viewer, u"m2"_s);
        QCOMPARE(viewer.index(), 1);
        QCOMPARE(viewer.itemsList().value(0).toMap().value(u"url"_s).toString(), QString());
    }

private:
    FakeClock m_clock;
};

} // namespace tst_viewers_logic

// A core application is enough here: QImage and QTransform work without a window system.
QTEST_GUILESS_MAIN(tst_viewers_logic::TestViewersLogic)
#include "tst_viewers_logic.moc"
