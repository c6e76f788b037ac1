// The attachment rules without a backend: the extension table, the icons, the size limit on picked
// and dropped files, what a drop becomes, the paste helpers, the banner texts and the reply rule.
#include "features/chat/attachments/attachment_intake.h"
#include "features/chat/attachments/attachment_rules.h"
#include "features/chat/attachments/voice_recording.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::attachments;
using namespace Qt::Literals::StringLiterals;

namespace {
// A file of `size` bytes (sparse), or with `content`.
QString makeFile(const QDir &dir, const QString &name, qint64 size, const QByteArray &content = {})
{
    // Opening for writing creates the file or empties an existing one. The path is kept as it was
    // built from dir, so tests can compare it with dir.filePath().
    QFile f(dir.filePath(name));
    // An empty path tells the caller that the file could not be created.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // Content wins over size. A size of 0 without content gives an empty file, which the drop test
    // uses.
    if (!content.isEmpty())
        f.write(content);
    else
        f.resize(size);
    // The file is flushed and closed when f goes out of scope, so the caller sees its full size.
    return f.fileName();
}
// A tiny real image: the drop test compares its bytes unchanged, and the last test reads its
// dimensions as 1 by 1.
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                                            "0000000d49444154789c63f8cfc0f01f00050001ff89993d1d0000000049454e44ae426082");
} // namespace

// Lets BannerState travel through the test table as a QVariant. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(kv::attachments::BannerState)

class TestAttachmentRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mimeFromExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        // Upper and lower case make no difference to the lookup.
        QTest::newRow("capitals") << u"BAO-CAO.PDF"_s << u"application/pdf"_s;
        // A name without a dot is looked up as if it were the extension itself: "zip" is in the
        // table, while "README" is not and gets the general type.
        QTest::newRow("dotless zip") << u"zip"_s << u"application/zip"_s;
        QTest::newRow("dotless other") << u"README"_s << u"application/octet-stream"_s;
        QTest::newRow("heif") << u"anh.heif"_s << u"image/heic"_s;
        QTest::newRow("mov") << u"clip.mov"_s << u"video/quicktime"_s;
        // What follows the last dot decides, so the "b" in the middle is ignored.
        QTest::newRow("m2ts") << u"a.b.m2ts"_s << u"video/mp2t"_s;
        QTest::newRow("m4a") << u"voice.m4a"_s << u"audio/m4a"_s;
        QTest::newRow("unknown") << u"notes.md"_s << u"application/octet-stream"_s;
    }
    void mimeFromExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(mimeOfName(name), mime);
    }

    void iconByMime_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileIcon>("icon");
        // The standard type of .xlsx contains both "officedocument" and "sheet", so the order of
        // the tests inside fileIcon decides. Swapping them would turn this icon into Table.
        QTest::newRow("xlsx: document before sheet") << u"a.xlsx"_s << FileIcon::DocumentText;
        QTest::newRow("xls") << u"a.xls"_s << FileIcon::Table;
        QTest::newRow("pdf") << u"a.pdf"_s << FileIcon::Document;
        QTest::newRow("docx") << u"a.docx"_s << FileIcon::DocumentText;
        QTest::newRow("7z") << u"a.7z"_s << FileIcon::Archive;
        QTest::newRow("zip") << u"a.zip"_s << FileIcon::Archive;
        QTest::newRow("image") << u"a.webp"_s << FileIcon::Photo;
        QTest::newRow("video") << u"a.mkv"_s << FileIcon::Video;
        QTest::newRow("audio") << u"a.mp3"_s << FileIcon::Audio;
        QTest::newRow("other") << u"a.txt"_s << FileIcon::Paperclip;
    }
    void iconByMime()
    {
        QFETCH(QString, name);
        QFETCH(FileIcon, icon);
        // The icon is chosen from the type and not from the name, so a change in the extension
        // table can change icons too.
        QCOMPARE(fileIcon(mimeOfName(name)), icon);
    }

    void pickedFilesAgainstTheLimit()
    {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        // The limit itself is still allowed and one byte more is refused. The files are only
        // resized, not written, so they take little real disk space.
        const QString exact = makeFile(dir, u"exact.bin"_s, kMaxFileBytes);
        const QString over = makeFile(dir, u"over.bin"_s, kMaxFileBytes + 1);
        PickIntake one = classifyPick({exact, over});
        QCOMPARE(one.accepted.size(), 1);
        QCOMPARE(one.accepted.first().size, kMaxFileBytes);
        // A single refused file is named in the message; from two on, as below, only their number
        // is given.
        QCOMPARE(one.toast, u"over.bin: quá lớn (tối đa 100 MB)"_s);
        QCOMPARE(one.title, u"exact.bin"_s);
        // With one accepted file the title says enough, and the subtitle stays empty.
        QVERIFY(one.subtitle.isEmpty());

        const QString over2 = makeFile(dir, u"big.mkv"_s, kMaxFileBytes + 5);
        const QString small = makeFile(dir, u"ke-hoach.pdf"_s, 2048);
        // The accepted file stands between two refused ones, so the title and type must come from
        // what was accepted, not from the first pick.
        PickIntake three = classifyPick({over, small, over2});
        QCOMPARE(three.toast, u"Bỏ qua 2 tệp quá lớn (tối đa 100 MB)"_s);
        QCOMPARE(three.accepted.size(), 1);
        QCOMPARE(three.title, u"ke-hoach.pdf"_s);
        QCOMPARE(three.mime, u"application/pdf"_s);

        PickIntake two = classifyPick({small, exact});
        QCOMPARE(two.title, u"ke-hoach.pdf, exact.bin"_s);
        // Files of different types get the general type, not that of the first one.
        QCOMPARE(two.mime, u"application/octet-stream"_s);
        // The sizes are added up: 2,048 bytes on top of the limit are too few to change the one
        // decimal shown.
        QCOMPARE(two.subtitle, u"2 tệp · 100.0 MB"_s);
    }

    void dropBecomesImagesFilesAndFolders()
    {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        const QString heic = makeFile(dir, u"anh.heic"_s, 0, "not an image signature");
        const QString png = makeFile(dir, u"chup.PNG"_s, 0, kPng);
        const QString doc1 = makeFile(dir, u"a.docx"_s, 10);
        // An empty image is left out without a message: it is in neither list below, and the only
        // toast is about huge.jpg.
        const QString empty = makeFile(dir, u"rong.jpg"_s, 0);
        const QString hugeImage = makeFile(dir, u"huge.jpg"_s, kMaxFileBytes + 1);
        dir.mkdir(u"thu-muc"_s);
        const QString doc2 = makeFile(dir, u"b.pdf"_s, 20);

        // The kinds are mixed on purpose. Each one is collected in its own list, and within a list
        // the order of the drop is kept.
        const DropIntake in = classifyDrop({dir.filePath(u"thu-muc"_s), heic, doc1, empty, png, hugeImage, doc2});
        QVERIFY(!in.failed);
        QCOMPARE(in.folders, QStringList{dir.filePath(u"thu-muc"_s)});
        QCOMPARE(in.images.size(), 2);
        QCOMPARE(in.images.at(0).ext, u"png"_s); // no known signature: taken as PNG
        QCOMPARE(in.images.at(0).mime, u"image/png"_s);
        // The bytes are passed on unchanged, and the capital extension in chup.PNG still counts as
        // an image.
        QCOMPARE(in.images.at(1).bytes, kPng);
        QCOMPARE(in.files.size(), 2);
        QCOMPARE(in.files.at(0), (ChatDraftFile{doc1, u"a.docx"_s, 10, mimeOfName(u"a.docx"_s)}));
        QCOMPARE(in.files.at(1).name, u"b.pdf"_s);
        // An image over the file limit is never read whole: it is refused as a file.
        QCOMPARE(in.toasts, QStringList{u"huge.jpg: quá lớn (tối đa 100 MB)"_s});

        // One path that does not exist fails the whole drop, even though doc1 beside it is fine.
        const DropIntake gone = classifyDrop({doc1, dir.filePath(u"missing.txt"_s)});
        QVERIFY(gone.failed);
    }

    void copiedFilesFromEitherFormat()
    {
        QMimeData uris;
        uris.setUrls({QUrl::fromLocalFile(u"/tmp/a b.pdf"_s)});
        // The result is a plain local path, with the space kept as a space.
        QCOMPARE(copiedFiles(&uris), QStringList{u"/tmp/a b.pdf"_s});
        QMimeData gnome;
        // In this format the first line is the action and the file URLs follow, one to a line. The
        // action must not come back as a file, %20 must be decoded, and the final line break must
        // not add an empty entry.
        gnome.setData(u"x-special/gnome-copied-files"_s, "copy\nfile:///tmp/x%20y.txt\nfile:///tmp/z\n");
        QCOMPARE(copiedFiles(&gnome), (QStringList{u"/tmp/x y.txt"_s, u"/tmp/z"_s}));
    }

    void insertAtTheRememberedSelection_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        // The caret ends up behind the inserted text: start 3 plus the two letters of "XY" is 5.
        QTest::newRow("caret") << 3 << 3 << u"abcXYdef"_s << 5;
        QTest::newRow("selection replaced") << 1 << 4 << u"aXYef"_s << 3;
        // The ends may come in either order: 4 to 1 gives the same result as 1 to 4.
        QTest::newRow("backwards selection") << 4 << 1 << u"aXYef"_s << 3;
        // A start and end of -1 mean that no selection is known, so the text goes behind the six
        // letters and the caret to 8.
        QTest::newRow("no selection: at the end") << -1 << -1 << u"abcdefXY"_s << 8;
    }
    void insertAtTheRememberedSelection()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        const TextInsert out = insertAtSelection(u"abcdef"_s, start, end, u"XY"_s);
        QTEST(out.text, "text");
        QTEST(out.caret, "caret");
    }

    void bannerTexts_data()
    {
        QTest::addColumn<BannerState>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("one image") << BannerState{false, {}, true, 1, 0, 0, 0} << u"Đang gửi ảnh…"_s;
        QTest::newRow("image batch") << BannerState{false, {}, true, 3, 1, 0, 0} << u"Đang gửi ảnh (1/3)…"_s;
        QTest::newRow("one file") << BannerState{false, {}, false, 1, 0, 0, 0} << u"Đang gửi file…"_s;
        // The two batches count differently. The 1 in the image batch above is shown as it is,
        // 1/3, while the 1 here is shown as the next file, 2/3.
        QTest::newRow("file batch") << BannerState{false, {}, false, 1, 0, 3, 1} << u"Đang gửi file (2/3)…"_s;
        QTest::newRow("zipping") << BannerState{true, u"X"_s, false, 0, 0, 0, 0} << u"Đang nén thư mục \"X\"…"_s;
    }
    void bannerTexts()
    {
        QFETCH(BannerState, state);
        QTEST(bannerText(state), "text");
    }

    void failureAndSizeTexts()
    {
        QCOMPARE(imageFailureText(1, 4), u"Có 1 ảnh gửi không thành công"_s);
        // When the failures equal the total, the text speaks of the whole sending and gives no
        // number.
        QCOMPARE(imageFailureText(4, 4), u"Gửi ảnh thất bại"_s);
        QVERIFY(imageFailureText(0, 4).isEmpty());
        // With no failed image there is still a text if the caption was not sent; without that
        // flag the result is empty.
        QCOMPARE(imageFailureText(0, 1, true), u"Đã gửi ảnh nhưng không gửi được chú thích"_s);
        QCOMPARE(imageFailureText(1, 4, true), u"Có 1 ảnh gửi không thành công; chú thích cũng không gửi được"_s);
        QCOMPARE(imageFailureText(4, 4, true), u"Gửi ảnh thất bại; chú thích cũng không gửi được"_s);
        // One byte over the limit still prints as 100.0 MB, because the size is shown with one
        // decimal.
        QCOMPARE(zipTooLargeText(kMaxFileBytes + 1), u"Nén xong vẫn 100.0 MB — vượt giới hạn 100 MB"_s);
        QCOMPARE(VoiceRecording::timeTextOf(7), u"00:07"_s);
        // Seconds become minutes and seconds, each padded to two digits: 65 is one minute and 5
        // seconds.
        QCOMPARE(VoiceRecording::timeTextOf(65), u"01:05"_s);
        QCOMPARE(VoiceRecording::timeTextOf(300), u"05:00"_s);
    }

    void replyForPieces()
    {
        const std::optional<QString> m = u"M"_s;
        QCOMPARE(replyForPiece(m, 0, false), m);
        // When one message is sent as several pieces, the first carries the reply and the later
        // ones do not. The flag in the next case lifts this, so piece 3 keeps it.
        QCOMPARE(replyForPiece(m, 1, false), std::nullopt);
        QCOMPARE(replyForPiece(m, 3, true), m);
        // The index after the time keeps images from the same paste apart.
        QCOMPARE(pastedImageName(1700000000123, 2, u"png"_s), u"pasted_1700000000123_2.png"_s);
        QCOMPARE(imageMime(u"x.HEIF"_s), u"image/heic"_s);
        // An extension that is not known as an image falls back to JPEG, but a name without one
        // takes the type passed in, as the next case shows.
        QCOMPARE(imageMime(u"x.tiff"_s), u"image/jpeg"_s);
        QCOMPARE(imageMime(u"x"_s, u"image/gif"_s), u"image/gif"_s);
        // The result is optional, so it is checked before it is read; bytes that are not an image
        // give no value.
        const auto size = imageDimensions(kPng);
        QVERIFY(size);
        QCOMPARE(*size, std::make_pair(1, 1));
        QVERIFY(!imageDimensions("garbage"));
    }
};

QTEST_GUILESS_MAIN(TestAttachmentRules)
#include "tst_attachment_rules.moc"
