#include "encoded_image.h"
#include "manual_poster_capturer.h"
#include "quick_find.h"
#include "test_env.h"

#include "app_theme.h"
#include "brand_fonts.h"
#include "services/media/poster_capturer.h"
#include "services/media/video_poster_service.h"
#include "utils/async.h"
#include "video_poster_item.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)

using namespace kv;
using kv::test::findItem;

namespace {

QByteArray jpegOf(QColor color)
{
    QImage img(480, 270, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 90);
    return out;
}

QByteArray pngOf(int w, int h)
{
    return test::encodedImage(w, h, "PNG", Qt::magenta);
}

// Close enough to the colour a JPEG gives back.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

void setClipboard(QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace

// The video poster and the paste wrapper as a person sees them, offscreen, with their grabs saved.
class TestMediaInputViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QTemporaryDir m_tmp;
    std::shared_ptr<test::ManualPosterCapturer> m_capturer;

    bool load(const QString &scene)
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->load(QUrl(QStringLiteral("qrc:/scenes/") + scene));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

    QQuickItem *find(const QString &name) { return findItem(m_window->contentItem(), name); }

    // The colour at the middle of the poster box (the scene puts it at 20,20 sized 320x180).
    QColor posterCentre()
    {
        const QImage grab = m_window->grabWindow();
        return grab.pixelColor(QPoint(180, 110) * grab.devicePixelRatio());
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        kv::loadBrandFonts();
        QVERIFY(m_tmp.isValid());
        // Poster files go to the temporary directory: keep them in this test's own.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }

    void init()
    {
        m_capturer = std::make_shared<test::ManualPosterCapturer>();
        VideoPosterService::instance().setCapturerForTesting(m_capturer);
        VideoPosterService::instance().resetForTesting();
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        VideoPosterService::instance().setCapturerForTesting(nullptr);
        QGuiApplication::clipboard()->clear();
    }

    void posterShowsOverPlaceholderAndNeverAnOldOne()
    {
        const QString first = QStringLiteral("https://cdn.example.com/chat/g1/first.mp4");
        const QString second = QStringLiteral("https://cdn.example.com/chat/g1/second.mp4");
        QVERIFY(load(QStringLiteral("VideoPosterScene.qml")));
        auto *poster = qobject_cast<VideoPosterItem *>(find(QStringLiteral("videoPosterImage")));
        QVERIFY(poster);
        QVERIFY(find(QStringLiteral("posterPlaceholder")));

        // Before the poster: the black placeholder.
        m_window->setProperty("posterUrl", first);
        QTRY_COMPARE(m_capturer->started, QStringList{first});
        QVERIFY(!poster->hasPoster());
        QVERIFY(near(posterCentre(), Qt::black));
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("video_poster_placeholder.png"));

        // The URL changes while the first poster is on its way: the first poster never shows.
        m_window->setProperty("posterUrl", second);
        QTRY_COMPARE(m_capturer->started, (QStringList{first, second}));
        m_capturer->finish(first, jpegOf(Qt::red));
        QTRY_COMPARE(VideoPosterService::instance().cached(first).isEmpty(), false);
        QTest::qWait(50);
        QVERIFY(!poster->hasPoster());
        QVERIFY(near(posterCentre(), Qt::black));

        // The second poster arrives and fades in over the placeholder, decoded no wider than asked.
        m_capturer->finish(second, jpegOf(Qt::blue));
        QTRY_VERIFY(poster->hasPoster());
        QVERIFY(!poster->immediate());
        QCOMPARE(poster->posterImage().width(), 480);
        QTRY_COMPARE(poster->opacity(), 1.0);
        QTRY_VERIFY(near(posterCentre(), Qt::blue));
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("video_poster_shown.png"));

        // Back to the first: in memory now, so it shows at once without a fade and without a capture.
        m_window->setProperty("posterUrl", first);
        QVERIFY(poster->hasPoster());
        QVERIFY(poster->immediate());
        QCOMPARE(poster->opacity(), 1.0);
        QTRY_VERIFY(near(posterCentre(), Qt::red));
        QCOMPARE(m_capturer->started.size(), 2);
    }

    void pasteFromContextMenuReachesTheComposer()
    {
        QVERIFY(load(QStringLiteral("PasteScene.qml")));
        QQuickItem *field = find(QStringLiteral("composerField"));
        QVERIFY(field);

        // A screenshot on the clipboard; the context menu's "Dán" hands it to onImages.
        auto *shot = new QMimeData;
        shot->setData(QStringLiteral("image/png"), pngOf(40, 30));
        setClipboard(shot);

        const QPointF inside = field->mapToScene(QPointF(60, 30));
        QTest::mouseClick(m_window, Qt::RightButton, {}, inside.toPoint());
        QObject *menu = m_engine->rootObjects().first()->findChild<QObject *>(QStringLiteral("pasteContextMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *cut = find(QStringLiteral("pasteMenuCut"));
        QQuickItem *paste = find(QStringLiteral("pasteMenuPaste"));
        QVERIFY(cut && paste);
        QCOMPARE(paste->property("text").toString(), QStringLiteral("Dán"));
        QVERIFY(paste->isEnabled());
        QVERIFY(!cut->isEnabled()); // nothing selected
        QCOMPARE(find(QStringLiteral("pasteMenuCopy"))->property("text").toString(), QStringLiteral("Sao chép"));
        QCOMPARE(find(QStringLiteral("pasteMenuSelectAll"))->property("text").toString(), QStringLiteral("Chọn tất cả"));
        QTest::qWait(250); // let the open transition finish before grabbing
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("paste_context_menu.png"));

        const QPointF onPaste = paste->mapToScene(QPointF(paste->width() / 2, paste->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, onPaste.toPoint());
        QTRY_COMPARE(m_window->property("imageCalls").toInt(), 1);
        QCOMPARE(m_window->property("imageCount").toInt(), 1);
        QCOMPARE(m_window->property("firstImageExt").toString(), QStringLiteral("png"));
        QCOMPARE(m_window->property("firstImageMime").toString(), QStringLiteral("image/png"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("Xin chào"));
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    void pasteKeysConvertHtmlAndPastePlainTextOnce()
    {
        QVERIFY(load(QStringLiteral("PasteScene.qml")));
        QQuickItem *field = find(QStringLiteral("composerField"));
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("cursorPosition", 8);

        // HTML from a browser: converted to rich text at the caret.
        auto *html = new QMimeData;
        html->setHtml(QStringLiteral("<html><body><!--StartFragment--> <b>đậm</b><!--EndFragment--></body></html>"));
        html->setText(QStringLiteral("đậm"));
        setClipboard(html);
        QTest::keyClick(m_window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Xin chào**đậm**"));
        QCOMPARE(field->property("cursorPosition").toInt(), 15);

        // Plain text: the field's own paste, exactly once (Shift+Insert is paste too).
        auto *plain = new QMimeData;
        plain->setText(QStringLiteral(" bạn"));
        setClipboard(plain);
        QTest::keyClick(m_window, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Xin chào**đậm** bạn"));
        QCOMPARE(m_window->property("imageCalls").toInt(), 0);
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("paste_input_text.png"));
    }
};

QTEST_MAIN(TestMediaInputViews)
#include "tst_media_input_views.moc"
