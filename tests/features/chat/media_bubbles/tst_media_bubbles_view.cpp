// Pictures and videos in the bubbles of a seeded chat, offscreen against the local backend: the grid
// shows its pictures with the "+" count, and a tap on a cell or on the video asks for the media window
// on that item. The grab is kept as a test artefact.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/media_bubbles/chat_media_opener.h"
#include "features/chat/providers/chat_pane.h"
#include "local_deployment.h"
#include "quick_find.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBoard = u"00000000-0000-4000-8000-000000000b0a"_s;
const QString kGridMessage = u"c0000000-0000-4000-8000-00000000e101"_s; // six pictures
const QString kVideoMessage = u"c0000000-0000-4000-8000-00000000e102"_s;

QString textUnder(QQuickItem *root)
{
    QString out = root->property("text").toString();
    for (QQuickItem *child : root->childItems())
        out += textUnder(child);
    return out;
}

void tap(QQuickWindow *w, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace

class TestMediaBubblesView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    void init() { test::failOnQmlFaults(); }

    void picturesShowAndTapsOpenTheirItem()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();

        QList<ChatMediaRequest> asked;
        setChatMediaOpener([&asked](ProviderContainer &, const ChatMediaRequest &r) { asked.append(r); });

        w->resize(1280, 1700); // tall enough for the whole grid and the video
        container.read(selectedChatProvider)->select(kBoard);
        QTRY_VERIFY(test::isShown(find(w, u"imageGridBody"_s)));
        QQuickItem *grid = find(w, u"imageGridBody"_s);
        QCOMPARE(grid->width(), 400.0); // the grid width of a wide window
        QVERIFY(!find(w, u"gridCell5"_s));
        QQuickItem *fifth = find(w, u"gridCell4"_s);
        QVERIFY(test::isShown(fifth));
        QQuickItem *cover = test::findItem(fifth, u"gridCover"_s);
        QVERIFY(test::isShown(cover));
        QCOMPARE(textUnder(cover), u"+1"_s);
        QVERIFY(!test::isShown(test::findItem(find(w, u"gridCell3"_s), u"gridCover"_s)));
        QTest::qWait(500); // the seeded pictures load from the backend's object store
        test::saveArtifact(w->grabWindow(), u"media_bubbles_wide_light.png"_s);

        tap(w, fifth);
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked[0].groupId, kBoard);
        QCOMPARE(asked[0].focusId, kGridMessage + u"_img4"_s);
        QVERIFY(asked[0].fallback);
        QCOMPARE(asked[0].fallback->itemId, kGridMessage + u"_img4"_s);
        QCOMPARE(asked[0].fallback->file.fileName(), u"anh-5.png"_s);
        QCOMPARE(asked[0].fallback->type, u"image"_s);

        QQuickItem *video = find(w, u"videoThumbnail"_s);
        QVERIFY(test::isShown(video));
        QCOMPARE(video->width(), 360.0);
        QCOMPARE(video->height(), 360.0 * 9 / 16);
        QCOMPARE(test::findItem(video, u"videoFileName"_s)->property("text").toString(), u"gioi-thieu.mp4"_s);
        tap(w, video);
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked[1].focusId, kVideoMessage);
        QCOMPARE(asked[1].fallback->type, u"video"_s);

        // Reactions on a picture or video without a caption float over its bottom edge; a bubble
        // without reactions has no such pill at all.
        QVERIFY(!find(w, u"floatingReactions"_s));
        QObject *room = find(w, u"messageList"_s)->property("room").value<QObject *>();
        QVERIFY(room);
        QVERIFY(QMetaObject::invokeMethod(room, "addReaction", Q_ARG(QString, kVideoMessage), Q_ARG(QString, u"heart"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"floatingReactions"_s)));
        const QRectF pill = find(w, u"floatingReactions"_s)->mapRectToScene(QRectF(0, 0, 1, 1));
        const QRectF thumb = video->mapRectToScene(QRectF(0, 0, video->width(), video->height()));
        QVERIFY(thumb.contains(pill.topLeft()));

        setChatMediaOpener({});
        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, u"loginPage"_s)));
        shutdownSecondaryWindows();
    }

    // With the group info open beside the chat, the chat is narrower than a picture's width on a wide
    // window: the album and the video take the width their bubble gives and stay inside the list.
    void mediaFitANarrowChat()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        w->resize(1280, 1700); // the chat beside the list and the info pane is about 350 px wide
        container.read(selectedChatProvider)->select(kBoard);
        QTRY_VERIFY(test::isShown(find(w, u"imageGridBody"_s)));
        container.read(chatInfoOpenProvider)->toggle();
        QQuickItem *list = find(w, u"messageList"_s);
        QTRY_VERIFY(list && list->width() < 400 && list->width() > 300);
        QTest::qWait(300);
        const QRectF inside = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        for (const QString &name : {u"imageGridBody"_s, u"videoThumbnail"_s}) {
            // The narrower rows grow taller and the list stays at its newest row, so an older one may have left
            // the view: the reader scrolls back up to it.
            QQuickItem *media = find(w, name);
            for (int step = 0; step < 60 && !test::isShown(media) && !list->property("atYBeginning").toBool(); ++step) {
                list->setProperty("contentY", list->property("contentY").toReal() - 120);
                QTest::qWait(30);
                media = find(w, name);
            }
            QVERIFY2(test::isShown(media), qPrintable(u"%1 found %2 contentY %3 origin %4 top %5 count %6"_s.arg(name).arg(media != nullptr).arg(list->property("contentY").toReal()).arg(list->property("originY").toReal()).arg(list->property("atYBeginning").toBool()).arg(list->property("count").toInt())));
            const QRectF r = media->mapRectToScene(QRectF(0, 0, media->width(), media->height()));
            QVERIFY2(r.left() >= inside.left() && r.right() <= inside.right(),
                     qPrintable(u"%1: %2–%3 in %4–%5"_s.arg(name).arg(r.left()).arg(r.right()).arg(inside.left()).arg(inside.right())));
        }
        test::saveArtifact(w->grabWindow(), u"media_bubbles_narrow_chat.png"_s);
        container.read(chatInfoOpenProvider)->close();
        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, u"loginPage"_s)));
        shutdownSecondaryWindows();
    }
};

QTEST_MAIN(TestMediaBubblesView)
#include "tst_media_bubbles_view.moc"
