// Widths, decode widths, picture boxes, grid layouts and item ids of pictures and videos in bubbles.
#include "features/chat/bubbles/bubble_dispatch.h"
#include "features/chat/media_bubbles/media_layout.h"
#include "features/chat/models/message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The content is empty, so the body chosen for the message depends on the type and the metadata
// alone.
Message messageOf(const QString &type, const QJsonObject &metadata)
{
    const QJsonObject row{{u"id"_s, u"m1"_s},          {u"group_id"_s, u"g1"_s},
                          {u"sender_id"_s, u"u1"_s},   {u"content"_s, u""_s},
                          {u"content_type"_s, type},   {u"metadata"_s, metadata},
                          {u"created_at"_s, u"2025-03-04T11:40:10+00:00"_s}};
    return Message::fromJson(row).value();
}

} // namespace

class TestMediaLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The single picture and the grid have separate upper limits, 360 and 400, and share the lower
    // limit 220. In between the width follows the window: at 600 they get 330 and 360, which is
    // 55% and 60% of it.
    void widths_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("single");
        QTest::addColumn<double>("grid");
        QTest::addColumn<int>("singleDecode");
        QTest::addColumn<int>("gridDecode");
        QTest::newRow("wide") << 1000.0 << 1.0 << 360.0 << 400.0 << 360 << 400;
        QTest::newRow("600 clamped") << 600.0 << 1.0 << 330.0 << 360.0 << 330 << 360;
        QTest::newRow("250 raised") << 250.0 << 1.0 << 220.0 << 220.0 << 220 << 220;
        QTest::newRow("ratio 2") << 1000.0 << 2.0 << 360.0 << 400.0 << 720 << 800;
        // The decode width is the shown width times the pixel ratio, at most 1080. At ratio 3 the
        // single picture needs exactly 360 × 3 = 1080, while the grid would need 1200 and is cut.
        QTest::newRow("ratio 3 capped") << 1000.0 << 3.0 << 360.0 << 400.0 << 1080 << 1080;
    }
    void widths()
    {
        QFETCH(double, window);
        QFETCH(double, ratio);
        QFETCH(double, single);
        QFETCH(double, grid);
        QCOMPARE(media_bubbles::maxWidth(window, false), single);
        QCOMPARE(media_bubbles::maxWidth(window, true), grid);
        // QTEST compares with the column of the given name in the current row.
        QTEST(media_bubbles::decodeWidth(single, ratio), "singleDecode");
        QTEST(media_bubbles::decodeWidth(grid, ratio), "gridDecode");
    }

    void imageSize_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<QSizeF>("size");
        // The picture fills the width and keeps its shape: 360 × 1000 / 2000 = 180.
        QTest::newRow("landscape") << 2000LL << 1000LL << QSizeF(360, 180);
        // At full width this picture would be 720 high. The limit is 1.4 × 360 = 504, and the
        // width shrinks with it to 504 / 2 = 252, so the shape is kept.
        QTest::newRow("tall, capped at 1.4 × M") << 1000LL << 2000LL << QSizeF(252, 504);
        // A height of 0 in the result means that it is not known from the metadata; only the width
        // is fixed. Zero, negative and absent dimensions all lead here.
        QTest::newRow("no width: fit to width") << 0LL << 600LL << QSizeF(360, 0);
        QTest::newRow("negative height") << 800LL << -1LL << QSizeF(360, 0);
    }
    void imageSize()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(QSizeF, size);
        QCOMPARE(media_bubbles::singleImageSize(360, width, height), size);
        QCOMPARE(media_bubbles::singleImageSize(360, std::nullopt, height), QSizeF(360, 0));
    }

    void gridLayouts_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<QRectF>>("cells");
        // G = 400: half cells are 199 wide, 2 px apart.
        QTest::newRow("1") << 1 << QList<QRectF>{{0, 0, 400, 400}};
        // A half cell is (400 - 2) / 2 = 199 wide and the second starts at 199 + 2 = 201.
        QTest::newRow("2") << 2 << QList<QRectF>{{0, 0, 199, 400 / 1.5}, {201, 0, 199, 400 / 1.5}};
        // The tall left cell is about 333.3 high; the two on the right share that height less the
        // 2 px gap, about 165.7 each.
        QTest::newRow("3") << 3
                           << QList<QRectF>{{0, 0, 199, 400 / 1.2},
                                            {201, 0, 199, (400 / 1.2 - 2) / 2},
                                            {201, (400 / 1.2 - 2) / 2 + 2, 199, (400 / 1.2 - 2) / 2}};
        // The whole grid is 400 / 0.9, about 444.4 high; less the gap, each of the two rows gets
        // about 221.2.
        const double r4 = (400 / 0.9 - 2) / 2;
        QTest::newRow("4") << 4
                           << QList<QRectF>{{0, 0, 199, r4}, {201, 0, 199, r4}, {0, r4 + 2, 199, r4}, {201, r4 + 2, 199, r4}};
        // The first picture spans the width at 16:9, so 400 × 9 / 16 = 225. The rows of two follow
        // at 225 + 2 = 227 and 227 + 200 + 2 = 429.
        QTest::newRow("5") << 5
                           << QList<QRectF>{{0, 0, 400, 225}, {0, 227, 199, 200}, {201, 227, 199, 200},
                                            {0, 429, 199, 200}, {201, 429, 199, 200}};
    }
    void gridLayouts()
    {
        QFETCH(int, shown);
        QFETCH(QList<QRectF>, cells);
        QCOMPARE(media_bubbles::gridCells(shown, 400), cells);
        // The last cell always touches the lower edge, so its bottom must equal the grid height;
        // for five cells that is 429 + 200 = 629.
        const QRectF last = cells.last();
        QCOMPARE(media_bubbles::gridHeight(shown, 400), last.bottom());
    }

    // At most five cells are shown and the rest is counted on the fifth, so 12 pictures give 12 -
    // 5 = 7. Tapped indexes start at 0 and are clamped to the list: index 9 of 3 gives the last
    // id, m1_img2. An empty list has no item to clamp to, so the id is empty.
    void gridOverflowAndIds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<int>("tapped");
        QTest::addColumn<QString>("id");
        QTest::newRow("3 pictures") << 3 << 3 << 0 << 1 << u"m1_img1"_s;
        QTest::newRow("6: +1 on the fifth") << 6 << 5 << 1 << 4 << u"m1_img4"_s;
        QTest::newRow("12: +7") << 12 << 5 << 7 << 4 << u"m1_img4"_s;
        QTest::newRow("index beyond the list: the last") << 3 << 3 << 0 << 9 << u"m1_img2"_s;
        QTest::newRow("negative index: the first") << 3 << 3 << 0 << -2 << u"m1_img0"_s;
        QTest::newRow("no pictures: nothing") << 0 << 0 << 0 << 0 << QString();
    }
    void gridOverflowAndIds()
    {
        QFETCH(int, count);
        QTEST(media_bubbles::gridShown(count), "shown");
        QTEST(media_bubbles::gridOverflow(count), "overflow");
        QFETCH(int, tapped);
        QTEST(media_bubbles::gridItemId(u"m1"_s, tapped, count), "id");
    }

    void videoFiles_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("body");
        // The extension decides when the MIME type says nothing useful, and its case does not
        // matter.
        QTest::newRow("clip.MOV as octet-stream") << u"file"_s << u"clip.MOV"_s << u"application/octet-stream"_s
                                                  << int(BubbleDispatch::Video);
        // This name has no extension, so the MIME type alone makes it a video.
        QTest::newRow("video MIME type") << u"file"_s << u"ghi-hinh"_s << u"video/webm"_s << int(BubbleDispatch::Video);
        QTest::newRow("a pdf stays a file") << u"file"_s << u"bao-cao.pdf"_s << u"application/pdf"_s
                                            << int(BubbleDispatch::File);
        QTest::newRow("video message") << u"video"_s << u"a.mp4"_s << u"video/mp4"_s << int(BubbleDispatch::Video);
    }
    void videoFiles()
    {
        QFETCH(QString, type);
        QFETCH(QString, fileName);
        QFETCH(QString, mime);
        const Message m = messageOf(type, {{u"file_name"_s, fileName}, {u"mime_type"_s, mime},
                                           {u"file_size"_s, 10}, {u"url"_s, u"https://example.org/x"_s}});
        QTEST(int(BubbleDispatch::bodyOf(m)), "body");
    }

    void loadableUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("https") << u"https://cdn.example.org/a.png"_s << true;
        QTest::newRow("http") << u"http://127.0.0.1:54321/s3/b/a.png"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << false;
        QTest::newRow("no host") << u"https:///a.png"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void loadableUrls()
    {
        QFETCH(QString, url);
        // A refused address comes back as an empty URL, so emptiness is the whole answer.
        QTEST(!media_bubbles::loadableUrl(url).isEmpty(), "loaded");
    }

    void multiImageIsAGrid()
    {
        // Two entries in files turn an image message into a grid; the entries need no more than a
        // url for that.
        const QJsonArray files{QJsonObject{{u"url"_s, u"https://example.org/1.png"_s}},
                               QJsonObject{{u"url"_s, u"https://example.org/2.png"_s}}};
        QCOMPARE(BubbleDispatch::bodyOf(messageOf(u"image"_s, {{u"files"_s, files}})), BubbleDispatch::ImageGrid);
    }
};

// These tests only call functions and compare their results, so they need neither an application
// object nor an event loop.
QTEST_APPLESS_MAIN(TestMediaLayout)
#include "tst_media_layout.moc"
