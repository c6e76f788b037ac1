// Posts, files and voice clips as a person sees them, offscreen against the local backend: the seeded
// notification channel shows its picture post as a card with four cells and "+2" on the fourth (a tap
// asks for the media window on the fourth picture) and its HTML post cleaned; the seeded files chat
// shows file cards, the zipped folder's detail line and the voice clip's time. Grabs are test artefacts.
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

// Drives one signed-in session through two chats and back to the login page, checking what the
// items on screen say. One long slot holds it all, since each step builds on the last: sign in,
// open the channel, tap a picture, open the files chat, sign out. Results come back in two ways:
// as properties read from items found by name, and as media requests caught by an opener the test
// installs. The plugins are imported by hand because a statically linked QML module stays out of
// the program unless something refers to it.
Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kChannel = u"b0000000-0000-4000-8000-000000000006"_s;
const QString kFiles = u"b0000000-0000-4000-8000-0000000000f1"_s;
const QString kPicturePost = u"c0000000-0000-4000-8000-00000000f209"_s; // six pictures

} // namespace

class TestPostCardView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    // Searches from the window's root on each call, so a polling check finds items that appear
    // some time after a chat is selected.
    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    void init() { test::failOnQmlFaults(); }

    void postsFilesAndClipsShow()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();

        QList<ChatMediaRequest> asked;
        setChatMediaOpener([&asked](ProviderContainer &, const ChatMediaRequest &r) { asked.append(r); });

        // No step scrolls, so the window has to be tall enough to show the picture post and the
        // HTML post together.
        w->resize(1280, 1700);
        container.read(selectedChatProvider)->select(kChannel);
        QTRY_VERIFY(test::isShown(find(w, u"postImageGrid"_s)));
        QQuickItem *grid = find(w, u"postImageGrid"_s);
        // Cells are numbered from 0, so postGridCell4 would be a fifth one. Six pictures fill
        // cells 0 to 3, and the cover counts the other 6 - 4 = 2.
        QVERIFY(!test::findItem(grid, u"postGridCell4"_s));
        QQuickItem *fourth = test::findItem(grid, u"postGridCell3"_s);
        QVERIFY(test::isShown(fourth));
        QCOMPARE(test::shownTexts(test::findItem(fourth, u"postGridCover"_s)), QStringList{u"+2"_s});
        const QList<QQuickItem *> htmlPosts = test::shownItems(w->contentItem(), u"postHtml"_s);
        QCOMPARE(htmlPosts.size(), 1);
        QQuickItem *html = htmlPosts.first();
        const QString shown = html->property("text").toString();
        QVERIFY(shown.contains(u"Lịch nghỉ lễ"_s));
        QVERIFY(!shown.contains(u"alert"_s));
        QVERIFY(!shown.contains(u"gradient"_s));
        QTest::qWait(300);
        test::saveArtifact(w->grabWindow(), u"post_cards_channel.png"_s);

        // mouseClick expects window coordinates, so the cell's own centre is mapped to the scene
        // first.
        const QPointF centre = fourth->mapToScene(QPointF(fourth->width() / 2, fourth->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_COMPARE(asked.size(), 1);
        // The focus id is the post's id plus the picture's index from 0, so the fourth picture
        // ends in _img3.
        QCOMPARE(asked[0].focusId, kPicturePost + u"_img3"_s);
        QCOMPARE(asked[0].groupId, kChannel);

        container.read(selectedChatProvider)->select(kFiles);
        QTRY_VERIFY(test::isShown(find(w, u"voiceClipBody"_s)));
        QStringList names;
        QStringList details;
        // Both lists grow once per card, so an index found in names also fits details.
        for (QQuickItem *card : test::shownItems(w->contentItem(), u"fileCard"_s)) {
            names << test::findItem(card, u"fileName"_s)->property("text").toString();
            details << test::findItem(card, u"fileDetail"_s)->property("text").toString();
        }
        QVERIFY(names.contains(u"bao-cao-quy-2.pdf"_s));
        QVERIFY(names.contains(u"ban-tin.html"_s));
        // If the zip card is absent, indexOf gives -1 and value() returns an empty string, so the
        // check fails without reading out of range.
        QVERIFY(details.value(names.indexOf(u"Tai-lieu-du-an.zip"_s)).startsWith(u"Thư mục · 3 tệp · "_s));
        QCOMPARE(test::findItem(find(w, u"voiceClipBody"_s), u"voiceTime"_s)->property("text").toString(), u"00:02"_s);
        test::saveArtifact(w->grabWindow(), u"file_and_voice_bubbles.png"_s);

        // The opener holds a reference to the local list asked, so it is replaced before that list
        // goes away.
        setChatMediaOpener({});
        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, u"loginPage"_s)));
        shutdownSecondaryWindows();
    }
};

QTEST_MAIN(TestPostCardView)
#include "tst_post_card_view.moc"
