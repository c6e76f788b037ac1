// The forwarded copy's one format, who may receive it, the dialog's preview and final toast, and the
// pinned list's preview line.
#include "features/chat/forward/forward_copy.h"
#include "features/chat/pinned/pinned_preview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace tst_forward_copy {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Table-driven checks of free functions that take a message or a chat and return metadata, a row,
// a yes or no, or a text, with no backend or stored state. Each _data slot fills the rows for the
// slot of the same name, and the columns fetched there must match in name and type. Messages and
// chats are built through fromJson(), so the functions get objects parsed as the app's own model
// code parses them. The metadata test feeds its result on into the row builder.
Message message(const QString &type, const QString &content, const QJsonObject &metadata, bool recalled = false)
{
    return Message::fromJson(QJsonObject{{u"id"_s, u"m1"_s},
                                         {u"group_id"_s, u"g1"_s},
                                         {u"sender_id"_s, u"u1"_s},
                                         {u"content"_s, content},
                                         {u"content_type"_s, type},
                                         {u"metadata"_s, metadata},
                                         {u"recalled"_s, recalled},
                                         {u"created_at"_s, u"2025-03-05T08:00:00Z"_s}})
        .value();
}

// Malformed JSON gives an empty object and no error, so a typo in a table row shows up only as a
// failed comparison.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The id doubles as the name. The peer id sits beside "group" rather than inside it, and the key
// is left out altogether when no peer is given.
GroupWithPreview group(const QString &id, const QString &type, const QString &peer = {})
{
    QJsonObject json{{u"group"_s, QJsonObject{{u"id"_s, id}, {u"name"_s, id}, {u"type"_s, type}}}};
    if (!peer.isEmpty())
        json.insert(u"dm_peer_id"_s, peer);
    return GroupWithPreview::fromJson(json).value();
}

} // namespace

class TestForwardCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metadata_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("source");
        QTest::addColumn<QJsonObject>("copy");
        // The copy's caption comes from the first file ("đầu"), not from the source's own "album".
        // File fields that are missing get defaults, such as size 0, while the width is copied
        // only where the source has one. The reply comment is dropped.
        QTest::newRow("album: every file and the first caption")
            << u"image"_s
            << parse("{\"files\":[{\"file_name\":\"a.png\",\"url\":\"https://x/a.png\",\"caption\":\"đầu\",\"width\":10}, {\"file_name\":\"b.png\",\"url\":\"https://x/b.png\",\"caption\":\"sau\"}], \"caption\":\"album\",\"reply_comment\":\"c1\"}")
            << parse("{\"forwarded\":true,\"caption\":\"đầu\", \"files\":[{\"file_name\":\"a.png\",\"file_size\":0,\"mime_type\":\"application/octet-stream\",\"url\":\"https://x/a.png\",\"width\":10,\"caption\":\"đầu\"}, {\"file_name\":\"b.png\",\"file_size\":0,\"mime_type\":\"application/octet-stream\",\"url\":\"https://x/b.png\",\"caption\":\"sau\"}]}");
        // Only keys of the file record survive: "kind" is dropped, a missing name becomes "file",
        // the size 12 is kept, and the old false flag is replaced by true.
        QTest::newRow("a file: its record keys with the record's defaults")
            << u"file"_s << parse("{\"url\":\"https://x/r.pdf\",\"file_size\":12,\"kind\":\"x\",\"forwarded\":false}")
            << parse("{\"forwarded\":true,\"file_name\":\"file\",\"file_size\":12,\"mime_type\":\"application/octet-stream\",\"url\":\"https://x/r.pdf\"}");
        // The kind and the sticker name are dropped, so the copy no longer says that it was a
        // sticker.
        QTest::newRow("a sticker: only the flag") << u"text"_s << parse("{\"kind\":\"sticker\",\"sticker\":\"got_it\"}")
                                                  << parse("{\"forwarded\":true}");
        QTest::newRow("a workflow card: only the flag") << u"text"_s << parse("{\"kind\":\"leave_request\",\"leave_id\":\"l1\"}")
                                                        << parse("{\"forwarded\":true}");
        // The old flag is a string here, and the copy must still carry the boolean true.
        QTest::newRow("a reply comment and an old flag are dropped") << u"text"_s
                                                                     << parse("{\"reply_comment\":\"c\",\"forwarded\":\"yes\",\"poll_message_id\":\"p\"}")
                                                                     << parse("{\"forwarded\":true}");
    }
    void metadata()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, source);
        QFETCH(QJsonObject, copy);
        const Message m = message(type, u"nội dung"_s, source);
        const QJsonObject got = forwardedMetadata(m);
        // QJsonObject keeps its keys sorted, so the order in which a table row lists them does not
        // matter. Comparing the compact text also makes a failure readable.
        QCOMPARE(QJsonDocument(got).toJson(QJsonDocument::Compact), QJsonDocument(copy).toJson(QJsonDocument::Compact));

        const QJsonObject row = forwardedRow(m, u"g2"_s, u"me"_s, got);
        // keys() is sorted, so the expected list must be too. Exactly these five keys may go into
        // the row: the original's id, time and recalled flag stay behind.
        QCOMPARE(row.keys(), (QStringList{u"content"_s, u"content_type"_s, u"group_id"_s, u"metadata"_s, u"sender_id"_s}));
        QCOMPARE(row.value(u"content"_s).toString(), u"nội dung"_s);
        QCOMPARE(row.value(u"content_type"_s).toString(), type);
    }

    void targets_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("offered");
        QTest::newRow("another group") << u"g2"_s << u"normal"_s << QString() << true;
        // Announcement groups are offered like normal ones; of the group types tried here, only
        // "bot" and "topic" are refused.
        QTest::newRow("an announcement group") << u"g3"_s << u"announcement"_s << QString() << true;
        QTest::newRow("the source chat") << u"src"_s << u"normal"_s << QString() << false;
        QTest::newRow("a notification channel") << u"g4"_s << u"bot"_s << QString() << false;
        QTest::newRow("a topic channel") << u"g5"_s << u"topic"_s << QString() << false;
        QTest::newRow("a dm with a locked user") << u"d1"_s << u"dm"_s << u"locked"_s << false;
        QTest::newRow("a dm with anyone else") << u"d2"_s << u"dm"_s << u"active"_s << true;
    }
    void targets()
    {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(QString, peer);
        // A chat is refused when it is the source itself, when its type is "bot" or "topic", or
        // when it is a dm whose peer is in the locked set. QTEST compares the answer with the
        // row's "offered" column.
        QTEST(isForwardTarget(group(id, type, peer), u"src"_s, {u"locked"_s}), "offered");
    }

    void toast_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("succeeded");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << 1 << u"Đã chuyển tiếp tới \"Phòng Kỹ thuật\""_s;
        QTest::newRow("all of three") << 3 << 3 << u"Đã chuyển tiếp tới 3 cuộc trò chuyện"_s;
        QTest::newRow("two of three") << 3 << 2 << u"Đã chuyển tiếp tới 2/3 cuộc trò chuyện"_s;
        QTest::newRow("none") << 3 << 0 << u"Chuyển tiếp thất bại"_s;
        QTest::newRow("the only one failed") << 1 << 0 << u"Chuyển tiếp thất bại"_s;
    }
    // No success gives the failure text, however many were selected. A single selected chat is
    // named, several that all succeed are counted, and a partial result shows both numbers, as in
    // 2/3. The name is passed in each case but appears only for the single chat.
    void toast()
    {
        QFETCH(int, selected);
        QFETCH(int, succeeded);
        QTEST(forwardToastText(selected, succeeded, u"Phòng Kỹ thuật"_s), "text");
    }

    void preview_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("thumbnail");
        // Without a caption the text is counted from the files, three here, and the thumbnail is
        // the first file's address.
        QTest::newRow("album without caption")
            << u"image"_s << u"3 ảnh"_s
            << parse("{\"files\":[{\"url\":\"https://x/1.png\"},{\"url\":\"https://x/2.png\"},{\"url\":\"https://x/3.png\"}]}")
            << u"3 ảnh/video"_s << u"https://x/1.png"_s;
        // A single image has its address at the top level of the metadata, with no files list, and
        // its caption replaces the count.
        QTest::newRow("image with caption") << u"image"_s << u"chú thích"_s
                                            << parse("{\"url\":\"https://x/a.png\",\"caption\":\"chú thích\"}") << u"chú thích"_s
                                            << u"https://x/a.png"_s;
        // Text made only of spaces counts as empty and gets the placeholder; there is no
        // thumbnail.
        QTest::newRow("blank text") << u"text"_s << u"   "_s << QJsonObject() << u"(Tin nhắn trống)"_s << QString();
    }
    void preview()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QJsonObject, metadata);
        const ForwardPreview p = forwardPreview(message(type, content, metadata));
        QTEST(p.text, "text");
        QTEST(p.thumbnailUrl, "thumbnail");
    }

    void pinnedPreview_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("recalled");
        QTest::addColumn<QString>("text");
        // Unlike the forward preview, the pinned line shows the type's label even when the image
        // has text of its own.
        QTest::newRow("image, whatever its caption") << u"image"_s << u"Sơ đồ"_s << false << u"Hình ảnh"_s;
        QTest::newRow("video") << u"video"_s << u"a.mp4"_s << false << u"Video"_s;
        QTest::newRow("file") << u"file"_s << u"a.pdf"_s << false << u"Tệp đính kèm"_s;
        QTest::newRow("audio") << u"audio"_s << u"a.m4a"_s << false << u"Tin nhắn thoại"_s;
        QTest::newRow("poll") << u"poll"_s << u"?"_s << false << u"Bình chọn"_s;
        QTest::newRow("empty text") << u"text"_s << QString() << false << u"(Tin nhắn trống)"_s;
        // Being recalled comes before the content, so the old text must not show through.
        QTest::newRow("recalled") << u"text"_s << u"bí mật"_s << true << u"Tin nhắn đã được thu hồi"_s;
        // Only the tags go; the text between them stays, spaces included.
        QTest::newRow("html without its tags") << u"html"_s << u"<p>Họp <b>thứ Hai</b></p>"_s << false << u"Họp thứ Hai"_s;
    }
    void pinnedPreview()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(bool, recalled);
        // The kv:: prefix is needed because inside the class the plain name means this slot, which
        // takes no arguments.
        QTEST(kv::pinnedPreview(message(type, content, {}, recalled)), "text");
    }
};

} // namespace tst_forward_copy

// The macro defines main(), so it has to stand outside the namespace and name the class in full.
QTEST_GUILESS_MAIN(tst_forward_copy::TestForwardCopy)
#include "tst_forward_copy.moc"
