// The records the main window and the media window exchange: defaults, strict reading, round trips.
#include "features/media/models/media_window_payload.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Text that does not parse gives an empty object, not an error, so a typing mistake in a literal
// would show up as missing keys.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestMediaProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setClock(&m_clock); }
    void cleanupTestCase() { setClock(nullptr); }

    // id is the one key an item cannot do without. Everything else falls back to a default, and
    // absent sizes stay distinct from a size of 0.
    void itemOfOnlyIdTakesDefaults()
    {
        const std::optional<MediaWindowItem> item = MediaWindowItem::fromJson(object(R"({"id":"m1"})"));
        QVERIFY(item);
        QCOMPARE(item->type, u"image"_s);
        QVERIFY(!item->isVideo());
        QCOMPARE(item->url, QString());
        QCOMPARE(item->fileName, u"file"_s);
        QCOMPARE(item->fileSize, 0);
        QCOMPARE(item->mimeType, u"application/octet-stream"_s);
        QCOMPARE(item->metadata, QJsonObject());
        QCOMPARE(item->senderName, QString());
        QVERIFY(!item->senderAvatarUrl);
        QVERIFY(!item->width && !item->height);
        // An item without a creation time takes the current one. The exact comparison works
        // because the fake clock stands still between the two readings.
        QCOMPARE(item->createdAtDate(), m_clock.now().toLocalTime());
    }

    // Absence is written in two ways: unset sizes leave their keys out, while a missing avatar
    // keeps its key with a null value. Reading has to turn both back into empty optionals.
    void roundTripKeepsAbsentSizesAndNullAvatar()
    {
        MediaWindowItem item;
        item.id = u"v1"_s;
        item.type = u"video"_s;
        item.createdAt = u"2025-03-04T10:00:00.000Z"_s;
        const QJsonObject json = item.toJson();
        QVERIFY(!json.contains(u"width"_s) && !json.contains(u"height"_s));
        // A missing key would read as undefined, which isNull() does not accept, so this also
        // proves that the key is written.
        QVERIFY(json.value(u"senderAvatarUrl"_s).isNull());
        QCOMPARE(MediaWindowItem::fromJson(json), item);

        MediaWindowPayload payload;
        payload.title = u"Nhóm A"_s;
        payload.groupId = u"g1"_s;
        payload.initialIndex = 1;
        // The two items start equal and the second then gets sizes, so one payload carries both
        // the absent and the present form through the round trip.
        payload.items = {item, item};
        payload.items[1].width = 640;
        payload.items[1].height = 480;
        payload.forwardTargets = {MediaWindowForwardTarget{u"g2"_s, u"B"_s, std::nullopt}};
        const QJsonObject written = QJsonDocument::fromJson(payload.encode().toUtf8()).object();
        // The five keys are title, groupId, initialIndex, items and forwardTargets. The count
        // makes the test fail if another is added to the written form.
        QCOMPARE(written.keys().size(), 5);
        QVERIFY(written.value(u"forwardTargets"_s).toArray().at(0).toObject().value(u"avatarUrl"_s).isNull());
        QCOMPARE(MediaWindowPayload::decode(payload.encode()), payload);
    }

    // In the unreadable rows the index and items columns are fillers, as payloadReading() returns
    // before comparing them.
    void payloadReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("items");
        // 2.9 becomes 2, not 3. It is accepted although there are no items, so decoding does not
        // check the index against the list; the viewer state clamps it when it takes the payload.
        QTest::newRow("fraction is cut") << uR"({"initialIndex":2.9})"_s << true << 2 << 0;
        QTest::newRow("no items") << uR"({"title":"x"})"_s << true << 0 << 0;
        // For these keys null means the same as a missing key, whereas a value of another type, as
        // in the title row below, rejects the payload.
        QTest::newRow("null keys") << uR"({"title":null,"items":null,"initialIndex":null})"_s << true << 0 << 0;
        // One unusable item makes the whole payload unreadable; it is not dropped from the list.
        QTest::newRow("item without id") << uR"({"items":[{"url":"https://a/b.png"}]})"_s << false << 0 << 0;
        QTest::newRow("target without groupId") << uR"({"forwardTargets":[{"name":"A"}]})"_s << false << 0 << 0;
        QTest::newRow("title of wrong type") << uR"({"title":5})"_s << false << 0 << 0;
        QTest::newRow("item key of wrong type") << uR"({"items":[{"id":"a","fileSize":"big"}]})"_s << false << 0 << 0;
        QTest::newRow("negative index") << uR"({"initialIndex":-1})"_s << false << 0 << 0;
        QTest::newRow("not an object") << u"[1,2]"_s << false << 0 << 0;
        QTest::newRow("not json") << u"open sesame"_s << false << 0 << 0;
        // metadata is the lenient key: text or an array in its place reads as an empty object and
        // the item is kept, unlike a fileSize of the wrong type.
        QTest::newRow("metadata text and array") << uR"({"items":[{"id":"a","metadata":"x"},{"id":"b","metadata":[1]}]})"_s
                                                 << true << 0 << 2;
    }
    void payloadReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(int, index);
        QFETCH(int, items);
        const std::optional<MediaWindowPayload> p = MediaWindowPayload::decode(text);
        QCOMPARE(p.has_value(), readable);
        if (!p)
            return;
        QCOMPARE(p->initialIndex, index);
        QCOMPARE(p->items.size(), items);
        // Of the readable rows only the metadata one has items, so this loop does its checking
        // there.
        for (const MediaWindowItem &i : p->items)
            QCOMPARE(i.metadata, QJsonObject());
    }

    // targetGroupId is required. A missing contentType becomes "image", and metadata that is not
    // an object becomes empty without rejecting the request.
    void forwardRequestReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QJsonObject>("metadata");
        QTest::newRow("full") << uR"({"targetGroupId":"g","content":"a.mp4","contentType":"video","metadata":{"url":"u"}})"_s
                              << true << u"video"_s << QJsonObject{{u"url"_s, u"u"_s}};
        QTest::newRow("no content type") << uR"({"targetGroupId":"g"})"_s << true << u"image"_s << QJsonObject();
        QTest::newRow("metadata as text") << uR"({"targetGroupId":"g","metadata":"x"})"_s << true << u"image"_s << QJsonObject();
        QTest::newRow("metadata as array") << uR"({"targetGroupId":"g","metadata":[1]})"_s << true << u"image"_s << QJsonObject();
        QTest::newRow("no target") << uR"({"content":"a"})"_s << false << QString() << QJsonObject();
        QTest::newRow("not json") << u"{"_s << false << QString() << QJsonObject();
    }
    void forwardRequestReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(QString, contentType);
        QFETCH(QJsonObject, metadata);
        const std::optional<MediaForwardRequest> r = MediaForwardRequest::decode(text);
        QCOMPARE(r.has_value(), readable);
        if (!r)
            return;
        QCOMPARE(r->contentType, contentType);
        QCOMPARE(r->metadata, metadata);
    }

    // The text is compared byte for byte, so an added key or a space would fail. The object form
    // is written compactly and must give the same bytes.
    void windowArgumentsAreExact()
    {
        QCOMPARE(mediaWindowArgumentsText(), uR"({"type":"media_window"})"_s);
        QCOMPARE(QJsonDocument(mediaWindowArguments()).toJson(QJsonDocument::Compact), QByteArray(R"({"type":"media_window"})"));
    }

private:
    // Installed once for all tests and given back in cleanupTestCase(), before this object and the
    // clock in it are destroyed.
    FakeClock m_clock;
};

QTEST_GUILESS_MAIN(TestMediaProtocol)
#include "tst_media_protocol.moc"
