// The chat media gallery built from the two answers: albums, files, links, hidden and duplicate items.
#include "features/chat/providers/chat_media.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

QJsonValue parse(const char *json)
{
    // Text that does not parse gives a null document, whose array() is empty, so a typo in a
    // literal shows up as rows missing from the result and not as a parse error.
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// Keeps the list's order, so the comparisons below check the order of the items as well as which
// ones are there.
QStringList idsOf(const QList<ChatMediaItem> &items)
{
    QStringList out;
    for (const ChatMediaItem &i : items)
        out << i.id;
    return out;
}

// A fixed clock handed to the builder as its current time, so the fallback for an unreadable date
// can be compared exactly.
const QDateTime kNow(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC);

} // namespace

class TestChatMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs one set of rows through the builder and checks both lists it yields. Pictures and
    // videos share one list in row order, while files go to another; rows with no usable address
    // or hidden for this user appear in neither.
    void albumsPicturesVideosAndFiles()
    {
        // m1 is an album of four entries: the empty address at index 1 and the bare number at
        // index 3 are passed over. The others keep their own index, hence m1_img0 and m1_img2 and
        // not m1_img1. m2 has a single url and no files list, so its item keeps the plain message
        // id. m5 has an empty address, m6 has text where the metadata object belongs, and m7 is
        // hidden for "me".
        const QJsonValue rows = parse("["
        "            {\"id\": \"m1\", \"content_type\": \"image\", \"created_at\": \"2025-03-04T10:00:00Z\","
        "             \"profiles\": {\"display_name\": \"Bình\", \"avatar_url\": \"https://x/b.png\"},"
        "             \"metadata\": {\"files\": [{\"url\": \"https://x/1.png\"}, {\"url\": \"\"}, {\"url\": \"https://x/3.png\"}, 5]}},"
        "            {\"id\": \"m2\", \"content_type\": \"image\", \"created_at\": \"bad\", \"metadata\": {\"url\": \"https://x/single.png\"}},"
        "            {\"id\": \"m3\", \"content_type\": \"video\", \"metadata\": {\"url\": \"https://x/v.mp4\"}},"
        "            {\"id\": \"m4\", \"content_type\": \"file\", \"metadata\": {\"url\": \"https://x/a.pdf\", \"file_name\": \"a.pdf\"}},"
        "            {\"id\": \"m5\", \"content_type\": \"file\", \"metadata\": {\"url\": \"\"}},"
        "            {\"id\": \"m6\", \"content_type\": \"file\", \"metadata\": \"not an object\"},"
        "            {\"id\": \"m7\", \"content_type\": \"image\", \"hidden_for\": [\"me\"], \"metadata\": {\"url\": \"https://x/h.png\"}}]");
        const ChatMediaBundle b = buildChatMediaBundle(rows, QJsonArray(), u"me"_s, kNow);
        QCOMPARE(idsOf(b.media), (QStringList{u"m1_img0"_s, u"m1_img2"_s, u"m2"_s, u"m3"_s}));
        QCOMPARE(idsOf(b.files), QStringList{u"m4"_s});
        QCOMPARE(b.media.first().displayName, u"Bình"_s);
        // m2 carries no profile at all, so its item takes the general name for a user.
        QCOMPARE(b.media.at(2).displayName, u"Người dùng"_s);
        // QDateTime equality compares the moment and not the zone, so this holds on a machine in
        // any time zone.
        QCOMPARE(b.media.at(2).createdAt, kNow.toLocalTime()); // unreadable time: now
        QVERIFY(b.media.at(3).isVideo());
    }

    // Links come out in the order of the rows and, within a row, of the text. These rows carry no
    // time, so the builder relies on the answer being newest first already.
    void linksAreFoundOnceNewestFirst()
    {
        // t1 gives two links, without the full stop and the closing bracket. t2 gives one new
        // link, whose scheme keeps its capitals, while its second address repeats the one from t1
        // and is dropped. t3 is hidden for "me", and t4 has null content, which gives no links.
        const QJsonValue texts = parse("["
        "            {\"id\": \"t1\", \"content\": \"Xem https://a.vn/x. Và (http://b.vn/y) nữa!\"},"
        "            {\"id\": \"t2\", \"content\": \"HTTPS://C.vn/z?q=1, rồi https://a.vn/x\"},"
        "            {\"id\": \"t3\", \"content\": \"ẩn https://hidden.vn\", \"hidden_for\": [\"me\"]},"
        "            {\"id\": \"t4\", \"content\": null}]");
        const ChatMediaBundle b = buildChatMediaBundle(QJsonArray(), texts, u"me"_s, kNow);
        QStringList urls;
        for (const ChatLinkItem &l : b.links)
            urls << l.url;
        QCOMPARE(urls, (QStringList{u"https://a.vn/x"_s, u"http://b.vn/y"_s, u"HTTPS://C.vn/z?q=1"_s}));
    }

    // A formatted message gives the links its bubble shows: its links' targets and the addresses of
    // its visible text, never a closing quote, a hidden picture's address or a script's text.
    void formattedMessagesGiveTheLinksTheyShow_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("links");
        // The visible words hold no address, so the href is the only place this link can come
        // from.
        QTest::newRow("a link") << u"<p>Xem <a href=\"https://a.vn/ke-hoach\">kế hoạch</a></p>"_s
                                << QStringList{u"https://a.vn/ke-hoach"_s};
        // The entity is decoded, so the result is the address that would be opened, with a plain
        // "&".
        QTest::newRow("a target with entities") << u"<a href='https://a.vn/?a=1&amp;b=2'>x</a>"_s
                                                << QStringList{u"https://a.vn/?a=1&b=2"_s};
        QTest::newRow("a picture's address") << u"<img src=\"https://x.vn/anh.png\"> ảnh"_s << QStringList{};
        QTest::newRow("a script") << u"<script>fetch('https://evil.vn/x')</script>ok"_s << QStringList{};
        QTest::newRow("an address in the text") << u"<b>đọc</b> https://b.vn/tai-lieu."_s
                                                << QStringList{u"https://b.vn/tai-lieu"_s};
        QTest::newRow("not a web target") << u"<a href=\"javascript:alert(1)\">x</a>"_s << QStringList{};
    }
    // Each body is read twice, by messageLinks directly and as a row of the bundle, and both must
    // give the same list. The row's content_type is what makes the bundle treat the content as
    // markup.
    void formattedMessagesGiveTheLinksTheyShow()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, links);
        QCOMPARE(messageLinks(content, u"html"_s), links);
        QJsonObject row{{u"id"_s, u"h1"_s}, {u"content"_s, content}, {u"content_type"_s, u"html"_s}};
        QStringList listed;
        for (const ChatLinkItem &l : buildChatMediaBundle(QJsonArray(), QJsonArray{row}, u"me"_s, kNow).links)
            listed << l.url;
        QCOMPARE(listed, links);
    }

    void trailingPunctuationIsNotPartOfALink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("full stop") << u"https://a.vn."_s << QStringList{u"https://a.vn"_s};
        // The whole run of marks goes, not just the last one: "," then ":", ";", "!" and "?" are
        // cut, and the slash before them stays.
        QTest::newRow("run of marks") << u"https://a.vn/?!;:,"_s << QStringList{u"https://a.vn/"_s};
        // The closing bracket or quote ends the address, in this row and the next, though no space
        // stands before it.
        QTest::newRow("inside angle brackets") << u"<https://a.vn>"_s << QStringList{u"https://a.vn"_s};
        QTest::newRow("inside double quotes") << u"\"https://a.vn/ke-hoach\""_s << QStringList{u"https://a.vn/ke-hoach"_s};
        QTest::newRow("not a web link") << u"ftp://a.vn"_s << QStringList{};
    }
    void trailingPunctuationIsNotPartOfALink()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QCOMPARE(extractLinks(text), links);
    }
};

QTEST_GUILESS_MAIN(TestChatMedia)
#include "tst_chat_media.moc"
