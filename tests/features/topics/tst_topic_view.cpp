// The thread page as a person sees it, offscreen against the local backend: opened from the chat
// room's post card (pushed, narrow) and beside the chat (wide), light and dark; a quote's jump. The
// grabs are kept as test artefacts.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/media_bubbles/chat_media_opener.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_pane.h"
#include "local_deployment.h"
#include "providers/theme_settings.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"

#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_TopicsPlugin)

namespace tst_topic_view {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kGroup = u"b2600000-0000-4000-8000-000000000001"_s;
const QString kPost = u"c2600000-0000-4000-8000-000000000001"_s;   // Bình's, with six comments
const QString kBinh = u"a0000000-0000-4000-8000-000000000002"_s;

QStringList texts(QQuickItem *root)
{
    return test::shownTexts(root);
}

QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    return test::shownItems(root, name);
}

void click(QQuickWindow *w, QQuickItem *item)
{
    const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(w, Qt::LeftButton, {}, c.toPoint());
}

} // namespace

class TestTopicView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    void grab(QQuickWindow *w, const QString &file)
    {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(400);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

    QQuickItem *find(QQuickWindow *w, const char *name) { return test::findItem(w->contentItem(), QString::fromLatin1(name)); }

    // The room's card of the seeded post.
    QQuickItem *postCard(QQuickWindow *w)
    {
        for (QQuickItem *c : named(w->contentItem(), u"postCard"_s)) {
            if (texts(c).join(u" "_s).contains(u"chế độ tối"_s))
                return c;
        }
        return nullptr;
    }

    // Signed in, with the forum's chat shown wide, beside the list; null when it does not come.
    QQuickWindow *showForum(MainWindowApp &app)
    {
        QQuickWindow *w = test::startSignedIn(app);
        ProviderContainer &container = app.scope().container();
        if (!w || !QTest::qWaitFor([&] { return container.read(groupByIdProvider(kGroup))->has_value(); }, 15000))
            return nullptr;
        w->resize(1280, 900);
        container.read(selectedChatProvider)->select(kGroup);
        return w;
    }

private Q_SLOTS:
    void init() { test::failOnQmlFaults(); }

    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }

    void threadLooks()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        AppRouter *router = container.read(routerProvider).get();

        // Narrow: the room's post card pushes the thread (the room opened once the group is known, so
        // that its posts are drawn as cards from the start).
        QTRY_VERIFY_WITH_TIMEOUT(container.read(groupByIdProvider(kGroup))->has_value(), 15000);
        w->resize(600, 900);
        router->push(u"/chat/"_s + kGroup);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QTRY_VERIFY_WITH_TIMEOUT(postCard(w), 10000);
        QQuickItem *post = postCard(w);
        click(w, post);
        QTRY_VERIFY(test::isShown(find(w, "topicDetailPage")));
        QQuickItem *page = find(w, "topicDetailPage");
        QCOMPARE(named(w->contentItem(), u"topicDetailPage"_s).size(), 1); // opened once
        QTRY_COMPARE(find(w, "topicTitle")->property("text").toString(), u"Chủ đề"_s);
        QTRY_VERIFY(named(page, u"topicComment"_s).size() >= 6);
        const QStringList shown = texts(page);
        for (const QString &t : {u"Bài viết gốc"_s, u"Bình luận (6)"_s, u"Tác giả"_s, u"Đồng ý, buổi tối dùng đỡ mỏi mắt hơn nhiều."_s,
                                 u"ke-hoach-quy-2.pdf"_s, u"Bản phác giao diện tối"_s, u"Trả lời"_s, u"Sửa"_s})
            QVERIFY2(shown.contains(t), qPrintable(t + u" in "_s + shown.join(u" | "_s)));
        QVERIFY(shown.join(u" "_s).contains(u"Rất hay"_s));
        QCOMPARE(named(page, u"topicBodyHtml"_s).size(), 1);
        grab(w, u"topic_thread_narrow_light.png"_s);

        // A quote's tap flashes the answered comment.
        QList<QQuickItem *> quotes;
        for (QQuickItem *q : named(page, u"topicQuote"_s))
            if (test::isShown(q))
                quotes << q;
        QVERIFY(!quotes.isEmpty());
        // The topmost one: a lower one may lie under the composer.
        std::sort(quotes.begin(), quotes.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        click(w, quotes.first());
        QTRY_VERIFY(!page->property("thread").value<QObject *>()->property("highlightId").toString().isEmpty());
        grab(w, u"topic_thread_jump_light.png"_s);

        // Typing "@" offers the members.
        QQuickItem *field = find(w, "topicComposerField");
        QVERIFY(field);
        field->forceActiveFocus();
        QTest::keyClick(w, Qt::Key_At, Qt::NoModifier);
        QTRY_VERIFY(test::isShown(find(w, "topicMentionList")));
        QVERIFY(texts(find(w, "topicMentionList")).contains(u"Tất cả"_s));
        grab(w, u"topic_thread_mentions_light.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, "topicMentionList")));

        // Shift+Tab from the composer walks back through the comments' controls, each brought into view.
        QQuickItem *list = find(w, "topicList");
        int inList = 0;
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
            QQuickItem *focused = w->activeFocusItem();
            QVERIFY(focused);
            if (!list->isAncestorOf(focused))
                continue;
            ++inList;
            QTest::qWait(20);
            // Measured each time: the list grows as the closed suggestions give back their height.
            const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            const QRectF at = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            QVERIFY2(view.intersects(at) && at.top() >= view.top() - 1 && at.bottom() <= view.bottom() + 1,
                     qPrintable(QStringLiteral("%1 at %2..%3, view %4..%5").arg(QString::fromLatin1(focused->metaObject()->className()))
                                    .arg(at.top()).arg(at.bottom()).arg(view.top()).arg(view.bottom())));
        }
        QVERIFY(inList >= 3);
        router->pop();
        QTRY_VERIFY(!find(w, "topicDetailPage"));
        router->pop();

        // Wide: beside the chat, with the close button, dark.
        w->resize(1280, 800);
        container.read(selectedChatProvider)->select(kGroup);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QTRY_VERIFY(postCard(w));
        QTest::qWait(300); // the split view settles its widths first
        click(w, postCard(w));
        QTRY_VERIFY(container.read(topicDetailProvider)->isOpen());
        QTRY_VERIFY(test::isShown(find(w, "topicDetailPage")));
        QTRY_VERIFY(named(find(w, "topicDetailPage"), u"topicComment"_s).size() >= 6);
        container.read(themeModeProvider)->setMode(u"dark"_s);
        grab(w, u"topic_thread_wide_dark.png"_s);
        container.read(themeModeProvider)->setMode(u"light"_s);
        click(w, find(w, "topicBackButton"));
        QTRY_VERIFY(!container.read(topicDetailProvider)->isOpen());

        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }

    // A comment from someone else arrives while the chat shows: the post's card counts it and shows the
    // latest comments. In the thread, another member's avatar opens the user popup as in the chat, and
    // the comment's video opens in the media window as a chat's video does.
    void cardAndThreadFollowComments()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        QList<ChatMediaRequest> asked;
        setChatMediaOpener([&asked](ProviderContainer &, const ChatMediaRequest &r) { asked.append(r); });
        QTRY_VERIFY_WITH_TIMEOUT(container.read(groupByIdProvider(kGroup))->has_value(), 15000);
        w->resize(1280, 900);
        container.read(selectedChatProvider)->select(kGroup);
        QTRY_VERIFY_WITH_TIMEOUT(postCard(w), 10000);
        const auto threadLine = [&](const char *name) {
            QQuickItem *card = postCard(w);
            QQuickItem *line = card ? test::findItem(card, QString::fromLatin1(name)) : nullptr;
            return line ? line->property("text").toString() : QString();
        };
        QTRY_COMPARE(threadLine("postThreadCount"), u"6 phản hồi"_s);

        // Bình comments with a video.
        const QString binh = m_backend.signIn(u"binh.tran"_s, u"kestrovane-demo"_s);
        QVERIFY(!binh.isEmpty());
        const QString videoId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject row{{u"id"_s, videoId}, {u"group_id"_s, kGroup}, {u"sender_id"_s, kBinh},
                              {u"content"_s, u"clip.mp4"_s}, {u"content_type"_s, u"video"_s}, {u"reply_to"_s, kPost},
                              {u"metadata"_s, QJsonObject{{u"url"_s, u"http://127.0.0.1:9/clip.mp4"_s},
                                                          {u"file_name"_s, u"clip.mp4"_s}, {u"file_size"_s, 2048},
                                                          {u"mime_type"_s, u"video/mp4"_s}}}};
        QCOMPARE(m_backend.call("POST", u"/rest/v1/messages"_s, binh, row) / 100, 2);
        QTRY_COMPARE_WITH_TIMEOUT(threadLine("postThreadCount"), u"7 phản hồi"_s, 10000);
        QCOMPARE(threadLine("postThreadMore"), u"Xem thêm 4 phản hồi…"_s);

        click(w, postCard(w));
        QTRY_VERIFY(test::isShown(find(w, "topicDetailPage")));
        QQuickItem *page = find(w, "topicDetailPage");
        QTRY_COMPARE(named(page, u"topicComment"_s).size(), 7);
        QTest::qWait(300); // the side pane settles its width

        // The first comment is Cường's: his avatar offers the user popup.
        QList<QQuickItem *> comments = named(page, u"topicComment"_s);
        std::sort(comments.begin(), comments.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        QTest::mouseClick(w, Qt::LeftButton, {}, comments.first()->mapToScene(QPointF(15, 15)).toPoint());
        QObject *popup = page->findChild<QObject *>(u"userActionsPopup"_s);
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        grab(w, u"topic_thread_user_popup.png"_s);
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());

        const QList<QQuickItem *> videos = named(page, u"videoThumbnail"_s);
        QCOMPARE(videos.size(), 1);
        QMetaObject::invokeMethod(videos.first(), "tapped");
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.first().groupId, kGroup);
        QCOMPARE(asked.first().focusId, videoId);

        setChatMediaOpener({});
        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }

    // The card's "Bình luận" makes the post the room composer's target and leaves the thread closed;
    // opening the post's thread ends that target, so closing the thread leaves the room's composer
    // writing to the room.
    void commentTargetLeavesWithTheThread()
    {
        MainWindowApp app;
        QQuickWindow *w = showForum(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        QTRY_VERIFY_WITH_TIMEOUT(postCard(w), 10000);
        QTest::qWait(300); // the split view settles its widths first
        const auto replyBar = [&] { return find(w, "replyBar"); };

        QQuickItem *comment = test::findItem(postCard(w), u"postCommentButton"_s);
        QVERIFY(comment);
        click(w, comment);
        QTRY_VERIFY(test::isShown(replyBar()));
        QVERIFY(texts(replyBar()).join(u" "_s).contains(u"Bình luận về chủ đề của"_s));
        QTest::qWait(100);
        QVERIFY(!container.read(topicDetailProvider)->isOpen());

        click(w, postCard(w));
        QTRY_VERIFY(container.read(topicDetailProvider)->isOpen());
        QTRY_VERIFY(!test::isShown(replyBar()));
        click(w, find(w, "topicBackButton"));
        QTRY_VERIFY(!container.read(topicDetailProvider)->isOpen());
        QVERIFY(!test::isShown(replyBar()));

        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }

    // Editing one's own post from the room: the post's text comes into the composer with the caret at
    // its end, so typing adds to it; once the edit is sent the room is back to its "Chủ đề mới" button,
    // at the page's foot, with nothing left of the composer under it.
    void editingAPostEndsAtTheNewTopicButton()
    {
        MainWindowApp app;
        QQuickWindow *w = showForum(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        const QString before = u"Góp ý về thanh tìm kiếm: nên tìm được cả tin nhắn cũ."_s;
        const auto ownCard = [&]() -> QQuickItem * {
            for (QQuickItem *c : named(w->contentItem(), u"postCard"_s))
                if (texts(c).join(u" "_s).contains(u"Góp ý về thanh tìm kiếm"_s))
                    return c;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ownCard(), 10000);
        QQuickItem *page = find(w, "chatRoomPage");
        QQuickItem *button = find(w, "newTopicButton");
        QTRY_VERIFY(test::isShown(button));
        QTest::qWait(300); // the split view settles its widths first
        const auto bottomOf = [](QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); };
        const qreal buttonFoot = bottomOf(button);
        QCOMPARE(buttonFoot, bottomOf(page) - 8);

        QQuickItem *card = ownCard();
        QTest::mouseClick(w, Qt::RightButton, {}, card->mapToScene(QPointF(card->width() / 2, 24)).toPoint());
        QTRY_VERIFY(test::isShown(find(w, "action_edit")));
        click(w, find(w, "action_edit"));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = find(w, "composerField")) && field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), before);
        QCOMPARE(field->property("cursorPosition").toInt(), int(before.size()));
        for (const QChar ch : u" Cảm ơn!"_s) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(w, &press);
            QCoreApplication::sendEvent(w, &release);
        }
        QCOMPARE(field->property("text").toString(), before + u" Cảm ơn!"_s);
        grab(w, u"topic_room_post_edit.png"_s);

        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(texts(ownCard()).join(u" "_s).contains(u"Cảm ơn!"_s), 10000);
        QTRY_VERIFY(test::isShown(button));
        QTRY_COMPARE(bottomOf(button), buttonFoot);
        QQuickItem *slot = find(w, "composerSlot");
        QVERIFY(!test::isShown(slot) || slot->height() == 0);
        QCOMPARE(bottomOf(find(w, "listArea")), button->mapToScene(QPointF(0, -8)).y());
        grab(w, u"topic_room_post_edited.png"_s);

        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }
};

} // namespace tst_topic_view

QTEST_MAIN(tst_topic_view::TestTopicView)
#include "tst_topic_view.moc"
