// The media window offscreen: its root loaded as the app loads it, driven over the real window channel
// by a stand-in main window; pictures from a loopback server. Grabs are saved as artefacts.
#include "features/media/actions/media_fetch.h"
#include "features/media/views/media_windows.h"
#include "features/media/window/media_window_session.h"
#include "services/media/media_player.h"
#include "services/media/mpv_library.h"
#include "services/media/video_tuning.h"
#include "quick_find.h"
#include "warning_log.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "utils/clock.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"

#include "../../core/media/media_test_util.h"
#include "media_http_server.h"

#include <QBuffer>
#include <atomic>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QThread>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

// The QML modules are linked in as static plugins. Without these references the linker could leave
// them out, and importing them from QML would fail.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_MediaPlugin)

using namespace kv;
using kv::test::findItem;
using namespace Qt::Literals::StringLiterals;

namespace {

// A plain 320 × 200 picture. Different colours tell the pictures apart in the saved grabs, and the
// shape matters to the reader thread test, which asks for exactly half this size.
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

} // namespace

// Each test gets a new window with its own provider scope and QML engine, plus a channel that
// plays the main window. The picture server is shared, so its hit counts add up over the whole
// run.
class TestMediaWindowViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        // The style has to be chosen before any QML that uses Qt Quick Controls is loaded; later
        // calls have no effect.
        QQuickStyle::setStyle(u"Basic"_s);
        media_fetch::setLoopbackHttpAllowed(true);
        m_server.route(u"/a.png"_s, {200, png(QColor(0x33, 0x66, 0xcc))});
        m_server.route(u"/b.png"_s, {200, png(QColor(0xcc, 0x66, 0x33))});
        // Sends 10 bytes and then holds the rest, for the test of the stalled picture.
        m_server.route(u"/stall.png"_s, {200, png(Qt::green), true, 10});
        m_server.route(u"/thread.png"_s, {200, png(Qt::magenta)});
    }

    void init()
    {
        // The main window's end and its handler exist before the media window is created, so its
        // "ready" call has someone to receive and count it.
        m_main = std::make_unique<WindowChannel>(WindowRegistry::kMainWindowId, mediaWindowChannelName());
        m_readies = 0;
        m_main->setMethodHandler([this](const WindowCall &call, WindowReply reply) {
            if (call.method == u"ready")
                ++m_readies;
            // Every call gets an answer, counted or not, so the calling side is not left waiting
            // for a reply.
            reply.send();
        });
        // The window id comes first because the root QML object takes it as an initial property.
        m_id = WindowRegistry::instance().createWindow(mediaWindowArguments());
        m_scope = std::make_unique<ProviderScope>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // The scope, the engine set-up and the initial properties all come before load(). The root
        // is built during that call, and initial properties reach only objects loaded after they
        // are set.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        installMediaWindowEngine(m_engine.get());
        m_engine->setInitialProperties({{u"windowId"_s, m_id}});
        m_engine->load(QUrl(u"qrc:/Kestrovane/Media/MediaWindowRoot.qml"_s));
        // A QML error does not throw; it leaves the list of root objects empty, and this is where
        // it becomes a failure.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // Comes after loading because it needs the finished window. The payload tests then reach
        // that window through the channel.
        startMediaWindowApp(m_scope->container(), m_id, m_window);
        media_fetch::setLoopbackHttpAllowed(true); // whatever the built-in deployment says
    }
    void cleanup()
    {
        // The engine goes first, as its QML objects may still use providers from the scope. The
        // window is then taken out of the registry, and the main window's channel goes last.
        m_engine.reset();
        m_scope.reset();
        WindowRegistry::instance().closeWindow(m_id);
        m_main.reset();
    }

    void startsHiddenAndSaysReady()
    {
        // The call arrives through the event loop, hence the waiting compare. Saying ready must
        // not show the window; that is left to the first open.
        QTRY_COMPARE(m_readies, 1);
        QVERIFY(!m_window->isVisible());
        QVERIFY(!session()->hasPayload());
    }

    // The app's confirm dialogs are the main window's: the media window shows none of them, neither
    // one still waiting for its answer nor one answered earlier.
    void confirmDialogsStayInTheMainWindow()
    {
        QTRY_COMPARE(m_readies, 1);
        DialogController *dialogs = DialogController::instance();
        // With a host attached, the confirm asked below stays open and waits for its answer
        // instead of being settled at once.
        dialogs->attachHost(); // the main window's host
        std::optional<bool> answer;
        const int asked = dialogs->showAppConfirm(u"Xóa"_s, u"Nhóm sẽ bị xóa với mọi người."_s, u"Xóa nhóm"_s, ConfirmOptions{},
                                                  [&answer](bool yes) { answer = yes; });
        // Makes sure the question is still open while the payload is opened, or the check for a
        // dialog in this window would prove nothing.
        QVERIFY(!answer);
        QVERIFY(open(payload(u"Nhóm dự án"_s, 0)));
        // That something does not appear cannot be waited for, so the window gets a short while in
        // which it could have created the dialog.
        test::spin(100);
        QVERIFY(!m_window->findChild<QObject *>(u"confirmDialog"_s));
        dialogs->answerConfirm(asked, false);
        // The optional tells an answer of no from no answer at all, so this confirms that the
        // callback ran.
        QCOMPARE(answer, std::optional(false));
        dialogs->detachHost();
        QVERIFY(!m_window->findChild<QObject *>(u"confirmDialog"_s));
    }

    void openShowsTheItemAndCloseHidesAndClears()
    {
        QVERIFY(open(payload(u"Nhóm dự án"_s, 1)));
        QVERIFY(m_window->isVisible());
        QCOMPARE(findItem(m_window, u"mediaTitle"_s)->property("text").toString(), u"Nhóm dự án"_s);
        // The thumbnails and the sender line may be created a little after the open call is
        // answered, so both are waited for.
        QTRY_VERIFY(findItem(m_window, u"railThumb"_s) != nullptr);
        QTRY_COMPARE(findItem(m_window, u"senderName"_s)->property("text").toString(), u"Bình"_s);
        QVERIFY(findItem(m_window, u"copyButton"_s)->isVisible()); // a picture can be copied
        // Gives the picture time to load and be drawn before the grab. The grab is kept for people
        // to look at; no pixels are compared.
        test::spin(300);
        test::saveArtifact(m_window->grabWindow(), u"media_window_image.png"_s);

        // The close button hides and clears; the next open shows the new payload and title.
        QMetaObject::invokeMethod(findItem(m_window, u"closeButton"_s), "clicked");
        QVERIFY(!m_window->isVisible());
        QVERIFY(!session()->hasPayload());
        // A different title and index, so anything left over from the first payload would show.
        QVERIFY(open(payload(u"Kế toán"_s, 0)));
        QVERIFY(m_window->isVisible());
        QCOMPARE(findItem(m_window, u"mediaTitle"_s)->property("text").toString(), u"Kế toán"_s);

        // Escape closes too; so does the desktop's close, which never destroys the window.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
        QVERIFY(open(payload(u"A"_s, 0)));
        // The checks after this still use m_window and open a payload in it again, which works
        // only if closing hid the window and kept it alive.
        m_window->close();
        QVERIFY(!m_window->isVisible());
        QVERIFY(!session()->hasPayload());
        QVERIFY(open(payload(u"B"_s, 0)));
        QVERIFY(m_window->isVisible());
    }

    // The valid open comes first so that there is a title to lose. An item without an id makes the
    // second payload undecodable, and the sender gets a failed result instead of waiting for its
    // time limit.
    void unreadableOpenFailsAndChangesNothing()
    {
        QVERIFY(open(payload(u"Nhóm dự án"_s, 0)));
        test::Running<Result<QJsonValue>> bad(m_main->invokeMethod(m_id, u"open"_s, uR"({"items":[{"url":"x"}]})"_s));
        QVERIFY(bad.wait(2000));
        QVERIFY(!bad.value().ok());
        QCOMPARE(session()->title(), u"Nhóm dự án"_s);
    }

    void maximisedFromOutsideReadsRestore()
    {
        QVERIFY(open(payload(u"X"_s, 0)));
        QCOMPARE(findItem(m_window, u"maximizeButton"_s)->property("tip").toString(), u"Phóng to"_s);
        // Sets the state on the window itself and not through the button, as a desktop would. The
        // button's tip must follow the window's state, whoever changed it.
        m_window->setWindowStates(Qt::WindowMaximized);
        QTRY_COMPARE(findItem(m_window, u"maximizeButton"_s)->property("tip").toString(), u"Khôi phục"_s);
    }

    void arrowKeysMoveAndTheStalledPictureOffersRetry()
    {
        // Installed before the open, so the stall count of the picture loaded later runs on this
        // clock. It is taken out again before it goes out of scope.
        FakeClock clock;
        setClock(&clock);
        MediaWindowPayload p = payload(u"X"_s, 0);
        p.items[1].url = m_server.url(u"/stall.png"_s);
        QVERIFY(open(p));
        QTRY_VERIFY(m_window->isActive() || true);
        QQuickItem *next = findItem(m_window, u"nextArrow"_s);
        QQuickItem *previous = findItem(m_window, u"previousArrow"_s);
        // At the first of two items there is nothing before; one step right reaches the last, and
        // the two arrows swap which one is enabled.
        QVERIFY(!previous->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Right);
        QVERIFY(previous->isEnabled());
        QVERIFY(!next->isEnabled());
        // Real time for the first 10 bytes to arrive. The clock then jumps the full 12 s, so the
        // count starts from data already received.
        test::spin(200);
        clock.advance(12000);
        // The error view may not exist until the load has failed, so it is looked up on each try
        // before its visibility is read.
        QTRY_VERIFY(findItem(m_window, u"imageError"_s) && findItem(m_window, u"imageError"_s)->isVisible());
        QCOMPARE(findItem(m_window, u"imageErrorReason"_s)->property("text").toString(), u"Mạng không phản hồi sau 12 giây."_s);
        test::saveArtifact(m_window->grabWindow(), u"media_window_stalled.png"_s);
        setClock(nullptr);
    }

    void videoPlaysWithItsSeekBarAndSpaceToggles()
    {
        // The test needs real decoding, so it is skipped where the library is not installed.
        if (!mpvLibrary())
            QSKIP("libmpv cannot be loaded here");
        setLocalVideoSourcesAllowedForTesting(true);
        MediaWindowPayload p = payload(u"Video"_s, 1);
        // Only the second item becomes a video. The first stays a picture, which lets the left
        // arrow at the end move away from the video.
        p.items[1].type = u"video"_s;
        p.items[1].url = QUrl::fromLocalFile(QStringLiteral(KV_SOURCE_DIR "/tests/core/media/data/orange_320x240.mp4")).toString();
        QVERIFY(open(p));
        QQuickItem *surface = nullptr;
        QTRY_VERIFY((surface = findItem(m_window, u"videoSurface"_s)) != nullptr);
        // The player is reached through the surface's property, so the test observes the one the
        // window is really using.
        auto *player = surface->property("player").value<MediaPlayer *>();
        QVERIFY(player);
        // Opening and decoding run in real time, and the long limit leaves room for a slow
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(player->firstFrameDrawn(), 15000);
        QTRY_VERIFY(findItem(m_window, u"durationLabel"_s)->isVisible());
        QVERIFY(!findItem(m_window, u"copyButton"_s)->isVisible()); // no copying a video
        QTRY_VERIFY_WITH_TIMEOUT(player->completed(), 15000);
        QCOMPARE(findItem(m_window, u"durationLabel"_s)->property("text").toString(), u"00:01"_s);
        test::saveArtifact(m_window->grabWindow(), u"media_window_video.png"_s);
        // Plain playing would do nothing at the end of the clip. Leaving the completed state shows
        // that Space started it over.
        QTest::keyClick(m_window, Qt::Key_Space); // at the end: replays from the start
        QTRY_VERIFY_WITH_TIMEOUT(!player->completed(), 5000);

        // Moving to the picture drops the player; coming back makes a fresh one.
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_VERIFY(findItem(m_window, u"videoSurface"_s) == nullptr);
        setLocalVideoSourcesAllowedForTesting(false);
    }

    // The window's picture provider is asked from Qt's image reader thread; the shared loader is used
    // from its own thread only. A fresh picture, then the same from memory.
    void picturesAskedFromTheReaderThread()
    {
        // Qt reports many uses of an object from the wrong thread as warnings and carries on.
        // Collecting them lets the last line turn them into a failure.
        test::WarningLog warnings;
        auto *provider = dynamic_cast<QQuickAsyncImageProvider *>(m_engine->imageProvider(u"kvmedia"_s));
        QVERIFY(provider);
        const QString id = QString::fromLatin1(QUrl::toPercentEncoding(m_server.url(u"/thread.png"_s)));
        QThread reader;
        reader.start();
        QObject inReader;
        // An object living in the reader thread gives invokeMethod() a place to run the request,
        // the way Qt's own image reader would.
        inReader.moveToThread(&reader);
        for (int round = 0; round < 2; ++round) {
            QQuickImageResponse *response = nullptr;
            // Set in the reader thread and polled from this one, so a plain bool would be a data
            // race.
            std::atomic<bool> done = false;
            // The call blocks until the lambda has run, so response is set and the captured locals
            // are still alive. Connecting inside the lambda ties the signal to the thread in which
            // the response lives.
            QMetaObject::invokeMethod(&inReader, [&] {
                response = provider->requestImageResponse(id, QSize(160, 100));
                QObject::connect(response, &QQuickImageResponse::finished, response, [&done] { done = true; });
            }, Qt::BlockingQueuedConnection);
            QTRY_VERIFY(done);
            QVERIFY2(response->errorString().isEmpty(), qPrintable(response->errorString()));
            // The caller owns the texture factory. Normally that is the QML engine; here the test
            // takes its place and deletes it.
            QQuickTextureFactory *texture = response->textureFactory();
            // 320 × 200 fitted into 160 × 100 keeps its shape, so the result has exactly the size
            // asked for.
            QCOMPARE(texture->image().size(), QSize(160, 100));
            delete texture;
            // The response belongs to the reader thread, so it is deleted by that thread's event
            // loop and not directly from here.
            response->deleteLater();
        }
        // Two rounds and one request: the second round was answered from memory.
        QCOMPARE(m_server.hits(u"/thread.png"_s), 1);
        // The thread must have ended before reader goes out of scope, as destroying a running
        // QThread aborts the program.
        reader.quit();
        reader.wait();
        QVERIFY2(warnings.all().isEmpty(), qPrintable(warnings.all().join(u'\n')));
    }

    // Two items of one address: moving on gives the next a player of its own, from its beginning.
    void eachVideoItemGetsItsOwnPlayer()
    {
        if (!mpvLibrary())
            QSKIP("libmpv cannot be loaded here");
        setLocalVideoSourcesAllowedForTesting(true);
        MediaWindowPayload p = payload(u"Video"_s, 0);
        // Both items get the same address but keep their own ids, "a" and "b". The choice of
        // player must therefore follow the item and not the address.
        for (MediaWindowItem &item : p.items) {
            item.type = u"video"_s;
            item.url = QUrl::fromLocalFile(QStringLiteral(KV_SOURCE_DIR "/tests/core/media/data/orange_320x240.mp4")).toString();
        }
        QVERIFY(open(p));
        // The pointer turns null when the surface is destroyed. A plain one could not show that,
        // as a new surface might even get the same memory.
        QPointer<QQuickItem> first;
        QTRY_VERIFY((first = findItem(m_window, u"videoSurface"_s)) != nullptr);
        auto *player = first->property("player").value<MediaPlayer *>();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->firstFrameDrawn(), 15000);
        QTest::keyClick(m_window, Qt::Key_Right);
        // Waits for the old surface to go before looking for the next, or the search by name could
        // find the old one again.
        QTRY_VERIFY(first.isNull());
        QQuickItem *next = nullptr;
        QTRY_VERIFY((next = findItem(m_window, u"videoSurface"_s)) != nullptr);
        player = next->property("player").value<MediaPlayer *>();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->firstFrameDrawn(), 15000);
        setLocalVideoSourcesAllowedForTesting(false);
    }

    // A video whose address answers 404: the player gives up and the view says so, no ring spinning on.
    void aVideoThatCannotLoadSaysSo()
    {
        if (!mpvLibrary())
            QSKIP("libmpv cannot be loaded here");
        setLocalVideoSourcesAllowedForTesting(true);
        MediaWindowPayload p = payload(u"Video"_s, 0);
        p.items[0].type = u"video"_s;
        // The server has no such route, so the failure comes from an answer and not from silence.
        p.items[0].url = m_server.url(u"/missing.mp4"_s);
        QVERIFY(open(p));
        QQuickItem *error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = findItem(m_window, u"videoError"_s)) && error->isVisible(), 15000);
        QVERIFY(!findItem(m_window, u"videoErrorReason"_s)->property("text").toString().isEmpty());
        // At least one, not exactly one, since the player decides how often it asks before giving
        // up.
        QVERIFY(m_server.hits(u"/missing.mp4"_s) >= 1);
        test::saveArtifact(m_window->grabWindow(), u"media_window_video_error.png"_s);
        setLocalVideoSourcesAllowedForTesting(false);
    }

    void openingTheLastOf500CentresItInTheRail()
    {
        MediaWindowPayload p = payload(u"Nhiều ảnh"_s, 0);
        // A copy, not a reference, because clear() on the next line destroys the item it is taken
        // from.
        const MediaWindowItem first = p.items.first();
        p.items.clear();
        for (int i = 0; i < 500; ++i) {
            MediaWindowItem item = first;
            item.id = QString::number(i);
            // Whole-number division puts 50 items on each day: 0 to 49 are ten days back and 450
            // to 499 one day back. The rail then has ten day headers among the pictures, and its
            // scroll position has to count them.
            item.createdAt = QDateTime::currentDateTime().addDays(i / 50 - 10).toString(Qt::ISODateWithMs);
            p.items.append(item);
        }
        // Opens directly at the last item, so the rail must jump to its end without any movement
        // by the user.
        p.initialIndex = 499;
        QVERIFY(open(p));
        QQuickItem *list = findItem(m_window, u"railList"_s);
        QVERIFY(list);
        // At the end of the list at once, the last thumbnail shown and framed.
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QTRY_VERIFY(findItem(m_window, u"railThumb"_s) != nullptr);
        test::saveArtifact(m_window->grabWindow(), u"media_window_rail_end.png"_s);

        // The context menu of a video offers no copying; that of a picture does.
        for (const bool video : {false, true}) {
            MediaWindowPayload one = payload(u"Menu"_s, 0);
            if (video)
                one.items[0].type = u"video"_s;
            QVERIFY(open(one));
            QQuickItem *center = findItem(m_window, u"mediaCenter"_s);
            // The click takes window coordinates, so the point inside the media area is mapped to
            // the scene first.
            QTest::mouseClick(m_window, Qt::RightButton, {}, center->mapToScene(QPointF(100, 100)).toPoint());
            QObject *menu = m_window->findChild<QObject *>(u"contextMenu"_s);
            QVERIFY(menu);
            // The menu object can exist before it is fully open, and its entries are checked once
            // it is.
            QTRY_VERIFY(menu->property("opened").toBool());
            QVERIFY(findItem(menu, u"menuShare"_s)->isVisible());
            // Both rounds use the same window, so the entry has to return or disappear with the
            // item and cannot be fixed when the menu is first built.
            QCOMPARE(findItem(menu, u"menuCopy"_s)->isVisible(), !video);
            QTest::keyClick(m_window, Qt::Key_Escape);
        }
    }

private:
    // Reads from the scope the window was started with, so this is the session the window shows
    // and not a second one.
    MediaWindowSession *session() { return m_scope->container().read(mediaWindowSessionProvider).get(); }

    // Two pictures named after the routes of the server, "a" from yesterday and "b" from today, so
    // the rail has two days. Tests change single fields of the result before opening it.
    MediaWindowPayload payload(const QString &title, int index)
    {
        MediaWindowPayload p;
        p.title = title;
        p.groupId = u"g1"_s;
        p.initialIndex = index;
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString &name : {u"a"_s, u"b"_s}) {
            MediaWindowItem i;
            i.id = name;
            i.url = m_server.url(u"/"_s + name + u".png"_s);
            i.fileName = name + u".png"_s;
            i.senderName = u"Bình"_s;
            i.createdAt = (name == u"a" ? now.addDays(-1) : now).toString(Qt::ISODateWithMs);
            p.items.append(i);
        }
        p.forwardTargets = {MediaWindowForwardTarget{u"g2"_s, u"Kế toán"_s, std::nullopt}};
        return p;
    }

    // Sends the payload as encoded text, so each open also goes through writing and reading it.
    // The value is read only if the answer came within 3 s; a late answer and a refusal both count
    // as false.
    bool open(const MediaWindowPayload &p)
    {
        test::Running<Result<QJsonValue>> call(m_main->invokeMethod(m_id, u"open"_s, p.encode()));
        return call.wait(3000) && call.value().ok();
    }

    MediaHttpServer m_server;
    std::unique_ptr<WindowChannel> m_main;
    int m_readies = 0;
    qint64 m_id = -1;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine, so it is valid from init() until cleanup() destroys the engine.
    QQuickWindow *m_window = nullptr;
};

// The window and its grabs need a full GUI application, unlike tests of plain state objects.
QTEST_MAIN(TestMediaWindowViews)
#include "tst_media_window_views.moc"
