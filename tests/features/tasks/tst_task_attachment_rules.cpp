// The rules of task attachments worked out without a scene: the kinds, the upload types of the menu and of
// a drop, links, what a tap opens, the gallery, the media window's items, a comment's attachment list with
// its media indices and video tiles, the in-app HTML text, and the addresses the desktop is given.
#include "features/tasks/attachments/attachment_kinds.h"
#include "features/tasks/attachments/attachment_services.h"
#include "features/tasks/attachments/comment_attachments.h"
#include "features/tasks/attachments/html_view_text.h"
#include "features/tasks/attachments/task_media.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace kv::tasks;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the attachment the way a stored row becomes one, through fromJson(). The mime_type key is
// left out when the type is null, which leaves the name as the only hint of the kind.
TaskAttachment attachment(const QString &id, const QString &name, const QJsonValue &mime = QJsonValue::Null,
                          const QString &url = u"https://cdn.example/x"_s)
{
    QJsonObject row{{u"id"_s, id}, {u"task_id"_s, u"t1"_s}, {u"user_id"_s, u"u1"_s}, {u"file_name"_s, name},
                    {u"file_size"_s, 10}, {u"url"_s, url}};
    if (!mime.isNull())
        row.insert(u"mime_type"_s, mime);
    return TaskAttachment::fromJson(row).value();
}

} // namespace

// The tests call the rules directly, mostly from tables of cases, with no backend. The one state
// they share is attachmentServices(), which cleanup() puts back to its defaults.
class TestTaskAttachmentRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last test installs a function that refers to a local list. Resetting the services after
    // each test keeps that reference from outliving the list.
    void cleanup() { attachmentServices() = {}; }

    // The kind and what a tap opens are separate answers: two attachments can both be Html and
    // still open in different places. An empty "mime" cell stands for no stored type.
    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("opens");
        // The extension is matched without regard to case and is enough when no type is stored.
        QTest::newRow("a.JPG, none") << u"a.JPG"_s << u""_s << int(AttachmentKind::Image) << int(OpenTarget::Media);
        QTest::newRow("clip.mov, none") << u"clip.mov"_s << u""_s << int(AttachmentKind::Video) << int(OpenTarget::Media);
        QTest::newRow("link") << u"example.com"_s << u"text/uri-list"_s << int(AttachmentKind::Link) << int(OpenTarget::Browser);
        // The link type wins over the name: "clip.mov" is a video above, but a link here.
        QTest::newRow("link to a .mov host") << u"clip.mov"_s << u"text/uri-list"_s << int(AttachmentKind::Link)
                                             << int(OpenTarget::Browser);
        // For generic bytes the name decides, so this page is Html and opens inside the app.
        QTest::newRow("p.htm stored as bytes") << u"p.htm"_s << u"application/octet-stream"_s << int(AttachmentKind::Html)
                                               << int(OpenTarget::InAppViewer);
        // Here the type makes it Html, but the name has no page extension, so it goes to the
        // browser and not to the in-app viewer.
        QTest::newRow("page stored as text/html") << u"trang"_s << u"text/html"_s << int(AttachmentKind::Html)
                                                  << int(OpenTarget::Browser);
        // Takes the type from menuUploadMime() itself, so the row follows the file from its upload
        // to its opening: "d.svg" gets image/svg+xml and opens as a picture.
        QTest::newRow("d.svg from the menu") << u"d.svg"_s << menuUploadMime(u"d.svg"_s) << int(AttachmentKind::Image)
                                             << int(OpenTarget::Media);
        // The menu stores an HTML page as generic bytes, so its extension alone must bring it back
        // to the in-app viewer.
        QTest::newRow("page.html from the menu") << u"page.html"_s << menuUploadMime(u"page.html"_s)
                                                 << int(AttachmentKind::Html) << int(OpenTarget::InAppViewer);
        QTest::newRow("r.pdf") << u"r.pdf"_s << u"application/pdf"_s << int(AttachmentKind::File) << int(OpenTarget::External);
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        // An empty cell becomes a null value, which attachment() turns into a missing key, not
        // into an empty type.
        const TaskAttachment a = attachment(u"a1"_s, name, mime.isEmpty() ? QJsonValue() : QJsonValue(mime));
        // The enums are compared as int because the table's columns are int.
        QTEST(int(attachmentKind(a)), "kind");
        QTEST(int(openTargetOf(a)), "opens");
        // Without a URL nothing opens.
        QCOMPARE(openTargetOf(attachment(u"a2"_s, name, mime.isEmpty() ? QJsonValue() : QJsonValue(mime), u""_s)),
                 OpenTarget::Nothing);
    }

    // The menu and a drop have their own type rules, and the same file may be stored under two
    // types. The rows put both answers next to each other so that nobody merges them by accident.
    void uploadTypesSideBySide_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("drop");
        // The menu adds the charset to text types and the drop leaves it out; "csv" below shows
        // the same difference.
        QTest::newRow("txt") << u"a.txt"_s << u"text/plain; charset=utf-8"_s << u"text/plain"_s;
        // The drop knows this type and the menu doesn't; for "svg" in the next row it is the other
        // way round.
        QTest::newRow("aac") << u"a.aac"_s << u"application/octet-stream"_s << u"audio/aac"_s;
        QTest::newRow("svg") << u"d.svg"_s << u"image/svg+xml"_s << u"application/octet-stream"_s;
        // Both ways agree on generic bytes, which is why attachmentKind() has to recognise a page
        // by its name.
        QTest::newRow("html") << u"page.html"_s << u"application/octet-stream"_s << u"application/octet-stream"_s;
        QTest::newRow("upper-case JPG") << u"A.JPG"_s << u"image/jpeg"_s << u"image/jpeg"_s;
        QTest::newRow("no dot") << u"README"_s << u"application/octet-stream"_s << u"application/octet-stream"_s;
        QTest::newRow("heic") << u"x.heic"_s << u"application/octet-stream"_s << u"image/heic"_s;
        QTest::newRow("csv") << u"x.csv"_s << u"text/csv; charset=utf-8"_s << u"text/csv"_s;
    }
    void uploadTypesSideBySide()
    {
        QFETCH(QString, name);
        QTEST(menuUploadMime(name), "menu");
        QTEST(dropUploadMime(name), "drop");
    }

    // The outer spaces are trimmed, an address without a scheme gets https, and a typed http stays
    // as it is. An address with no host, or with spaces inside, is refused.
    void links_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("host and path") << u"  example.com/a/b "_s << true << u"https://example.com/a/b"_s << u"example.com"_s;
        QTest::newRow("http kept") << u"http://x.vn"_s << true << u"http://x.vn"_s << u"x.vn"_s;
        QTest::newRow("no host") << u"https://"_s << false << u""_s << u""_s;
        QTest::newRow("spaces") << u"a b c"_s << false << u""_s << u""_s;
    }
    void links()
    {
        QFETCH(QString, typed);
        const Result<LinkAttachment> link = linkAttachment(typed);
        QTEST(link.ok(), "ok");
        // A refused link has no address or host to compare, so the test ends here and the empty
        // cells in those rows are never read.
        if (!link.ok()) {
            QCOMPARE(link.error().message, u"URL không hợp lệ"_s);
            return;
        }
        QTEST(link.value().url, "url");
        QTEST(link.value().host, "host");
    }

    void galleryCountsPicturesAndVideosOnly()
    {
        const QList<TaskAttachment> all{attachment(u"1"_s, u"a.png"_s), attachment(u"2"_s, u"r.pdf"_s),
                                        attachment(u"3"_s, u"b.jpg"_s), attachment(u"4"_s, u"c.zip"_s),
                                        attachment(u"5"_s, u"v.mp4"_s)};
        // The index counts within the gallery: the video is at 4 in the full list, but at 2 among
        // a.png, b.jpg and v.mp4.
        const Gallery g = galleryFor(all, all.at(4));
        QCOMPARE(g.items.size(), 3);
        QCOMPARE(g.index, 2);
        // A tapped file alone when there is no picture or video.
        const Gallery alone = galleryFor({all.at(1)}, all.at(1));
        QCOMPARE(alone.items.size(), 1);
        QCOMPARE(alone.index, 0);
    }

    void mediaWindowItems()
    {
        // A fixed time is passed in, so the creation time filled in for entries without one can be
        // compared exactly.
        const QDateTime now(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime);
        // No entries give no items, even though the index asked for is 0.
        QCOMPARE(taskMediaOpen(0, {}, std::nullopt, now).items.size(), 0);

        TaskMediaEntry image;
        image.url = u"https://cdn.example/a.png"_s;
        TaskMediaEntry video;
        video.url = u"https://cdn.example/v"_s;
        video.isVideo = true;
        video.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::LocalTime);
        TaskMediaEntry third = image;
        third.name = u"c.png"_s;
        third.mime = u"image/png"_s;
        third.size = 7;
        // The index 5 lies beyond the three entries, so the window starts at the first item,
        // "task-0".
        const TaskMediaOpen open = taskMediaOpen(5, {image, video, third}, std::nullopt, now);
        QCOMPARE(open.firstId, u"task-0"_s);
        QCOMPARE(open.title, u"Phương tiện"_s);
        QCOMPARE(open.items.size(), 3);
        // Without a stored type the item itself falls back to image/jpeg, or to video/mp4 for a
        // video, but the metadata doesn't pass that guess on as if it were known.
        QCOMPARE(open.items.at(0).mimeType, u"image/jpeg"_s);
        QCOMPARE(open.items.at(0).metadata.value(u"mime_type"_s).toString(), u""_s);
        QCOMPARE(open.items.at(0).fileName, u"file"_s);
        // An entry without a creation time gets "now"; the video below has its own and keeps it.
        QCOMPARE(open.items.at(0).createdAt, now.toString(Qt::ISODateWithMs));
        QCOMPARE(open.items.at(1).type, u"video"_s);
        QCOMPARE(open.items.at(1).fileName, u"file"_s);
        QCOMPARE(open.items.at(1).mimeType, u"video/mp4"_s);
        QCOMPARE(open.items.at(1).createdAt, video.createdAt->toString(Qt::ISODateWithMs));
        // The ids come from an entry's position in the list handed in, counted from zero.
        QCOMPARE(open.items.at(2).id, u"task-2"_s);
        QCOMPARE(open.items.at(2).fileSize, qint64(7));
        // Within range, the index picks its own entry: 1 gives "task-1".
        QCOMPARE(taskMediaOpen(1, {image, video}, u"Việc A"_s, now).firstId, u"task-1"_s);
        QCOMPARE(taskMediaOpen(1, {image, video}, u"Việc A"_s, now).title, u"Việc A"_s);
    }

    void mediaWindowGetsOnlyFetchedAddresses()
    {
        TaskMediaEntry good;
        good.url = u"https://cdn.example/a.png"_s;
        TaskMediaEntry local;
        local.url = u"file:///etc/passwd"_s;
        const TaskMediaOpen open = taskMediaOpen(0, {local, good}, std::nullopt, QDateTime::currentDateTime());
        // The file address is dropped and only the https one is passed to the window.
        QCOMPARE(open.items.size(), 1);
        // The remaining item keeps the id of its place in the original list. Ids are not
        // renumbered after dropping, so they still match the caller's positions.
        QCOMPARE(open.items.at(0).id, u"task-1"_s);
    }

    // The sender shown is the assigner, then the creator, then a fixed caption when the task row
    // names neither. The first row has both people, to show which one wins.
    void descriptionImagesNameTheirPoster_data()
    {
        QTest::addColumn<QJsonObject>("people");
        QTest::addColumn<QString>("sender");
        QTest::newRow("assigner") << QJsonObject{{u"assigner"_s, QJsonObject{{u"id"_s, u"p1"_s}, {u"display_name"_s, u"Giao"_s}}},
                                                 {u"creator"_s, QJsonObject{{u"id"_s, u"p2"_s}, {u"display_name"_s, u"Tạo"_s}}}}
                                  << u"Giao"_s;
        QTest::newRow("creator") << QJsonObject{{u"creator"_s, QJsonObject{{u"id"_s, u"p2"_s}, {u"display_name"_s, u"Tạo"_s}}}}
                                 << u"Tạo"_s;
        QTest::newRow("nobody known") << QJsonObject{} << u"Mô tả nhiệm vụ"_s;
    }
    void descriptionImagesNameTheirPoster()
    {
        QFETCH(QJsonObject, people);
        QJsonObject row{{u"id"_s, u"t1"_s}, {u"title"_s, u"Việc"_s}, {u"created_by"_s, u"p2"_s},
                        {u"created_at"_s, u"2025-03-05T01:00:00Z"_s}};
        // The people are merged into the row before parsing, because Task::fromJson() reads them
        // from the same object.
        for (auto it = people.begin(); it != people.end(); ++it)
            row.insert(it.key(), it.value());
        const std::optional<Task> task = Task::fromJson(row);
        QVERIFY(task);
        const QList<TaskMediaEntry> entries = descriptionMediaEntries(*task, {u"https://x/1.png"_s, u"https://x/2.png"_s});
        QCOMPARE(entries.size(), 2);
        // Names count from one, so the entry at index 1 is "mo-ta-2.jpg".
        QCOMPARE(entries.at(1).name, u"mo-ta-2.jpg"_s);
        // The type is fixed: it stays image/jpeg although the address ends in .png.
        QCOMPARE(entries.at(1).mime, u"image/jpeg"_s);
        // A description image comes as a bare address, so its size is given as 0 and its time is
        // the task's own.
        QCOMPARE(entries.at(1).size, qint64(0));
        QVERIFY(!entries.at(1).isVideo);
        QCOMPARE(entries.at(1).createdAt, task->createdAt());
        QTEST(entries.at(0).senderName, "sender");
    }

    // "mediaIndices" holds each row's place among the pictures and videos, or -1 for a row that is
    // neither; "entries" is how many of those there are.
    void commentAttachmentLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QList<int>>("mediaIndices");
        QTest::addColumn<int>("entries");
        // The text may be a bare address and not a list; it is then one image.
        QTest::newRow("plain URL") << u"https://cdn.example/a.png"_s << QStringList{u"image"_s} << QList<int>{0} << 1;
        QTest::newRow("empty list") << u"[]"_s << QStringList{} << QList<int>{} << 0;
        QTest::newRow("two URL texts") << uR"(["https://x/a.png","https://x/b.png"])"_s << QStringList{u"image"_s, u"image"_s}
                                       << QList<int>{0, 1} << 2;
        // The pdf gets -1 and uses up no number, so the video is 1 and not 2.
        QTest::newRow("image, pdf, video")
            << uR"([{"url":"https://x/a.png","type":"image"},{"url":"https://x/r.pdf","type":"file","name":"r.pdf","size":"12"},{"url":"https://x/v.mp4","type":"video"}])"_s
            << QStringList{u"image"_s, u"file"_s, u"video"_s} << QList<int>{0, -1, 1} << 2;
        // An entry without a type counts as an image.
        QTest::newRow("no type") << uR"([{"url":"https://x/a"}])"_s << QStringList{u"image"_s} << QList<int>{0} << 1;
        QTest::newRow("broken JSON") << u"[{"_s << QStringList{u"image"_s} << QList<int>{0} << 1;
        // The number among the objects adds no row of its own and doesn't make the whole list
        // fail: one image is left.
        QTest::newRow("mixed array") << uR"([{"url":"a"}, 3])"_s << QStringList{u"image"_s} << QList<int>{0} << 1;
    }
    void commentAttachmentLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, types);
        QFETCH(QList<int>, mediaIndices);
        CommentAttachmentsModel model;
        // The tester listens to the model from here on and reports broken row signals as test
        // failures, so it has to be attached before setComment() fills the model.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setComment(text, u"Bình"_s, std::nullopt, std::nullopt);
        // Checked before the loop: a difference ends the test here, so at(i) can't run past the
        // model's rows.
        QCOMPARE(model.rows().size(), types.size());
        for (qsizetype i = 0; i < types.size(); ++i) {
            QCOMPARE(model.rows().at(i).type, types.at(i));
            QCOMPARE(model.rows().at(i).mediaIndex, mediaIndices.at(i));
        }
        QTEST(int(model.mediaEntries().size()), "entries");
        // The sender's name given to setComment() is passed on to the media entries. Lists without
        // media have no first entry to look at.
        if (!model.mediaEntries().isEmpty())
            QCOMPARE(model.mediaEntries().first().senderName, u"Bình"_s);
    }

    void unreadableListIsOneImageOfTheWholeText()
    {
        const QList<CommentAttachment> list = parseCommentAttachments(u"[not json"_s);
        QCOMPARE(list.size(), 1);
        // The text that can't be read is kept unchanged as the address, so nothing that was stored
        // is lost.
        QCOMPARE(list.first().value(u"url"_s), u"[not json"_s);
        // Values that are not text are read as their text form; null as "".
        const QList<CommentAttachment> typed = parseCommentAttachments(uR"([{"url":"u","size":42,"name":null}])"_s);
        QCOMPARE(typed.first().value(u"size"_s), u"42"_s);
        QCOMPARE(typed.first().value(u"name"_s), u""_s);
    }

    void fileCardTexts()
    {
        CommentAttachmentsModel model;
        model.setComment(uR"([{"url":"https://x/f/bao-cao.pdf","type":"file","name":"","size":"abc"},{"url":"https://x/s.mp3","type":"audio","name":"","size":"2048"}])"_s,
                         u"A"_s, std::nullopt, std::nullopt);
        // With an empty name the title is the label of the kind. The file name at the end of the
        // address, "bao-cao.pdf", is not used.
        QCOMPARE(model.index(0).data(CommentAttachmentsModel::TitleRole).toString(), u"Tệp"_s);
        // The size is stored as text; "abc" is no number, so the label takes the place of a size.
        QCOMPARE(model.index(0).data(CommentAttachmentsModel::SubtitleRole).toString(), u"Tệp"_s);
        QCOMPARE(model.index(1).data(CommentAttachmentsModel::TitleRole).toString(), u"Âm thanh"_s);
        // 2048 bytes divided by 1024 give "2.0 KB".
        QCOMPARE(model.index(1).data(CommentAttachmentsModel::SubtitleRole).toString(), u"2.0 KB"_s);
    }

    // Tiles are 16:9 and at most 260 wide: 200 gives 200 × 9 / 16 = 112.5, and 260 gives 146.25. A
    // negative or infinite width means no limit was set, so the full 260 is used, just as for 900.
    void videoTiles_data()
    {
        QTest::addColumn<qreal>("available");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("200") << qreal(200) << QSizeF(200, 112.5);
        QTest::newRow("unbounded") << qreal(-1) << QSizeF(260, 146.25);
        QTest::newRow("infinite") << qreal(qInf()) << QSizeF(260, 146.25);
        QTest::newRow("wider") << qreal(900) << QSizeF(260, 146.25);
    }
    void videoTiles()
    {
        QFETCH(qreal, available);
        QTEST(commentVideoTileSize(available), "size");
    }

    void htmlText()
    {
        // The sample mixes what the view must drop or rewrite: a script, a local background
        // picture, a relative link, and two images, one relative and one on the local disk.
        const HtmlViewText t = htmlViewText(
            u"<html><head><script>document.title='x'</script></head><body background=\"file:///etc/bg.png\">"
            "<p>Chào <a href=\"next.html\">tiếp</a></p><img src=\"img/a.png\"><img src=\"file:///etc/passwd\"></body></html>"_s,
            QUrl(u"https://cdn.example/docs/page.html"_s));
        // No image tag is left in the text, so showing it fetches no picture; the images are
        // offered as links in imageLinks instead.
        QVERIFY(!t.html.contains(u"<img"_s));
        // The script goes together with its content, which would otherwise show up as plain text.
        QVERIFY(!t.html.contains(u"document.title"_s));
        QVERIFY(!t.html.contains(u"bg.png"_s));
        // Relative addresses are resolved against the page: "next.html" seen from /docs/page.html
        // becomes /docs/next.html.
        QVERIFY(t.html.contains(u"https://cdn.example/docs/next.html"_s));
        QVERIFY(t.imageLinks.contains(u"https://cdn.example/docs/img/a.png"_s));
        QVERIFY(t.imageLinks.contains(u"file:///etc/passwd"_s)); // a link, never loaded
        // An empty page gives an empty text, not an empty HTML frame.
        QCOMPARE(htmlViewText(u""_s, QUrl()).html, u""_s);
    }

    // The scheme alone separates the rows: http and https are handed on, the others are refused.
    void onlyWebAddressesReachTheDesktop_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://example.com/a"_s << true;
        QTest::newRow("http") << u"http://example.com/a"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("smb") << u"smb://host/share"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("custom") << u"kestrovane://x"_s << false;
    }
    void onlyWebAddressesReachTheDesktop()
    {
        QFETCH(QString, url);
        QList<QUrl> seen;
        attachmentServices().openUrl = [&seen](const QUrl &u) {
            seen.append(u);
            return true;
        };
        QTEST(openWebUrl(url), "opened");
        // Compared with the same column as the result: a refused address must also never reach the
        // service, and an accepted one must.
        QTEST(!seen.isEmpty(), "opened");
    }
};

QTEST_MAIN(TestTaskAttachmentRules)
#include "tst_task_attachment_rules.moc"
