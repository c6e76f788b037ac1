// The send preview page offscreen, on a session as the chat room hands it: what it shows for one and for
// several images, removal, and the answers it gives. Grabs are saved as artefacts.
#include "features/viewers/preview/send_preview_session.h"
#include "../../core/media/media_test_util.h"
#include "quick_find.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "views/provider_watch.h"

#include <QBuffer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

// These macros reference the static QML plugins so that the linker keeps them. Without them the
// import of Kestrovane.Viewers in the host page would not resolve.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewersPlugin)

namespace tst_viewers_views {

using namespace kv;
using kv::test::findItem;
using kv::test::isShown;
using kv::test::shownItems;
using namespace Qt::StringLiterals;

namespace {

QByteArray png(QColor color)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

const QByteArray kHost = R"(
import QtQuick
import Kestrovane.Viewers
Window {
    width: 700
    height: 600
    visible: true
    SendImagePreviewPage { objectName: "page"; anchors.fill: parent }
}
)";

} // namespace

class TestViewersViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded,
        // so it is set here and not in init().
        QQuickStyle::setStyle(u"Basic"_s);
    }

    // Each test gets its own scope and engine, so no window or provider state carries over. The
    // scope is attached to the engine before load() creates any QML object.
    void init()
    {
        m_scope = std::make_unique<ProviderScope>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
    }
    void cleanup()
    {
        // The engine goes first because the scope was handed over as a raw pointer: the QML
        // objects are destroyed while that scope still exists.
        m_engine.reset();
        m_scope.reset();
    }

    void oneImageShowsNoCounterStripOrBadge()
    {
        // The caption has blanks at both ends, and send() has to answer with "xin chào", so the
        // test also covers the trimming.
        SendPreviewSession session({{{}, png(Qt::blue), u"a.png"_s, u"image/png"_s}}, u"  xin chào "_s);
        QQuickItem *page = load(&session);
        QVERIFY(page);
        QCOMPARE(findItem(page, u"previewCounter"_s)->property("text").toString(), QString());
        QVERIFY(!isShown(findItem(page, u"previewBadge"_s)));
        QVERIFY(shownItems(page, u"thumbRemove"_s).isEmpty());
        test::saveArtifact(window()->grabWindow(), u"send_preview_one.png"_s);
        QMetaObject::invokeMethod(page->property("preview").value<QObject *>(), "send");
        QVERIFY(session.answered());
        QVERIFY(session.result().has_value());
        QCOMPARE(session.result()->caption, u"xin chào"_s);
    }

    void severalImagesCountAndRemove()
    {
        SendPreviewSession session({{{}, png(Qt::blue), u"a.png"_s, u"image/png"_s},
                                    {{}, png(Qt::red), u"b.png"_s, u"image/png"_s},
                                    {{}, png(Qt::green), u"c.png"_s, u"image/png"_s}},
                                   {});
        QQuickItem *page = load(&session);
        QVERIFY(page);
        QCOMPARE(findItem(page, u"previewCounter"_s)->property("text").toString(), u"1 / 3"_s);
        // The counter's text starts at one and the pager's index at zero, so "1 / 3" and 0 mean
        // the same page.
        QCOMPARE(shownPage(page), 0);
        QVERIFY(isShown(findItem(page, u"previewBadge"_s)));
        // The strip may need some turns of the event loop to create its items, so this polls until
        // three buttons are shown instead of checking once.
        QTRY_COMPARE(shownItems(page, u"thumbRemove"_s).size(), 3);
        test::saveArtifact(window()->grabWindow(), u"send_preview_three.png"_s);
        // Removing the first image leaves the counter on the first of those that remain: "1 / 3"
        // becomes "1 / 2".
        QMetaObject::invokeMethod(shownItems(page, u"thumbRemove"_s).at(0), "clicked");
        QTRY_COMPARE(findItem(page, u"previewCounter"_s)->property("text").toString(), u"1 / 2"_s);
        // Closing answers nothing.
        QMetaObject::invokeMethod(page, "close");
        QVERIFY(session.answered());
        QVERIFY(!session.result().has_value());
    }

    void aPageThatGoesAwayAnswersNothing()
    {
        SendPreviewSession session({{{}, png(Qt::blue), u"a.png"_s, u"image/png"_s}}, {});
        QVERIFY(load(&session));
        // Destroying the engine takes the window and page with it while the session is still alive
        // on the stack, so its answer can be read afterwards. The engine reset in cleanup() then
        // has nothing left to destroy.
        m_engine.reset();
        QVERIFY(session.answered());
        QVERIFY(!session.result().has_value());
    }

private:
    // The pager's page under the middle of the screen.
    static int shownPage(QQuickItem *page)
    {
        QQuickItem *pager = findItem(page, u"previewPager"_s);
        int index = -1;
        // The viewport's centre in content coordinates: for a pager 700 wide at contentX 0 this is
        // 350. The index stays -1 if the call below fails.
        const qreal x = pager->property("contentX").toReal() + pager->width() / 2;
        QMetaObject::invokeMethod(pager, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, x), Q_ARG(qreal, 1.0));
        return index;
    }
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0)); }
    QQuickItem *load(SendPreviewSession *session)
    {
        m_engine->loadData(kHost);
        if (!window())
            return nullptr;
        auto *page = qobject_cast<QQuickItem *>(findItem(window(), u"page"_s));
        if (page)
            page->setProperty("routeExtra", QVariant::fromValue<QObject *>(session));
        test::spin(50);
        return page;
    }

    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

} // namespace tst_viewers_views

QTEST_MAIN(tst_viewers_views::TestViewersViews)
#include "tst_viewers_views.moc"
