#include "media_test_util.h"
#include "services/media/clipboard_channel.h"
#include "services/media/clipboard_service.h"
#include "services/media/compress_image.h"
#include "services/media/pasted_image.h"
#include "utils/clock.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

using namespace kv;
using kv::test::Running;

namespace {

QByteArray encode(const QImage &img, const char *format, int quality = -1)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, quality);
    return out;
}

QImage solid(int w, int h, QColor c = QColor(40, 120, 200))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Noise does not compress: as PNG it is far larger than as JPEG.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    auto *rng = QRandomGenerator::global();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (rng->generate() & 0x00ffffffu);
    }
    return img;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QMimeData *filesOnClipboard(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

} // namespace

class TestClipboardPaste : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        ClipboardChannel::setHandlerForTesting(nullptr);
        ClipboardService::setToolRunnerForTesting(nullptr);
        setClock(nullptr);
        m_clock.reset();
        qunsetenv("WAYLAND_DISPLAY");
    }

    void imageTypeFromBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("mime");
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n", 8) << QStringLiteral("png") << QStringLiteral("image/png");
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0") << QStringLiteral("jpg") << QStringLiteral("image/jpeg");
        QTest::newRow("gif") << QByteArray("GIF89a") << QStringLiteral("gif") << QStringLiteral("image/gif");
        QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << QStringLiteral("webp")
                              << QStringLiteral("image/webp");
        QTest::newRow("bmp") << QByteArray("BM") << QStringLiteral("bmp") << QStringLiteral("image/bmp");
        QTest::newRow("4 random bytes default to png") << QByteArray("\x01\x02\x03\x04") << QStringLiteral("png")
                                                       << QStringLiteral("image/png");
        QTest::newRow("png header cut short") << QByteArray("\x89PNG\r\n\x1a") << QStringLiteral("png")
                                              << QStringLiteral("image/png");
        QTest::newRow("riff that is not webp") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << QStringLiteral("png")
                                               << QStringLiteral("image/png");
    }
    void imageTypeFromBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ext);
        QFETCH(QString, mime);
        QCOMPARE(kv::imageTypeFromBytes(bytes), (ImageType{ext, mime}));
    }

    void rawImageBytesGiveOnePng()
    {
        QGuiApplication::clipboard()->setImage(solid(30, 20));
        Running<QList<PastedImage>> r(readClipboardImages());
        QVERIFY(r.wait());
        QCOMPARE(r.value().size(), 1);
        const PastedImage &img = r.value().first();
        QCOMPARE(img.ext, QStringLiteral("png"));
        QCOMPARE(img.mime, QStringLiteral("image/png"));
        QCOMPARE(QImage::fromData(img.bytes, "PNG").size(), QSize(30, 20));
    }

    void copiedFilesGiveTheirImages()
    {
        const QByteArray png = encode(solid(4, 4), "PNG");
        const QStringList files = {
            writeFile(m_dir, QStringLiteral("report.pdf"), QByteArrayLiteral("%PDF-1.4")),
            writeFile(m_dir, QStringLiteral("Shot.PNG"), png),
            writeFile(m_dir, QStringLiteral("empty.jpg"), QByteArray()),
            writeFile(m_dir, QStringLiteral("phone.heic"), QByteArrayLiteral("heic bytes")),
            m_dir.filePath(QStringLiteral("gone.gif")),
        };
        QGuiApplication::clipboard()->setMimeData(filesOnClipboard(files));
        Running<QList<PastedImage>> r(readClipboardImages());
        QVERIFY(r.wait());
        const QList<PastedImage> expected = {
            {png, QStringLiteral("png"), QStringLiteral("image/png")},
            {QByteArrayLiteral("heic bytes"), QStringLiteral("heic"), QStringLiteral("image/png")},
        };
        QCOMPARE(r.value(), expected);
    }

    void classifyPaste_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("takesFiles");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("images");
        using K = PasteContent::Kind;
        QTest::newRow("pdf and png, images only") << QStringLiteral("files") << false << int(K::Images) << 1;
        QTest::newRow("pdf and png, composer takes files") << QStringLiteral("files") << true << int(K::Files) << 0;
        QTest::newRow("only a pdf, images only") << QStringLiteral("pdf") << false << int(K::Nothing) << 0;
        QTest::newRow("screenshot") << QStringLiteral("image") << false << int(K::Images) << 1;
        QTest::newRow("html from a browser") << QStringLiteral("html") << false << int(K::Html) << 0;
        QTest::newRow("plain text") << QStringLiteral("text") << false << int(K::PlainText) << 0;
    }
    void classifyPaste()
    {
        QFETCH(QString, content);
        QFETCH(bool, takesFiles);
        QFETCH(int, kind);
        QFETCH(int, images);
        const QString pdf = writeFile(m_dir, QStringLiteral("a.pdf"), QByteArrayLiteral("%PDF"));
        const QString png = writeFile(m_dir, QStringLiteral("b.png"), encode(solid(2, 2), "PNG"));
        QMimeData data;
        if (content == u"files")
            data.setUrls({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(png)});
        else if (content == u"pdf")
            data.setUrls({QUrl::fromLocalFile(pdf)});
        else if (content == u"image")
            data.setImageData(solid(8, 8));
        else if (content == u"html")
            data.setHtml(QStringLiteral("<b>đậm</b>"));
        else
            data.setText(QStringLiteral("chữ"));
        const PasteContent out = kv::classifyPaste(&data, takesFiles);
        QCOMPARE(int(out.kind), kind);
        QCOMPARE(out.images.size(), images);
        if (out.kind == PasteContent::Kind::Files)
            QCOMPARE(out.files, (QStringList{pdf, png}));
    }

    void withJpgExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only dot first") << QStringLiteral(".bashrc") << QStringLiteral(".bashrc.jpg");
        QTest::newRow("two dots") << QStringLiteral("a.b.png") << QStringLiteral("a.b.jpg");
        QTest::newRow("no dot") << QStringLiteral("photo") << QStringLiteral("photo.jpg");
        QTest::newRow("upper case") << QStringLiteral("IMG_1.PNG") << QStringLiteral("IMG_1.jpg");
    }
    void withJpgExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(kv::withJpgExtension(name), expected);
    }

    void largePngBecomesSmallerJpeg()
    {
        const QByteArray png = encode(noise(4000, 3000), "PNG", 100);
        Running<CompressedImage> r(compressChatImage(png, QStringLiteral("scan.png"), QStringLiteral("image/png")));
        QVERIFY(r.wait(60000));
        QCOMPARE(r.value().mime, QStringLiteral("image/jpeg"));
        QCOMPARE(r.value().fileName, QStringLiteral("scan.jpg"));
        QVERIFY(r.value().bytes.size() < png.size());
        QCOMPARE(QImage::fromData(r.value().bytes, "JPEG").size(), QSize(1920, 1440));
    }

    void inputKeptAsIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mime");
        const QByteArray gif = encode(solid(300, 300), "GIF").isEmpty() ? QByteArray("GIF89a....")
                                                                          : encode(solid(300, 300), "GIF");
        QTest::newRow("gif by name") << encode(noise(300, 300), "PNG") << QStringLiteral("anim.GIF")
                                     << QStringLiteral("application/octet-stream");
        QTest::newRow("gif by mime") << gif << QStringLiteral("clip") << QStringLiteral("IMAGE/GIF");
        QTest::newRow("small jpeg that would grow") << encode(solid(40, 30), "JPEG", 10) << QStringLiteral("tiny.jpeg")
                                                    << QStringLiteral("image/jpeg");
        QTest::newRow("not an image") << QByteArrayLiteral("plain text") << QStringLiteral("x.png")
                                      << QStringLiteral("image/png");
    }
    void inputKeptAsIs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QString, mime);
        Running<CompressedImage> r(compressChatImage(bytes, fileName, mime));
        QVERIFY(r.wait());
        QCOMPARE(r.value().bytes, bytes);
        QCOMPARE(r.value().fileName, fileName);
        QCOMPARE(r.value().mime, mime);
    }

    void orientationIsApplied()
    {
        // A 40x20 JPEG marked "rotate 90°" is 20 wide and 40 high once the orientation is applied.
        QImage img = solid(40, 20);
        QByteArray jpeg = encode(img, "JPEG", 95);
        // EXIF APP1 segment with Orientation = 6, inserted after SOI.
        const QByteArray exif = QByteArray::fromHex("ffe10022457869660000" "4d4d002a00000008" "0001" "011200030000000100060000"
                                                    "00000000");
        jpeg.insert(2, exif);
        const QByteArray out = encodeJpg(CompressJob{jpeg, 1920, 85});
        QCOMPARE(QImage::fromData(out, "JPEG").size(), QSize(20, 40));
    }

    void copyImageThroughChannel()
    {
        bool toolRan = false;
        ClipboardService::setToolRunnerForTesting([&](ClipboardToolCommand) -> QCoro::Task<ClipboardToolOutcome> {
            toolRan = true;
            co_return ClipboardToolOutcome::Failed;
        });
        QGuiApplication::clipboard()->clear();
        const QByteArray jpeg = encode(solid(12, 9), "JPEG");
        Running<bool> r(ClipboardService::copyImage(jpeg));
        QVERIFY(r.wait());
        QVERIFY(r.value());
        QVERIFY(!toolRan);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasImage());
        QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(12, 9));
        QCOMPARE(kv::imageTypeFromBytes(data->data(QStringLiteral("image/png"))).ext, QStringLiteral("png"));
    }

    void emptyBytesAreNotCopied()
    {
        Running<bool> r(ClipboardService::copyImage(QByteArray()));
        QVERIFY(r.wait());
        QVERIFY(!r.value());
    }

    void outsideToolsWhenChannelFails_data()
    {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<int>("succeedingTool"); // -1: none
        QTest::addColumn<QStringList>("tried");
        QTest::addColumn<bool>("copied");
        QTest::newRow("wayland: wl-copy first") << QByteArray("wayland-0") << -1
                                                << QStringList{QStringLiteral("wl-copy"), QStringLiteral("xclip"),
                                                               QStringLiteral("xsel")}
                                                << false;
        QTest::newRow("x11: xclip first") << QByteArray() << -1
                                          << QStringList{QStringLiteral("xclip"), QStringLiteral("xsel"),
                                                         QStringLiteral("wl-copy")}
                                          << false;
        QTest::newRow("x11: stops at the first success") << QByteArray() << 1
                                                         << QStringList{QStringLiteral("xclip"), QStringLiteral("xsel")}
                                                         << true;
    }
    void outsideToolsWhenChannelFails()
    {
        QFETCH(QByteArray, wayland);
        QFETCH(int, succeedingTool);
        QFETCH(QStringList, tried);
        QFETCH(bool, copied);
        if (wayland.isEmpty())
            qunsetenv("WAYLAND_DISPLAY");
        else
            qputenv("WAYLAND_DISPLAY", wayland);
        ClipboardChannel::setHandlerForTesting(
            [](const QString &, const QVariant &) -> Result<QVariant> { return Error::other(QStringLiteral("no")); });

        const QByteArray bytes = encode(solid(5, 5), "PNG");
        QStringList programs;
        QString imagePath;
        QList<ClipboardToolCommand> seen;
        ClipboardService::setToolRunnerForTesting([&](ClipboardToolCommand c) -> QCoro::Task<ClipboardToolOutcome> {
            programs << c.program;
            seen << c;
            imagePath = c.standardInputFile.isEmpty() ? c.arguments.last() : c.standardInputFile;
            // The image is in a private file with an unguessable name while the tool runs.
            QFile f(imagePath);
            const bool readable = f.open(QIODevice::ReadOnly) && f.readAll() == bytes;
            const auto perms = QFileInfo(imagePath).permissions();
            const bool privateFile = !(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
            co_return readable && privateFile && programs.size() - 1 == succeedingTool
                ? ClipboardToolOutcome::Succeeded
                : ClipboardToolOutcome::Failed;
        });

        Running<bool> r(ClipboardService::copyImage(bytes));
        QVERIFY(r.wait());
        QCOMPARE(programs, tried);
        QCOMPARE(r.value(), copied);
        QVERIFY(!imagePath.isEmpty());
        QVERIFY2(!QFile::exists(imagePath), "the temporary image is removed");
        QVERIFY(QFileInfo(imagePath).fileName().startsWith(QStringLiteral(".vorrick_clipboard_")));
        QVERIFY(QFileInfo(imagePath).fileName().endsWith(QStringLiteral(".png")));

        // Argument lists, with the image path as one argument, never a shell command line.
        const QList<ClipboardToolCommand> all = ClipboardService::imageToolCommands(imagePath, !wayland.isEmpty());
        QCOMPARE(seen, all.mid(0, seen.size()));
        const ClipboardToolCommand xclip = ClipboardService::imageToolCommands(imagePath, false).first();
        QCOMPARE(xclip.arguments, (QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i"),
                                               imagePath}));
    }

    void runTool_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("feedFixture");
        QTest::addColumn<int>("outcome");
        const QString fixture = writeFile(m_dir, QStringLiteral("fed.png"), QByteArrayLiteral("image bytes"));
        const QString other = writeFile(m_dir, QStringLiteral("other.png"), QByteArrayLiteral("other bytes"));
        QTest::newRow("exit 0") << QStringLiteral("true") << QStringList() << false << int(ClipboardToolOutcome::Succeeded);
        QTest::newRow("exit 1") << QStringLiteral("false") << QStringList() << false << int(ClipboardToolOutcome::Failed);
        QTest::newRow("missing program") << QStringLiteral("/nonexistent/wl-copy") << QStringList() << false
                                         << int(ClipboardToolOutcome::Failed);
        QTest::newRow("stdin is the image file") << QStringLiteral("cmp") << QStringList{QStringLiteral("-s"), QStringLiteral("-"), fixture}
                                                 << true << int(ClipboardToolOutcome::Succeeded);
        QTest::newRow("stdin is not another file") << QStringLiteral("cmp") << QStringList{QStringLiteral("-s"), QStringLiteral("-"), other}
                                                   << true << int(ClipboardToolOutcome::Failed);
        QTest::newRow("argument with shell characters stays one argument")
            << QStringLiteral("test") << QStringList{QStringLiteral("-e"), QStringLiteral("'; touch pwned; '")} << false
            << int(ClipboardToolOutcome::Failed);
    }
    void runTool()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, feedFixture);
        QFETCH(int, outcome);
        const QString stdinFile = feedFixture ? m_dir.filePath(QStringLiteral("fed.png")) : QString();
        Running<ClipboardToolOutcome> r(ClipboardService::runTool({program, arguments, stdinFile}));
        QVERIFY(r.wait());
        QCOMPARE(int(r.value()), outcome);
    }

    void toolStillRunningAfterFiveSecondsIsKilled()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
        const QString pidFile = m_dir.filePath(QStringLiteral("tool.pid"));
        QFile::remove(pidFile);
        Running<ClipboardToolOutcome> r(ClipboardService::runTool(
            {QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; exec sleep 60"), pidFile}, QString()}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 5000);
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
        QVERIFY(pid > 0);

        m_clock->advance(ClipboardService::kToolTimeoutMs - 1);
        test::spin(50);
        QVERIFY(!r.done());
        QCOMPARE(::kill(pid, 0), 0);
        m_clock->advance(1);
        QVERIFY(r.wait(3000));
        QCOMPARE(r.value(), ClipboardToolOutcome::TimedOut);
        QCOMPARE(::kill(pid, 0), -1); // killed and reaped
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakeClock> m_clock;
};

QTEST_MAIN(TestClipboardPaste)
#include "tst_clipboard_paste.moc"
