#include "encoded_image.h"
#include "paste_controller.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// A text field as the controller sees one: text, selection and the editing calls of TextArea.
class FakeField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int selectionStart MEMBER selectionStart)
    Q_PROPERTY(int selectionEnd MEMBER selectionEnd)
    Q_PROPERTY(int cursorPosition MEMBER cursorPosition)
    Q_PROPERTY(bool readOnly MEMBER readOnly)

public:
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
    int cursorPosition = 0;
    bool readOnly = false;
    int nativePastes = 0;

    Q_INVOKABLE void remove(int start, int end) { text.remove(start, end - start); }
    Q_INVOKABLE void insert(int position, const QString &s) { text.insert(position, s); }
    Q_INVOKABLE void paste() { ++nativePastes; }
};

QByteArray png(int w, int h)
{
    return test::encodedImage(w, h, "PNG", Qt::darkCyan);
}

} // namespace

// The paste of a composer field: which callback gets what, and what the field shows afterwards.
class TestPasteController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pasteIntoField_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("takesFiles");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("caretAfter");
        QTest::addColumn<int>("nativePastes");
        QTest::addColumn<QStringList>("imageTypes"); // "ext mime" of each image delivered
        QTest::addColumn<int>("files");

        // The field holds "Xin chào" with "chào" selected (4..8) before every paste.
        const QString before = QStringLiteral("Xin chào");
        QTest::newRow("raw image bytes: one PNG, text untouched")
            << "image" << false << before << 0 << 0 << QStringList{u"png image/png"_s} << 0;
        QTest::newRow("copied files, composer takes files")
            << "files" << true << before << 0 << 0 << QStringList{} << 2;
        QTest::newRow("copied files, images only: the image file, the pdf ignored")
            << "files" << false << before << 0 << 0 << QStringList{u"png image/png"_s} << 0;
        QTest::newRow("anim.GIF kept as a gif")
            << "gif" << false << before << 0 << 0 << QStringList{u"gif image/gif"_s} << 0;
        QTest::newRow("only a pdf, images only: nothing happens")
            << "pdf" << false << before << 0 << 0 << QStringList{} << 0;
        QTest::newRow("HTML becomes rich text at the selection")
            << "html" << false << QStringLiteral("Xin **đậm** & <i") << 16 << 0 << QStringList{} << 0;
        QTest::newRow("HTML without text falls back to its plain text")
            << "emptyhtml" << false << QStringLiteral("Xin thay") << 8 << 0 << QStringList{} << 0;
        QTest::newRow("plain text: the field's own paste, once")
            << "text" << false << before << 0 << 1 << QStringList{} << 0;
    }
    void pasteIntoField()
    {
        QFETCH(QString, content);
        QFETCH(bool, takesFiles);
        QFETCH(QString, textAfter);
        QFETCH(int, caretAfter);
        QFETCH(int, nativePastes);
        QFETCH(QStringList, imageTypes);
        QFETCH(int, files);

        const QByteArray pngBytes = png(4, 3);
        const QByteArray gifBytes = QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x00\x00\x00;");
        const QString pdf = writeFile(QStringLiteral("a.pdf"), QByteArrayLiteral("%PDF-1.4"));
        const QString pngFile = writeFile(QStringLiteral("b.png"), pngBytes);
        const QString gifFile = writeFile(QStringLiteral("anim.GIF"), gifBytes);

        QMimeData data;
        if (content == u"image")
            data.setData(QStringLiteral("image/png"), pngBytes);
        else if (content == u"files")
            data.setUrls({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(pngFile)});
        else if (content == u"gif")
            data.setUrls({QUrl::fromLocalFile(gifFile)});
        else if (content == u"pdf")
            data.setUrls({QUrl::fromLocalFile(pdf)});
        else if (content == u"html")
            data.setHtml(QStringLiteral("<html><body><!--StartFragment--><b>đậm</b> &amp; &lt;i<!--EndFragment--></body></html>"));
        else if (content == u"emptyhtml") {
            data.setHtml(QStringLiteral("<img src=\"x.png\">"));
            data.setText(QStringLiteral("thay"));
        } else
            data.setText(QStringLiteral("chữ thường"));

        FakeField field;
        field.text = QStringLiteral("Xin chào");
        field.selectionStart = 4;
        field.selectionEnd = 8;
        PasteController controller;
        controller.setTarget(&field);
        controller.setTakesFiles(takesFiles);
        QSignalSpy imagesSpy(&controller, &PasteController::imagesPasted);
        QSignalSpy filesSpy(&controller, &PasteController::filesPasted);

        controller.pasteFrom(&data);

        QCOMPARE(field.text, textAfter);
        if (caretAfter > 0)
            QCOMPARE(field.cursorPosition, caretAfter);
        QCOMPARE(field.nativePastes, nativePastes);

        QStringList delivered;
        if (!imagesSpy.isEmpty()) {
            QCOMPARE(imagesSpy.size(), 1);
            for (const QVariant &v : imagesSpy.first().first().toList()) {
                const PastedImage image = v.value<PastedImage>();
                delivered << image.ext + u' ' + image.mime;
                if (content == u"gif")
                    QCOMPARE(image.bytes, gifBytes); // passed on as it is, never re-encoded
                else
                    QCOMPARE(image.bytes, pngBytes);
            }
        }
        QCOMPARE(delivered, imageTypes);
        QCOMPARE(filesSpy.isEmpty() ? 0 : filesSpy.first().first().toStringList().size(), files);
        if (files > 0)
            QCOMPARE(filesSpy.first().first().toStringList(), (QStringList{pdf, pngFile}));
    }

    void selectionOutsideTheTextAppendsAtTheEnd()
    {
        const PasteEdit edit = PasteController::decide(nullptr, false, QStringLiteral("abc"), 0, 0);
        QCOMPARE(int(edit.action), int(PasteEdit::Action::Native));

        QMimeData data;
        data.setHtml(QStringLiteral("<u>x</u>"));
        const PasteEdit stale = PasteController::decide(&data, false, QStringLiteral("abc"), 2, 9);
        QCOMPARE(int(stale.action), int(PasteEdit::Action::Replace));
        QCOMPARE(stale.insert, QStringLiteral("__x__"));
        QCOMPARE(stale.start, 3);
        QCOMPARE(stale.end, 3);
    }

    void readOnlyFieldIsNotChanged()
    {
        QMimeData data;
        data.setHtml(QStringLiteral("<b>x</b>"));
        FakeField field;
        field.text = QStringLiteral("giữ nguyên");
        field.readOnly = true;
        PasteController controller;
        controller.setTarget(&field);
        controller.pasteFrom(&data);
        QCOMPARE(field.text, QStringLiteral("giữ nguyên"));
    }
};

QTEST_MAIN(TestPasteController)
#include "tst_paste_controller.moc"
