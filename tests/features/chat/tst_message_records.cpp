/*
 * Feeds JSON rows shaped like the backend's to the parsers of messages, quoted replies, reactions,
 * polls, votes and edit history, and compares the records that come out, along with the wire time
 * readers and the status sticker table. Many tests are table driven: a slot ending in _data fills
 * a table, and the slot of the same name runs once per row, picking up the columns by name with
 * QFETCH. A fake clock is installed before the first test and withdrawn after the last; fallback
 * creation times, pending messages and poll expiry are checked against its fixed moment, so those
 * expectations must change together with it.
 */
#include "features/chat/models/edit_history_entry.h"
#include "features/chat/models/message.h"
#include "features/chat/models/poll.h"
#include "features/chat/models/status_sticker.h"
#include "models/wire_time.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QtTest>

#include <memory>

using namespace kv;

namespace {

// Parses a fixture into a row. Broken JSON ends the whole run through qFatal, because a typo here
// would otherwise look like a parser that rejects the row. A document whose top level is a list
// passes the check and gives an empty object, so fixtures have to be objects.
QJsonObject obj(const QByteArray &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(err.errorString()));
    return doc.object();
}

// Builds an expected instant in UTC. QDateTime compares instants and not time zones, so the result
// can be compared directly with the local times that the parsers return.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A full row as the message select returns it.
const QByteArray kFullRow = R"({ "id": "c0000000-0000-4000-8000-000000000003", "group_id": "00000000-0000-4000-8000-000000000b0a", "sender_id": "a0000000-0000-4000-8000-000000000003", "content": "Khách hàng vừa xác nhận đơn hàng.", "content_type": "text", "metadata": {"forwarded": true}, "reply_to": "c0000000-0000-4000-8000-000000000002", "recalled": false, "pinned": true, "edited": true, "edited_at": "2025-03-01T04:00:00.5+00:00", "hidden_for": ["a0000000-0000-4000-8000-000000000009"], "created_at": "2025-03-01T03:21:39.370371+00:00", "profiles": {"display_name": "Lê Văn Cường", "avatar_url": "https://cdn.kestrovane.local/c.png", "role": "member"}, "message_reactions": [ {"emoji": "thumbs_up", "user_id": "a0000000-0000-4000-8000-000000000001", "profiles": {"display_name": "Nguyễn Văn An", "avatar_url": null}}, {"emoji": "heart", "user_id": "a0000000-0000-4000-8000-000000000002", "profiles": {"display_name": "Trần Thị Bình", "avatar_url": null}} ] })";

} // namespace

// Owns the fake clock for the whole run; setClock receives only a raw pointer, so the object has
// to live until cleanupTestCase has taken that pointer back. The slots share no other state, and
// each test parses its own records.
class TestMessageRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    // Qt Test calls this once, before the first test. The moment chosen here reappears as literal
    // text in rawCreatedAtIsKept_data and as the dividing line between past and future in
    // pollExpiry_data.
    void initTestCase()
    {
        m_clock = std::make_unique<FakeClock>(utc(2025, 3, 5, 8, 0));
        setClock(m_clock.get());
    }

    // Withdraws the pointer while m_clock still holds the object, so that nothing is left pointing
    // at a destroyed clock once the test object goes away.
    void cleanupTestCase()
    {
        setClock(nullptr);
    }

    // The expected value carries two facts. Its validity says whether the text must parse, and its
    // time spec says whether the text names an offset: UTC rows must also give an epoch reading,
    // local ones must not.
    void wireTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: does not parse

        // Digits beyond the millisecond are dropped from the parsed time: .370371 becomes 370 ms.
        // That loss is why messages also keep the raw text.
        QTest::newRow("microseconds, offset") << "2025-03-01T03:21:39.370371+00:00" << utc(2025, 3, 1, 3, 21, 39, 370);
        QTest::newRow("Z") << "2025-03-01T03:21:39Z" << utc(2025, 3, 1, 3, 21, 39);
        // 10:21:39.5 at +07 is 03:21:39.500 in UTC. A single fraction digit counts tenths of a
        // second, so it means 500 ms and not 5 ms.
        QTest::newRow("blank separator, short offset") << "2025-03-01 10:21:39.5+07" << utc(2025, 3, 1, 3, 21, 39, 500);
        // Seconds may be left out and count as zero.
        QTest::newRow("offset without colon") << "2025-03-01T10:21+0700" << utc(2025, 3, 1, 3, 21);
        // A negative offset is added to reach UTC: 22:21:39 plus five hours passes midnight, and
        // as February 2025 has 28 days the result falls on 1 March.
        QTest::newRow("negative offset") << "2025-02-28T22:21:39-05:00" << utc(2025, 3, 1, 3, 21, 39);
        // The expectation is built as local time too, so the row holds in whatever time zone the
        // test machine uses.
        QTest::newRow("no offset is local")
            << "2025-03-01T03:21:39" << QDateTime(QDate(2025, 3, 1), QTime(3, 21, 39), Qt::LocalTime);
        QTest::newRow("date only") << "2025-03-01" << QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime);
        // Hour 24 is accepted as the end of the day and turns into 00:00 of the next one, here 1
        // March.
        QTest::newRow("end of day") << "2025-02-28T24:00:00Z" << utc(2025, 3, 1, 0, 0);
        QTest::newRow("garbage") << "hôm qua" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("bad month") << "2025-13-01T00:00:00Z" << QDateTime();
        // The whole text has to match; a valid time followed by anything else is refused, not cut
        // short.
        QTest::newRow("trailing text") << "2025-03-01T03:21:39Zabc" << QDateTime();
        // An hour without minutes is refused, although the row without seconds above is accepted.
        QTest::newRow("truncated") << "2025-03-01T03:" << QDateTime();
    }

    void wireTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> t = parseWireTime(text);
        // Checked before the value is looked at, so a row that wrongly parses or wrongly fails
        // stops here.
        QCOMPARE(t.has_value(), expected.isValid());
        if (t) {
            QCOMPARE(*t, expected);
            // Needs its own check, since the comparison above would also succeed for the same
            // instant expressed in UTC.
            QCOMPARE(t->timeSpec(), Qt::LocalTime);
        }
        // The epoch reading skips the time zone; it agrees wherever the text names its offset.
        const std::optional<qint64> ms = wireTimeEpochMs(text);
        // Texts without an offset, such as the date-only row, parse to a local time above but must
        // give no epoch value: turning them into an instant would need the time zone that this
        // reading leaves out.
        if (t && expected.timeSpec() == Qt::UTC)
            QCOMPARE(ms, std::optional<qint64>(t->toMSecsSinceEpoch()));
        else
            QVERIFY(!ms);
    }

    // Checks the fixture column by column, so that a misread column is named by the failing line.
    // The tests that reuse kFullRow for copying and round trips build on these readings.
    void fullRowReadsEveryColumn()
    {
        const std::optional<Message> m = Message::fromJson(obj(kFullRow));
        // QVERIFY returns from the slot on failure, which is what makes the dereferences that
        // follow valid.
        QVERIFY(m);
        QCOMPARE(m->id(), u"c0000000-0000-4000-8000-000000000003");
        QCOMPARE(m->groupId(), u"00000000-0000-4000-8000-000000000b0a");
        QCOMPARE(m->senderId(), u"a0000000-0000-4000-8000-000000000003");
        QCOMPARE(m->content(), u"Khách hàng vừa xác nhận đơn hàng.");
        QCOMPARE(m->metadata().value(u"forwarded").toBool(), true);
        QCOMPARE(m->replyTo(), std::optional<QString>(u"c0000000-0000-4000-8000-000000000002"_qs));
        QVERIFY(!m->recalled() && m->pinned() && m->edited());
        // The fraction .5 is half a second, hence 500 ms.
        QCOMPARE(m->editedAt(), std::optional<QDateTime>(utc(2025, 3, 1, 4, 0, 0, 500)));
        QCOMPARE(m->hiddenFor(), QStringList{u"a0000000-0000-4000-8000-000000000009"_qs});
        QCOMPARE(m->createdAt(), utc(2025, 3, 1, 3, 21, 39, 370));
        QCOMPARE(m->createdAt().timeSpec(), Qt::LocalTime);
        QCOMPARE(m->sender().displayName(), u"Lê Văn Cường");
        QCOMPARE(m->sender().role(), std::optional<QString>(u"member"_qs));
        QVERIFY(!m->sender().id()); // the select does not embed the sender's id
        QCOMPARE(m->reactions().size(), 2);
        // The row does have a reply_to, but that is only an id. The quoted text is attached later
        // through withReplyInfo.
        QVERIFY(!m->replyInfo());
        QVERIFY(!m->isPending());
    }

    // Page cursors go back to the backend with the exact text it sent: re-formatting the parsed
    // time would lose the microseconds and skip or repeat messages at a page boundary.
    void rawCreatedAtIsKept_data()
    {
        QTest::addColumn<QJsonValue>("createdAt");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QDateTime>("time");

        // The raw column keeps all six fraction digits while the time column stops at 370 ms, so
        // the two accessors are told apart by this row.
        QTest::newRow("microseconds") << QJsonValue(u"2025-03-01T03:21:39.370371+00:00"_qs)
                                      << "2025-03-01T03:21:39.370371+00:00" << utc(2025, 3, 1, 3, 21, 39, 370);
        QTest::newRow("no fraction") << QJsonValue(u"2025-03-01T03:21:39+00:00"_qs) << "2025-03-01T03:21:39+00:00"
                                     << utc(2025, 3, 1, 3, 21, 39);
        // Missing or unparseable: the time of parsing, written as UTC with milliseconds.
        QTest::newRow("missing") << QJsonValue() << "2025-03-05T08:00:00.000Z" << utc(2025, 3, 5, 8, 0);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "2025-03-05T08:00:00.000Z" << utc(2025, 3, 5, 8, 0);
        // A text that cannot be read is not kept as the raw value either; raw text and time both
        // fall back to the clock, so they stay in agreement.
        QTest::newRow("garbage") << QJsonValue(u"not a time"_qs) << "2025-03-05T08:00:00.000Z" << utc(2025, 3, 5, 8, 0);
        QTest::newRow("number") << QJsonValue(1741161600) << "2025-03-05T08:00:00.000Z" << utc(2025, 3, 5, 8, 0);
    }

    // Starts from a row with just the three required ids and adds created_at from the table. The
    // text is checked twice, on the accessor and on what toJson writes back, because either one
    // could re-format it.
    void rawCreatedAtIsKept()
    {
        QFETCH(QJsonValue, createdAt);
        QFETCH(QString, raw);
        QFETCH(QDateTime, time);
        QJsonObject row = obj(R"({"id":"m1","group_id":"g1","sender_id":"u1"})");
        if (!createdAt.isUndefined())
            row.insert(u"created_at"_qs, createdAt);
        const std::optional<Message> m = Message::fromJson(row);
        QVERIFY(m);
        QCOMPARE(m->createdAtRaw(), raw);
        QCOMPARE(m->createdAt(), time);
        QCOMPARE(m->toJson().value(u"created_at").toString(), raw);
    }

    // Each row drops or mistypes one of the three ids a message cannot do without, and leaves the
    // other two intact so that the failure has a single cause.
    void requiredColumns_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("no id") << QByteArray(R"({"group_id":"g1","sender_id":"u1"})");
        // A number is not converted to text for an id, unlike the elements of hidden_for, where 7
        // becomes "7".
        QTest::newRow("numeric id") << QByteArray(R"({"id":5,"group_id":"g1","sender_id":"u1"})");
        QTest::newRow("null group") << QByteArray(R"({"id":"m1","group_id":null,"sender_id":"u1"})");
        QTest::newRow("no sender") << QByteArray(R"({"id":"m1","group_id":"g1"})");
    }

    // The parser must answer with an empty optional, not with a message whose id is blank.
    void requiredColumns()
    {
        QFETCH(QByteArray, row);
        QVERIFY(!Message::fromJson(obj(row)));
    }

    // Covers the lenient side of the parser: outside the three ids, a missing, null or mistyped
    // column takes its default and the message survives. The expected columns state the value
    // after that fallback.
    void defaults_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<int>("metadataKeys");
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<bool>("editedAtSet");

        // Holds the required ids without the surrounding braces, so that a row can append further
        // columns, starting with a comma, before it closes the object.
        const QByteArray base = R"("id":"m1","group_id":"g1","sender_id":"u1")";
        // With nothing but the ids, the content is empty, the type is "text" and the sender gets
        // the general display name that also stands in for unusable profiles below.
        QTest::newRow("bare row") << QByteArray("{" + base + "}") << "" << "text" << 0 << "Người dùng" << false;
        QTest::newRow("nulls") << QByteArray("{" + base +
                                             R"(,"content":null,"content_type":null,"metadata":null,"profiles":null, "recalled":null,"hidden_for":null,"message_reactions":null})")
                               << "" << "text" << 0 << "Người dùng" << false;
        // Metadata that is not an object, be it a list or a text, reads as an empty object, so
        // code that looks up keys needs no type check.
        QTest::newRow("metadata list") << QByteArray("{" + base + R"(,"metadata":[1,2]})") << "" << "text" << 0
                                       << "Người dùng" << false;
        QTest::newRow("metadata text") << QByteArray("{" + base + R"(,"metadata":"a=1"})") << "" << "text" << 0
                                       << "Người dùng" << false;
        QTest::newRow("metadata map") << QByteArray("{" + base + R"(,"metadata":{"a":1,"b":"x"}})") << "" << "text"
                                      << 2 << "Người dùng" << false;
        QTest::newRow("malformed profiles") << QByteArray("{" + base + R"(,"profiles":"Bình"})") << "" << "text" << 0
                                            << "Người dùng" << false;
        QTest::newRow("profile name mistyped") << QByteArray("{" + base + R"(,"profiles":{"display_name":5}})") << ""
                                               << "text" << 0 << "Người dùng" << false;
        QTest::newRow("profile without name") << QByteArray("{" + base + R"(,"profiles":{"avatar_url":null}})") << ""
                                              << "text" << 0 << "Người dùng" << false;
        QTest::newRow("content mistyped") << QByteArray("{" + base + R"(,"content":12,"content_type":true})") << ""
                                          << "text" << 0 << "Người dùng" << false;
        // A bad edit time costs only that field. Edit history is stricter: there an unreadable
        // edited_at rejects the entry.
        QTest::newRow("edited_at unparseable") << QByteArray("{" + base + R"(,"edited":true,"edited_at":"sớm"})")
                                               << "" << "text" << 0 << "Người dùng" << false;
        // The time is read even though the row has no edited flag; the two columns do not depend
        // on each other.
        QTest::newRow("edited_at valid") << QByteArray("{" + base + R"(,"edited_at":"2025-03-01T00:00:00Z"})") << ""
                                         << "text" << 0 << "Người dùng" << true;
    }

    void defaults()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, content);
        QFETCH(QString, contentType);
        QFETCH(int, metadataKeys);
        QFETCH(QString, senderName);
        QFETCH(bool, editedAtSet);
        const std::optional<Message> m = Message::fromJson(obj(row));
        QVERIFY(m);
        QCOMPARE(m->content(), content);
        QCOMPARE(m->contentType(), contentType);
        QCOMPARE(m->metadata().size(), metadataKeys);
        QCOMPARE(m->sender().displayName(), senderName);
        QCOMPARE(m->editedAt().has_value(), editedAtSet);
        // The edited flag is left out of this check because one row of the table sets it.
        QVERIFY(!m->recalled() && !m->pinned());
        QVERIFY(!m->replyTo());
        QVERIFY(m->reactions().isEmpty());
        QVERIFY(!m->isPending());
    }

    // Elements that are not text are converted, not skipped, so the list keeps its length and
    // order; even null takes a place, as the word "null".
    void hiddenForElementsBecomeText()
    {
        // Whole numbers must come out without a decimal part: 7 gives "7", while 2.5 keeps its
        // fraction.
        const auto m = Message::fromJson(obj(R"({"id":"m1","group_id":"g1","sender_id":"u1", "hidden_for":["u2", 7, 2.5, true, null]})"));
        QVERIFY(m);
        QCOMPARE(m->hiddenFor(), (QStringList{u"u2"_qs, u"7"_qs, u"2.5"_qs, u"true"_qs, u"null"_qs}));
    }

    // The content type decides how metadata is read. A single attachment comes from top-level keys
    // through file(), an image album from the "files" list through files(), and at most one of the
    // two is expected per row.
    void contentTypes_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("multiImage");
        QTest::addColumn<QString>("fileName");  // of file(); empty: none
        QTest::addColumn<int>("albumSize");     // of files(); -1: none

        // Attachment keys without braces, to be used alone as a single file or combined with a
        // "files" list in the same object.
        const QByteArray one = R"("file_name":"bao-cao.png","file_size":48213,"mime_type":"image/png", "url":"https://cdn.kestrovane.local/chat/g1/bao-cao.png","width":800,"height":600)";
        // Returns the row as compact JSON bytes, which the test parses again through obj().
        // Metadata that is not valid JSON would turn into an empty object here without stopping
        // the run, so a typo in a row shows up only as an unexpected result.
        auto row = [](const char *type, const QByteArray &metadata) {
            QJsonObject o = obj(R"({"id":"m1","group_id":"g1","sender_id":"u1","content":"x"})");
            o.insert(u"content_type"_qs, QString::fromLatin1(type));
            o.insert(u"metadata"_qs, QJsonDocument::fromJson(metadata).object());
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        QTest::newRow("text") << row("text", "{}") << false << "" << -1;
        // File keys on a text message are ignored: the type is consulted before the metadata.
        QTest::newRow("text with file keys") << row("text", "{" + one + "}") << false << "" << -1;
        QTest::newRow("html") << row("html", "{}") << false << "" << -1;
        QTest::newRow("image") << row("image", "{" + one + "}") << false << "bao-cao.png" << -1;
        // An image whose metadata is empty yields no file name at all, whereas the video row with
        // an unusable list below gets the fallback name.
        QTest::newRow("image without metadata") << row("image", "{}") << false << "" << -1;
        // Elements of the list are counted even when they are empty objects, so two named files
        // and {} make an album of three.
        QTest::newRow("album") << row("image", R"({"files":[{"file_name":"a.jpg"},{"file_name":"b.jpg"},{}],"caption":"Ảnh"})")
                               << true << "" << 3;
        // The album list wins over top-level file keys.
        QTest::newRow("album with top-level keys") << row("image", "{" + one + R"(,"files":[{"file_name":"a.jpg"}]})")
                                                   << true << "" << 1;
        // A "files" value that is not a list does not make an album, and the top-level keys are
        // used as for an ordinary image.
        QTest::newRow("files not a list") << row("image", "{" + one + R"(,"files":"a.jpg"})") << false << "bao-cao.png"
                                          << -1;
        QTest::newRow("video") << row("video", R"({"file_name":"demo.mp4","duration_ms":12000})") << false << "demo.mp4"
                               << -1;
        QTest::newRow("file") << row("file", R"({"file_name":"ke-hoach-q2.pdf"})") << false << "ke-hoach-q2.pdf" << -1;
        QTest::newRow("audio") << row("audio", R"({"file_name":"ghi-am.m4a"})") << false << "ghi-am.m4a" << -1;
        // Only images form albums. For a video the list is passed over, and since no top-level
        // file_name exists the attachment is called "file".
        QTest::newRow("video album is no album") << row("video", R"({"files":[{"file_name":"a.mp4"}]})") << false
                                                 << "file" << -1;
        QTest::newRow("poll") << row("poll", "{}") << false << "" << -1;
        QTest::newRow("system") << row("system", R"({"poll_message_id":"m0"})") << false << "" << -1;
        QTest::newRow("task_action") << row("task_action", R"({"kind":"task_done","task_id":"t1"})") << false << ""
                                     << -1;
    }

    void contentTypes()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, multiImage);
        QFETCH(QString, fileName);
        QFETCH(int, albumSize);
        const std::optional<Message> m = Message::fromJson(obj(row));
        QVERIFY(m);
        QCOMPARE(m->isMultiImage(), multiImage);
        // A message without an attachment is mapped to the empty string, matching the convention
        // of the table.
        QCOMPARE(m->file() ? m->file()->fileName() : QString(), fileName);
        // The size is -1 when there is no list, which keeps that case distinct from a list with
        // zero elements.
        QCOMPARE(m->files() ? int(m->files()->size()) : -1, albumSize);
    }

    // The target is taken from the reply_comment key of the metadata and not from the reply_to
    // column. An empty text or a number counts as no target.
    void topicReplyTo_data()
    {
        QTest::addColumn<QByteArray>("metadata");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id") << QByteArray(R"({"reply_comment":"c9"})") << "c9";
        QTest::newRow("empty") << QByteArray(R"({"reply_comment":""})") << "";
        QTest::newRow("number") << QByteArray(R"({"reply_comment":42})") << "";
        QTest::newRow("absent") << QByteArray("{}") << "";
    }

    void topicReplyTo()
    {
        QFETCH(QByteArray, metadata);
        QFETCH(QString, expected);
        // The metadata is pasted in as raw JSON, so its type reaches the parser exactly as the
        // table wrote it.
        const auto m = Message::fromJson(obj(R"({"id":"m1","group_id":"g1","sender_id":"u1","metadata":)" + metadata + "}"));
        QVERIFY(m);
        QCOMPARE(m->topicReplyTo().value_or(QString()), expected);
        // Rules out an optional that holds an empty string, which the comparison above cannot see.
        QCOMPARE(m->topicReplyTo().has_value(), !expected.isEmpty());
    }

    // Six keys have glyphs of their own; other text is shown as the question mark U+2754, so a
    // reaction row cannot put words or markup of its choosing where a glyph belongs.
    void reactionKeysHaveTheirGlyphs_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("glyph");
        QTest::newRow("thumbs_up") << "thumbs_up" << u"👍"_qs;
        // The glyph is two code points, the heart and the variation selector that asks for its
        // emoji form. Dropping the second would fail this comparison.
        QTest::newRow("heart") << "heart" << u"\u2764\uFE0F"_qs;
        QTest::newRow("laugh") << "laugh" << u"😂"_qs;
        QTest::newRow("wow") << "wow" << u"😮"_qs;
        QTest::newRow("sad") << "sad" << u"😢"_qs;
        QTest::newRow("angry") << "angry" << u"😡"_qs;
        // A known glyph sent in place of its key is accepted and comes back unchanged.
        QTest::newRow("a key's own glyph") << "👍" << u"👍"_qs;
        QTest::newRow("another emoji") << "🎉" << u"\u2754"_qs;
        QTest::newRow("markup") << "<img src=\"https://x.vn/a.png\">" << u"\u2754"_qs;
        QTest::newRow("words") << "Xem tại evil.vn" << u"\u2754"_qs;
    }

    void reactionKeysHaveTheirGlyphs()
    {
        QFETCH(QString, key);
        QFETCH(QString, glyph);
        QCOMPARE(reactionGlyph(key), glyph);
        // The order matters as well as the contents: reactionGroups arranges known reactions in
        // this sequence.
        QCOMPARE(reactionKeys(), (QStringList{u"thumbs_up"_qs, u"heart"_qs, u"laugh"_qs, u"wow"_qs, u"sad"_qs,
                                              u"angry"_qs}));
    }

    // The three lists run in parallel, with one entry for each expected group. "me" is the user
    // from whose side the mine flag is computed.
    void reactionsGroupInKeyOrder_data()
    {
        QTest::addColumn<QByteArray>("reactions");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("keys");    // in display order
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<bool>>("mine");

        QTest::newRow("none") << QByteArray("[]") << "u1" << QStringList() << QList<int>() << QList<bool>();
        // Arrival is angry, heart, thumbs_up, heart. Grouping gives thumbs_up 1, heart 2 (u2 and
        // u4) and angry 1, and since "me" is u4 only the heart group is marked as mine.
        QTest::newRow("table order, not arrival order")
            << QByteArray(R"([{"emoji":"angry","user_id":"u1"},{"emoji":"heart","user_id":"u2"}, {"emoji":"thumbs_up","user_id":"u3"},{"emoji":"heart","user_id":"u4"}])")
            << "u4" << QStringList{u"thumbs_up"_qs, u"heart"_qs, u"angry"_qs} << QList<int>{1, 2, 1}
            << QList<bool>{false, true, false};
        // Keys outside the table follow the known ones. Their place is set by first appearance, so
        // the two party reactions form one group ahead of the fire, although the second one
        // arrives last.
        QTest::newRow("unknown keys last, in arrival order")
            << QByteArray(R"([{"emoji":"🎉","user_id":"u1"},{"emoji":"sad","user_id":"u2"}, {"emoji":"🔥","user_id":"u3"},{"emoji":"🎉","user_id":"u4"}])")
            << "u9" << QStringList{u"sad"_qs, u"🎉"_qs, u"🔥"_qs} << QList<int>{1, 2, 1}
            << QList<bool>{false, false, false};
        // Of the five elements only the first has text in both emoji and user_id. The others lack
        // a user, have a null emoji, are a bare string or have a numeric user, and none of them
        // adds to the count.
        QTest::newRow("rows that are not reactions are skipped")
            << QByteArray(R"([{"emoji":"wow","user_id":"u1"},{"emoji":"wow"},{"user_id":"u3","emoji":null}, "wow",{"emoji":"wow","user_id":7}])")
            << "u1" << QStringList{u"wow"_qs} << QList<int>{1} << QList<bool>{true};
    }

    void reactionsGroupInKeyOrder()
    {
        QFETCH(QByteArray, reactions);
        QFETCH(QString, me);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, counts);
        QFETCH(QList<bool>, mine);
        const auto m = Message::fromJson(
            obj(R"({"id":"m1","group_id":"g1","sender_id":"u1","message_reactions":)" + reactions + "}"));
        QVERIFY(m);
        const QList<ReactionGroup> groups = m->reactionGroups(me);
        QStringList gotKeys;
        QList<int> gotCounts;
        QList<bool> gotMine;
        for (const ReactionGroup &g : groups) {
            gotKeys << g.key;
            gotCounts << g.count();
            gotMine << g.mine;
            // A group carries the same glyph as the stand-alone lookup, which for unknown keys is
            // the question mark, while g.key still holds what was sent.
            QCOMPARE(g.glyph, reactionGlyph(g.key));
            // Names and ids are matched by position. The rows here have no profiles, so a reaction
            // without a name still has to take an entry in displayNames.
            QCOMPARE(g.displayNames.size(), g.userIds.size());
        }
        QCOMPARE(gotKeys, keys);
        QCOMPARE(gotCounts, counts);
        QCOMPARE(gotMine, mine);
    }

    // reactionOf looks up a user's reaction by user id and gives an empty optional for someone who
    // has not reacted.
    void reactionCarriesTheReactingUser()
    {
        const auto m = Message::fromJson(obj(kFullRow));
        QVERIFY(m);
        const std::optional<MessageReaction> r = m->reactionOf(u"a0000000-0000-4000-8000-000000000002"_qs);
        QVERIFY(r);
        QCOMPARE(r->emoji(), u"heart");
        QCOMPARE(r->glyph(), u"\u2764\uFE0F");
        QCOMPARE(r->displayName(), std::optional<QString>(u"Trần Thị Bình"_qs));
        // The profile has a null avatar_url, which reads as no URL.
        QVERIFY(!r->avatarUrl());
        QVERIFY(!m->reactionOf(u"nobody"_qs));
        // A reaction row must name its message: the message parser supplies it.
        QVERIFY(!MessageReaction::fromJson(obj(R"({"emoji":"heart","user_id":"u1"})")));
        QVERIFY(MessageReaction::fromJson(obj(R"({"message_id":"m1","emoji":"heart","user_id":"u1"})")));
    }

    // A quoted row needs only its id; the remaining columns fall back to the same defaults as in a
    // full message.
    void replyInfo_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("displayName");

        QTest::newRow("full") << QByteArray(R"({"id":"q1","content":"Chào","content_type":"html","sender_id":"u2", "profiles":{"display_name":"Trần Thị Bình"}})")
                              << true << "Chào" << "html" << "Trần Thị Bình";
        QTest::newRow("nulls") << QByteArray(R"({"id":"q1","content":null,"content_type":null,"profiles":null})")
                               << true << "" << "text" << "Người dùng";
        QTest::newRow("profile without name") << QByteArray(R"({"id":"q1","profiles":{"display_name":null}})") << true
                                              << "" << "text" << "Người dùng";
        QTest::newRow("no id") << QByteArray(R"({"content":"x"})") << false << "" << "" << "";
    }

    void replyInfo()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, valid);
        QFETCH(QString, content);
        QFETCH(QString, contentType);
        QFETCH(QString, displayName);
        const std::optional<ReplyInfo> r = ReplyInfo::fromQuotedRow(obj(row));
        QCOMPARE(r.has_value(), valid);
        // For a refused row the other columns are placeholders with nothing to compare against.
        if (!r)
            return;
        QCOMPARE(r->id(), u"q1");
        QCOMPARE(r->content(), content);
        QCOMPARE(r->contentType(), contentType);
        QCOMPARE(r->displayName(), displayName);
    }

    // Follows a quote from a loaded message into the reply: build the ReplyInfo from the quoted
    // message, parse a reply that holds just the id, then attach the info.
    void replyInfoFromALoadedMessage()
    {
        const auto quoted = Message::fromJson(obj(kFullRow));
        QVERIFY(quoted);
        const ReplyInfo r = ReplyInfo::fromMessage(*quoted);
        // The display name comes from the quoted message's sender profile, not from its sender id.
        QCOMPARE(r, ReplyInfo(quoted->id(), quoted->content(), u"text"_qs, u"Lê Văn Cường"_qs));
        QJsonObject replyRow = obj(R"({"id":"m2","group_id":"g1","sender_id":"u1"})");
        replyRow.insert(u"reply_to"_qs, quoted->id());
        const auto reply = Message::fromJson(replyRow);
        QVERIFY(reply);
        QVERIFY(!reply->replyInfo()); // never read from the row
        // withReplyInfo returns a new message, so the result has to be kept; calling it without
        // using the return value would leave the reply as it was.
        const Message enriched = reply->withReplyInfo(r);
        QCOMPARE(enriched.replyInfo(), std::optional<ReplyInfo>(r));
        QVERIFY(enriched.hasReplyInfo());
    }

    // Each with-method returns a changed copy, which is what lets the calls be chained. The
    // replaced values differ from the fixture except for the edited flag, which is already true
    // there.
    void copyWithKeepsIdentity()
    {
        const auto m = Message::fromJson(obj(kFullRow));
        QVERIFY(m);
        const Message c = m->withContent(u"Đã sửa"_qs)
                              .withContentType(u"html"_qs)
                              .withMetadata(QJsonObject{{u"caption"_qs, u"c"_qs}})
                              .withRecalled(true)
                              .withPinned(false)
                              .withEdited(true)
                              .withEditedAt(utc(2025, 3, 6, 0, 0))
                              .withSender(MiniProfile(u"u3"_qs, u"Cường"_qs))
                              .withReactions({});
        QCOMPARE(c.content(), u"Đã sửa");
        QCOMPARE(c.contentType(), u"html");
        QCOMPARE(c.metadata().value(u"caption").toString(), u"c");
        QVERIFY(c.recalled() && !c.pinned() && c.edited());
        QCOMPARE(c.editedAt(), std::optional<QDateTime>(utc(2025, 3, 6, 0, 0)));
        QCOMPARE(c.sender().displayName(), u"Cường");
        QVERIFY(c.reactions().isEmpty());
        QCOMPARE(c.id(), m->id());
        QCOMPARE(c.groupId(), m->groupId());
        QCOMPARE(c.senderId(), m->senderId());
        // The fields from here to createdAtRaw were not named in the chain and must come through
        // all nine copies unchanged.
        QCOMPARE(c.replyTo(), m->replyTo());
        QCOMPARE(c.hiddenFor(), m->hiddenFor());
        QCOMPARE(c.createdAt(), m->createdAt());
        // A page cursor may be taken from an edited or recalled copy, so the exact text has to
        // survive copying along with the parsed time.
        QCOMPARE(c.createdAtRaw(), m->createdAtRaw());
        // The original is untouched.
        QCOMPARE(m->content(), u"Khách hàng vừa xác nhận đơn hàng.");
    }

    // Writes the parsed message out and parses it again. A column that toJson leaves out or writes
    // in another form shows up as a difference, as far as the equality operator compares it.
    void rowRoundTrips()
    {
        const auto m = Message::fromJson(obj(kFullRow));
        QVERIFY(m);
        const auto again = Message::fromJson(m->toJson());
        QVERIFY(again);
        QCOMPARE(*again, *m);
    }

    void pendingIdsAreUniqueWithinAMillisecond()
    {
        // The clock stands still: every send happens in the same millisecond.
        const QString prefix = u"pending_"_qs + QString::number(kv::clock().nowMs()) + u'_';
        // The set drops duplicates, so its size equals the number of calls only if no id was
        // handed out twice. With the time part identical, the difference has to come from what
        // follows the prefix.
        QSet<QString> ids;
        for (int i = 0; i < 50; ++i) {
            const QString id = Message::newPendingId();
            QVERIFY2(id.startsWith(prefix), qPrintable(id));
            QVERIFY(Message::isPendingId(id));
            ids.insert(id);
        }
        QCOMPARE(ids.size(), 50);

        const ReplyInfo quoted(u"q1"_qs, u"Chào"_qs, u"text"_qs, u"Bình"_qs);
        // The first message is a reply with its quote already attached; the second has neither.
        // Both share group, sender and text, so distinct ids cannot come from the contents.
        const Message a = Message::pending(u"g1"_qs, u"u1"_qs, MiniProfile(std::nullopt, u"Bạn"_qs), u"Xin chào"_qs,
                                           u"text"_qs, {}, u"q1"_qs, quoted);
        const Message b = Message::pending(u"g1"_qs, u"u1"_qs, MiniProfile(std::nullopt, u"Bạn"_qs), u"Xin chào"_qs,
                                           u"text"_qs, {}, std::nullopt, std::nullopt);
        QVERIFY(a.id() != b.id());
        QVERIFY(a.isPending());
        // Exact equality works because the fake clock does not advance between the calls. The kv::
        // qualifier keeps this apart from the C library's clock().
        QCOMPARE(a.createdAt(), kv::clock().now());
        QCOMPARE(a.createdAt().timeSpec(), Qt::LocalTime);
        QCOMPARE(a.replyInfo(), std::optional<ReplyInfo>(quoted));
        QCOMPARE(a.sender().displayName(), u"Bạn");
        QVERIFY(!a.recalled() && !a.pinned() && !a.edited() && !a.editedAt() && a.reactions().isEmpty());
        // An id in the backend's form lacks the prefix and must not be taken for a pending one.
        QVERIFY(!Message::isPendingId(u"c0000000-0000-4000-8000-000000000001"_qs));
    }

    // Reads through the meta-object, the route QML takes. Property names are plain strings there,
    // so renaming one compiles without complaint and is noticed only at run time.
    void qmlReadsTheProperties()
    {
        const auto m = Message::fromJson(obj(kFullRow));
        QVERIFY(m);
        const QMetaObject &mo = Message::staticMetaObject;
        // Message is a gadget and not a QObject, so readOnGadget is given the address of the value
        // itself. An unknown name yields an invalid QVariant, which converts to an empty text,
        // zero or false.
        auto read = [&](const char *name) {
            const int i = mo.indexOfProperty(name);
            return i < 0 ? QVariant() : mo.property(i).readOnGadget(&*m);
        };
        QCOMPARE(read("content").toString(), m->content());
        QCOMPARE(read("replyTo").toString(), u"c0000000-0000-4000-8000-000000000002");
        // The metadata has to convert to a map for QML, so that its keys can be looked up there.
        QCOMPARE(read("metadata").toMap().value(u"forwarded"_qs).toBool(), true);
        QCOMPARE(read("sender").value<MiniProfile>().displayName(), u"Lê Văn Cường");
        QCOMPARE(read("reactions").value<QList<MessageReaction>>().size(), 2);
        QCOMPARE(read("hasReplyInfo").toBool(), false);
    }

    // Options come either as a bare text or as an object with text and author. Both are written
    // back in the object form, which writtenKeys describes.
    void pollOptions_data()
    {
        QTest::addColumn<QByteArray>("option"); // wrapped in a list to parse as JSON
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("by");        // empty: none
        QTest::addColumn<QStringList>("writtenKeys");

        QTest::newRow("bare text") << QByteArray(R"(["Có"])") << "Có" << "" << QStringList{u"text"_qs};
        QTest::newRow("object with by") << QByteArray(R"([{"text":"Có","by":"u1"}])") << "Có" << "u1"
                                        << QStringList{u"by"_qs, u"text"_qs};
        QTest::newRow("object without by") << QByteArray(R"([{"text":"Không"}])") << "Không" << ""
                                           << QStringList{u"text"_qs};
        // The text key is written even when it was absent on reading; only "by" may be left out.
        QTest::newRow("object without text") << QByteArray(R"([{"by":"u1"}])") << "" << "u1"
                                             << QStringList{u"by"_qs, u"text"_qs};
        // An element that is neither text nor object becomes an option with empty text, so parsing
        // an option cannot fail.
        QTest::newRow("number") << QByteArray("[3]") << "" << "" << QStringList{u"text"_qs};
        QTest::newRow("null") << QByteArray("[null]") << "" << "" << QStringList{u"text"_qs};
    }

    void pollOptions()
    {
        QFETCH(QByteArray, option);
        QFETCH(QString, text);
        QFETCH(QString, by);
        QFETCH(QStringList, writtenKeys);
        const PollOption o = PollOption::fromJson(QJsonDocument::fromJson(option).array().at(0));
        QCOMPARE(o.text(), text);
        QCOMPARE(o.by().value_or(QString()), by);
        QCOMPARE(o.by().has_value(), !by.isEmpty());
        // QJsonObject returns its keys in sorted order, so the expected lists name "by" before
        // "text".
        QCOMPARE(o.toJson().keys(), writtenKeys);
    }

    // One poll with every column in use and one with the two required ids, followed by rows that
    // each lack one of those ids.
    void pollRow()
    {
        const auto p = Poll::fromJson(obj(R"({"id":"p1","message_id":"m1","question":"Đi ăn trưa ở đâu?", "options":["Cơm tấm",{"text":"Phở","by":"u2"},7],"multiple_choice":true,"anonymous":null, "created_by":"u1","expires_at":"2025-03-06T00:00:00Z"})"));
        QVERIFY(p);
        QCOMPARE(p->question(), u"Đi ăn trưa ở đâu?");
        QCOMPARE(p->options().size(), 3);
        QCOMPARE(p->options().at(1), PollOption(u"Phở"_qs, u"u2"_qs));
        // The 7 in the list is not dropped but held as an empty option, so the positions of the
        // options stay as they were sent.
        QCOMPARE(p->options().at(2), PollOption());
        // A null anonymous reads as false, whereas the missing permission to add options reads as
        // true.
        QVERIFY(p->multipleChoice() && !p->anonymous() && p->allowAddOptions());
        QCOMPARE(p->createdBy(), u"u1");
        QCOMPARE(p->expiresAt(), std::optional<QDateTime>(utc(2025, 3, 6, 0, 0)));
        QCOMPARE(Poll::fromJson(p->toJson()), p);

        const auto bare = Poll::fromJson(obj(R"({"id":"p2","message_id":"m2"})"));
        QVERIFY(bare);
        QVERIFY(bare->question().isEmpty() && bare->options().isEmpty() && bare->createdBy().isEmpty());
        QVERIFY(!bare->multipleChoice() && !bare->anonymous() && bare->allowAddOptions() && !bare->expiresAt());
        QVERIFY(!Poll::fromJson(obj(R"({"id":"p3"})")));
        QVERIFY(!Poll::fromJson(obj(R"({"message_id":"m3"})")));
    }

    // Besides times on both sides of the clock, the table has polls with no usable expiry, which
    // count as open.
    void pollExpiry_data()
    {
        QTest::addColumn<QJsonValue>("expiresAt");
        QTest::addColumn<bool>("expired");
        // The clock stands at 2025-03-05 08:00 UTC.
        QTest::newRow("past") << QJsonValue(u"2025-03-05T07:59:59Z"_qs) << true;
        QTest::newRow("future") << QJsonValue(u"2025-03-05T08:00:01Z"_qs) << false;
        // 14:59 at +07:00 is 07:59 UTC, one minute before the clock. Comparing the written hours
        // without the offset would put it in the future.
        QTest::newRow("past in another zone") << QJsonValue(u"2025-03-05T14:59:00+07:00"_qs) << true;
        QTest::newRow("none") << QJsonValue(QJsonValue::Null) << false;
        // An expiry that cannot be read is treated like none, so it neither rejects the poll nor
        // closes it.
        QTest::newRow("unreadable") << QJsonValue(u"mai"_qs) << false;
    }

    void pollExpiry()
    {
        QFETCH(QJsonValue, expiresAt);
        QFETCH(bool, expired);
        QJsonObject row{{u"id"_qs, u"p1"_qs}, {u"message_id"_qs, u"m1"_qs}};
        row.insert(u"expires_at"_qs, expiresAt);
        const auto p = Poll::fromJson(row);
        QVERIFY(p);
        QCOMPARE(p->isExpired(), expired);
    }

    // Poll id and user are required. The option index is lenient: anything that is not a number
    // reads as 0, so a vote with a missing index cannot be told from one for index 0.
    void pollVotes_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("optionIndex");
        QTest::addColumn<QString>("displayName");

        QTest::newRow("whole number as double") << QByteArray(R"({"poll_id":"p1","user_id":"u1","option_index":2.0, "profiles":{"display_name":"Bình","avatar_url":null}})")
                                                << true << qint64(2) << "Bình";
        // The fraction is cut off, not rounded: 1.9 gives 1.
        QTest::newRow("fraction truncated") << QByteArray(R"({"poll_id":"p1","user_id":"u1","option_index":1.9})")
                                            << true << qint64(1) << "";
        QTest::newRow("missing index") << QByteArray(R"({"poll_id":"p1","user_id":"u1"})") << true << qint64(0) << "";
        // Digits inside a text are not converted, so "2" gives index 0 and not 2.
        QTest::newRow("index as text") << QByteArray(R"({"poll_id":"p1","user_id":"u1","option_index":"2"})") << true
                                       << qint64(0) << "";
        QTest::newRow("no poll id") << QByteArray(R"({"user_id":"u1","option_index":1})") << false << qint64(0) << "";
        QTest::newRow("no user") << QByteArray(R"({"poll_id":"p1","option_index":1})") << false << qint64(0) << "";
    }

    void pollVotes()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, valid);
        QFETCH(qint64, optionIndex);
        QFETCH(QString, displayName);
        const auto v = PollVote::fromJson(obj(row));
        QCOMPARE(v.has_value(), valid);
        if (!v)
            return;
        QCOMPARE(v->optionIndex(), optionIndex);
        QCOMPARE(v->displayName().value_or(QString()), displayName);
    }

    // Pins the number, the keys and the order of the stickers, because the checks by position
    // further down depend on that order.
    void stickerTable()
    {
        const QList<StatusSticker> &all = statusStickers();
        QCOMPARE(all.size(), 18);
        QStringList keys;
        for (const StatusSticker &s : all)
            keys << s.key();
        QCOMPARE(keys, (QStringList{u"got_it"_qs, u"ok"_qs, u"confirm"_qs, u"agree"_qs, u"done"_qs, u"noted"_qs,
                                    u"processing"_qs, u"waiting"_qs, u"thanks"_qs, u"not_understand"_qs,
                                    u"invalid"_qs, u"hurry"_qs, u"asap"_qs, u"reminder"_qs, u"urgent"_qs,
                                    u"disagree"_qs, u"reject"_qs, u"dont_do"_qs}));
        // The preview is the emoji, a blank and the label; stickerMessage relies on the same form.
        QCOMPARE(all.at(0).previewText(), u"👌 Đã hiểu");
        // Base symbol followed by the emoji variation selector.
        QCOMPARE(all.at(2).emoji(), u"\u2714\uFE0F");
        QCOMPARE(all.at(10).emoji(), u"\u26A0\uFE0F");
        // Colours are ARGB values with the alpha in the top byte, so 0xFF at the front means
        // opaque.
        QCOMPARE(all.at(12).color(), 0xFFE53935u);
    }

    void stickerByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("label");
        QTest::newRow("ok") << "ok" << false << "OK";
        // The lookup is case sensitive: "OK" is this sticker's label, while its key is "ok".
        QTest::newRow("keys match exactly") << "OK" << true << "";
        QTest::newRow("last") << "dont_do" << false << "Đừng làm thế";
        // Reaction keys and sticker keys are separate tables; this one belongs to the reactions.
        QTest::newRow("unknown") << "thumbs_up" << true << "";
        QTest::newRow("no key") << QString() << true << "";
    }

    void stickerByKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, none);
        QFETCH(QString, label);
        // A null QString in the table stands for passing no key at all. The kv:: qualifier is
        // required, since the unqualified name would find this test slot instead of the function.
        const std::optional<StatusSticker> s = kv::stickerByKey(key.isNull() ? std::nullopt : std::optional(key));
        QCOMPARE(!s.has_value(), none);
        if (s)
            QCOMPARE(s->label(), label);
    }

    // A sticker travels as an ordinary message whose metadata names the key, with the preview text
    // as its content.
    void stickerMessage()
    {
        const auto m = Message::fromJson(obj(R"({"id":"m1","group_id":"g1","sender_id":"u1","content":"✅ OK", "metadata":{"kind":"sticker","sticker":"ok"}})"));
        QVERIFY(m && m->statusSticker());
        QCOMPARE(m->statusSticker()->previewText(), m->content());
        // The sticker key alone is not enough: with another kind the same key must not produce a
        // sticker.
        const auto other = Message::fromJson(obj(R"({"id":"m1","group_id":"g1","sender_id":"u1", "metadata":{"kind":"task","sticker":"ok"}})"));
        QVERIFY(other && !other->statusSticker());
    }

    // For the green row, 20 % black scales each channel by 0.8: 0x0E is 14, giving 11.2 and so
    // 0x0B. With white, 14 + 241 × 87/255 is about 96.2, hence 0x60. The alpha stays at 0xFF.
    void stickerColours_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<quint32>("onLight");
        QTest::addColumn<quint32>("onDark");
        // 0x33 (20 %) black and 0x57 (about 34 %) white laid over each colour, rounded.
        QTest::newRow("green") << 0xFF0E9F5Du << 0xFF0B7F4Au << 0xFF60C094u;
        // This row shows that channels are rounded and not cut off: 0x39 is 57, and 57 × 0.8 =
        // 45.6 must give 46, which is 0x2E.
        QTest::newRow("red") << 0xFFE53935u << 0xFFB72E2Au << 0xFFEE7D7Au;
    }

    void stickerColours()
    {
        QFETCH(quint32, colour);
        QFETCH(quint32, onLight);
        QFETCH(quint32, onDark);
        const StatusSticker s(u"x"_qs, u"X"_qs, u"x"_qs, colour);
        QCOMPARE(s.labelOnLight(), onLight);
        QCOMPARE(s.labelOnDark(), onDark);
        // The argument says whether the background is dark, so true selects the lightened variant.
        QCOMPARE(s.labelColor(false), onLight);
        QCOMPARE(s.labelColor(true), onDark);
        // The two ends of the opacity range: at 1.0 the background vanishes behind the colour, and
        // at 0.0 the background is returned as it was.
        QCOMPARE(s.tintOn(0xFFFFFFFFu, 1.0), colour);
        QCOMPARE(s.tintOn(0xFF202020u, 0.0), 0xFF202020u);
        QCOMPARE(StatusSticker::argbName(colour).size(), 9);
    }

    // An entry needs an id, an old text and a readable time. The author and the message id may be
    // missing, as the row with the empty old text shows.
    void editHistory_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("valid");
        QTest::newRow("row") << QByteArray(R"({"id":"h1","message_id":"m1","old_content":"Bản cũ", "edited_by":"u1","edited_at":"2025-03-01T03:21:39.370371+00:00"})")
                             << true;
        // An empty old text is a real earlier state and is kept, in contrast to the null in the
        // next row.
        QTest::newRow("empty old text") << QByteArray(R"({"id":"h1","old_content":"","edited_at":"2025-03-01T00:00:00Z"})")
                                        << true;
        QTest::newRow("no old text") << QByteArray(R"({"id":"h1","old_content":null,"edited_at":"2025-03-01T00:00:00Z"})")
                                     << false;
        // There is no fallback to the clock here, unlike a message's created_at: an unreadable
        // time rejects the entry.
        QTest::newRow("unreadable time") << QByteArray(R"({"id":"h1","old_content":"x","edited_at":"hôm qua"})") << false;
        QTest::newRow("no id") << QByteArray(R"({"old_content":"x","edited_at":"2025-03-01T00:00:00Z"})") << false;
    }

    void editHistory()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, valid);
        const auto e = EditHistoryEntry::fromJson(obj(row));
        QCOMPARE(e.has_value(), valid);
        if (!e)
            return;
        QCOMPARE(e->id(), u"h1");
        QCOMPARE(e->editedAt().timeSpec(), Qt::LocalTime);
        // The time written by toJson has to parse to the same value again, although the entry
        // holds it as local time.
        QCOMPARE(EditHistoryEntry::fromJson(e->toJson()), e);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The generated moc file has to
// be included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMessageRecords)
#include "tst_message_records.moc"
