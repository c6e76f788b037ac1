// The message list as a reader moves through it, offscreen against the local backend: the way down to
// the newest message from far up, the place kept while older posts of a long channel arrive, rows
// scrolled away coming back for other messages, and the open chat through a change of layout. Synthetic clicks and wheel turns drive the real page.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "features/chat/models/message.h"
#include "features/chat/providers/chat_pane.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "warning_log.h"

#include <QColor>
#include <QJsonArray>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExtensionPlugin>
#include <QWheelEvent>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

namespace tst_message_list_view {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTech = u"b0000000-0000-4000-8000-000000000001"_s; // "Phòng Kỹ thuật"
const QString kAds = u"b0000000-0000-4000-8000-0000000000d1"_s;  // a channel of 6,000 posts
const QString kDm = u"b0000000-0000-4000-8000-000000000003"_s;   // An and Bình
const QString kAn = u"a0000000-0000-4000-8000-000000000001"_s;

QQuickItem *find(QQuickWindow *w, const char *name)
{
    return test::findItem(w->contentItem(), QString::fromLatin1(name));
}

int count(QQuickItem *list)
{
    return list->property("count").toInt();
}

QQuickItem *itemAt(QQuickItem *list, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// The index of the row at a height of the list's view (0 its top edge), or -1.
int indexAtViewY(QQuickItem *list, qreal y)
{
    int index = -1;
    const qreal contentY = list->property("contentY").toReal();
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, list->width() / 2),
                              Q_ARG(qreal, contentY + y));
    return index;
}

// Whether a row lies wholly within the list's view.
bool wholeInView(QQuickItem *list, QQuickItem *row)
{
    if (!row || !row->isVisible())
        return false;
    const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
    return r.top() >= -1 && r.bottom() <= list->height() + 1;
}

void click(QQuickWindow *w, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// `notches` turns of the wheel over the list at once, towards the older messages.
void wheelUp(QQuickWindow *w, QQuickItem *list, int notches)
{
    const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    for (int i = 0; i < notches; ++i) {
        QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &event);
    }
}

} // namespace

class TestMessageListView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    // At the end of each test, passed or not: the next one starts at the login page.
    static auto signOutAtEnd(MainWindowApp &app)
    {
        return qScopeGuard([&app] {
            QCoro::waitFor(app.scope().container().read(authControllerProvider)->signOut());
            if (QQuickWindow *w = app.window())
                QTest::qWaitFor([w] { return test::isShown(find(w, "loginPage")); }, 5000);
            shutdownSecondaryWindows(); // the media window warmed up after sign-in
        });
    }

    // The channel of 6,000 posts in a 600 × 800 window, at its newest post, its list settled there.
    bool openAdsChannel(MainWindowApp &app, QQuickWindow *&w, QQuickItem *&list)
    {
        if (m_backend.request("POST", u"/__test/reset"_s, R"({"channel_posts": true})") != 204)
            return false;
        w = test::startSignedIn(app);
        if (!w)
            return false;
        w->resize(600, 800);
        app.scope().container().read(routerProvider)->push(u"/chat/"_s + kAds);
        const bool shown = QTest::qWaitFor([&] { return (list = find(w, "messageList")) && test::isShown(list) && count(list) > 0; }, 15000);
        if (!shown)
            qWarning("list %d shown %d count %d path %s", list != nullptr, list && test::isShown(list), list ? count(list) : -1,
                     qPrintable(app.scope().container().read(routerProvider)->currentPath()));
        QTest::qWait(500); // the forward list settles at its bottom
        return shown;
    }

    // The window `width` pixels wide (800 high) with the room `roomId` open and at least `rows` rows in
    // its list.
    bool openRoom(MainWindowApp &app, QQuickWindow *&w, QQuickItem *&list, int width, const QString &roomId, int rows)
    {
        w = test::startSignedIn(app);
        if (!w)
            return false;
        w->resize(width, 800);
        app.scope().container().read(routerProvider)->push(u"/chat/"_s + roomId);
        return QTest::qWaitFor([&] { return (list = find(w, "messageList")) && test::isShown(list) && count(list) >= rows; }, 5000);
    }

    // The wide window with Trần Thị Bình's chat open beside the list; null if it did not show.
    QQuickWindow *openDmWide(MainWindowApp &app)
    {
        QQuickWindow *w = test::startSignedIn(app);
        if (!w)
            return nullptr;
        w->resize(1280, 800);
        ProviderContainer &container = app.scope().container();
        container.read(routerProvider)->go(u"/chat"_s);
        container.read(selectedChatProvider)->select(kDm);
        const bool shown = QTest::qWaitFor([w] {
            QQuickItem *title = find(w, "roomTitle");
            return test::isShown(find(w, "chatRoomPage")) && title && title->property("text").toString() == u"Trần Thị Bình"_s;
        }, 5000);
        return shown ? w : nullptr;
    }

    // `n` messages of An's in one request, stored as the newest of the group.
    bool postMany(const QString &groupId, int n)
    {
        QJsonArray rows;
        for (int i = 0; i < n; ++i)
            rows.append(QJsonObject{{u"group_id"_s, groupId}, {u"sender_id"_s, kAn},
                                    {u"content"_s, u"Tin thứ %1 của một cuộc trao đổi dài"_s.arg(i)}});
        const QString token = m_backend.signIn(u"an.nguyen"_s, u"kestrovane-demo"_s);
        return m_backend.request("POST", u"/rest/v1/messages"_s, QJsonDocument(rows).toJson(),
                                 {{"Authorization", "Bearer " + token.toUtf8()}}) == 201;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }

    void init()
    {
        test::failOnQmlFaults();
        QVERIFY(m_backend.resetData());
    }

    // From 300 and more messages up, one click on the button lands on the newest message within the
    // glide's time, rows shown all the way, and the button goes.
    void jumpToNewestFromFarUpLandsAtOnce()
    {
        QVERIFY(postMany(kTech, 400));
        MainWindowApp app;
        const auto end = signOutAtEnd(app);
        QQuickWindow *w = nullptr;
        QQuickItem *list = nullptr;
        QVERIFY(openRoom(app, w, list, 600, kTech, 1));

        // Up through the older pages until more than 300 messages lie below the view.
        QDeadlineTimer deadline(30000);
        while (count(list) < 360 && !deadline.hasExpired()) {
            list->setProperty("followNewest", false); // as after the reader's own scrolling
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QTest::qWait(100);
        }
        QVERIFY2(count(list) >= 360, qPrintable(QString::number(count(list))));
        list->setProperty("followNewest", false);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(300);
        QQuickItem *button = find(w, "jumpToLatest");
        QTRY_VERIFY2(test::isShown(button) && button->opacity() == 1.0,
                     qPrintable(u"contentY %1 originY %2 height %3 contentHeight %4 count %5 opacity %6"_s
                                    .arg(list->property("contentY").toReal()).arg(list->property("originY").toReal())
                                    .arg(list->height()).arg(list->property("contentHeight").toReal()).arg(count(list))
                                    .arg(button->opacity())));

        click(w, button);
        // On every frame of the way down some row is in view.
        bool emptyFrame = false;
        const auto conn = connect(w, &QQuickWindow::afterAnimating, this, [&] {
            if (indexAtViewY(list, list->height() / 2) < 0 && indexAtViewY(list, list->height() - 20) < 0)
                emptyFrame = true;
        });
        QTest::qWait(600); // the glide takes 280 ms
        disconnect(conn);
        QVERIFY(!emptyFrame);
        QVERIFY(wholeInView(list, itemAt(list, 0)));
        QVERIFY(list->property("followNewest").toBool());
        QTRY_VERIFY(!button->isEnabled());
        test::saveArtifact(w->grabWindow(), u"message_list_after_jump.png"_s);

    }

    // Rows scrolled away come back for other messages: each shows its own message's text, and the tint
    // of a selected message stays with that message, neither following its old row nor fading out on
    // the row's new message.
    void reusedRowsShowOnlyTheirOwnMessage()
    {
        QVERIFY(postMany(kTech, 150));
        MainWindowApp app;
        const auto end = signOutAtEnd(app);
        QQuickWindow *w = nullptr;
        QQuickItem *list = nullptr;
        QVERIFY(openRoom(app, w, list, 1280, kTech, 41));
        QTest::qWait(300);
        const int far = count(list) - 1;
        const auto tintAlpha = [](QQuickItem *row) {
            return test::findItem(row, u"rowTint"_s)->property("color").value<QColor>().alpha();
        };
        const auto messageId = [](QQuickItem *row) {
            return row->property("message").value<Message>().id();
        };

        // A message near the newest goes into the selection (as a Ctrl+click does). Not the newest: the
        // list keeps its current row (index 0) for good.
        QQuickItem *chosen = itemAt(list, 3);
        QVERIFY(chosen && chosen->objectName() == u"messageRow"_s);
        const QString selectedId = messageId(chosen);
        QObject *actions = chosen->property("actions").value<QObject *>()->property("messageActions").value<QObject *>();
        QVERIFY(actions);
        QVERIFY(QMetaObject::invokeMethod(actions, "toggleSelection", Q_ARG(kv::Message, chosen->property("message").value<Message>())));
        QTRY_VERIFY(tintAlpha(chosen) > 0);

        for (const int index : {far, 0, far / 2, far}) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1 /* ListView.Beginning */));
            QTest::qWait(50);
            int checked = 0;
            const QList<QQuickItem *> rows = qobject_cast<QQuickItem *>(list->property("contentItem").value<QObject *>())->childItems();
            for (QQuickItem *row : rows) {
                if (!row->isVisible() || row->objectName() != u"messageRow"_s)
                    continue;
                const Message m = row->property("message").value<Message>();
                if (QQuickItem *text = test::findItem(row, u"messageText"_s)) {
                    QCOMPARE(text->property("content").toString(), m.content());
                    ++checked;
                }
                if (m.id() != selectedId)
                    QCOMPARE(tintAlpha(row), 0);
            }
            QVERIFY(checked > 5);
        }
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, 1));
        QTRY_VERIFY(itemAt(list, 3) && messageId(itemAt(list, 3)) == selectedId && tintAlpha(itemAt(list, 3)) > 0);
    }

    // At the old end of a long channel, where a fast wheel brings the reader: when the older page lands,
    // the posts the reader was looking at stay where they were, instead of the view showing the new
    // page's oldest post (under its day divider).
    void olderPostsArriveAboveTheReadersPlace()
    {
        MainWindowApp app;
        QQuickWindow *w = nullptr;
        QQuickItem *list = nullptr;
        const auto end = signOutAtEnd(app);
        QVERIFY(openAdsChannel(app, w, list));
        // A reader staying at the newest post brings no older page in behind it (the first page is 50
        // posts).
        QTest::qWait(1000);
        QVERIFY2(count(list) < 100, qPrintable(u"%1 rows"_s.arg(count(list))));

        // The first post at the reader's top edge as the last older page began to land. (A fast wheel on
        // a slow machine may carry the reader on to the old end once a page has landed, and bring in
        // one more: the place to keep is the one the reader had when the last one came.)
        auto *rows = qobject_cast<QAbstractItemModel *>(list->property("model").value<QObject *>());
        QVERIFY(rows);
        const qreal topY = list->property("topMargin").toReal() + 1;
        QString keptKey;
        QObject listening; // goes before keptKey: signing out at the end may change the rows
        connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, &listening, [&keptKey, list, topY](const QModelIndex &, int first) {
            if (first != 0)
                return;
            keptKey.clear();
            const int top = indexAtViewY(list, topY);
            for (int i = qMax(0, top); top >= 0 && i < top + 4 && keptKey.isEmpty(); ++i) {
                const QQuickItem *row = itemAt(list, i);
                if (row && !row->property("isDivider").toBool())
                    keptKey = row->property("rowKey").toString();
            }
        });
        for (int page = 0; page < 2; ++page) {
            const int before = count(list);
            QDeadlineTimer deadline(20000);
            // The wheel towards the old end, then right up to it: the page lands with the oldest post in view.
            // On a busy machine the wheel alone may already have brought the page in; jumping to the old
            // end after that would be the test's own scrolling, not the list's.
            wheelUp(w, list, 10);
            QTest::qWait(100);
            if (count(list) == before)
                QMetaObject::invokeMethod(list, "positionViewAtBeginning");
            while (count(list) == before && !deadline.hasExpired())
                QTest::qWait(50);
            QVERIFY(count(list) > before);
            QTRY_VERIFY(!list->property("moving").toBool());
            QTest::qWait(200);
            // That post is still at the top edge, under its day divider if one was there.
            QVERIFY(!keptKey.isEmpty());
            int kept = -1;
            QMetaObject::invokeMethod(rows, "rowOfKey", Q_RETURN_ARG(int, kept), Q_ARG(QString, keptKey));
            const int top = indexAtViewY(list, topY);
            QVERIFY2(kept > 0 && (top == kept || top == kept - 1),
                     qPrintable(u"row %1 at the top, the reader's post at %2 after %3 older rows"_s.arg(top).arg(kept)
                                    .arg(count(list) - before)));
        }

    }

    // Tab into a channel's list (read from the top, opened at its newest post): the ring comes onto a post
    // in view, not onto the list's first row far above.
    void tabIntoAChannelComesOntoAPostInView()
    {
        MainWindowApp app;
        QQuickWindow *w = nullptr;
        QQuickItem *list = nullptr;
        const auto end = signOutAtEnd(app);
        QVERIFY(openAdsChannel(app, w, list));
        list->forceActiveFocus(Qt::TabFocusReason);
        const auto currentInView = [list] {
            auto *row = list->property("currentItem").value<QQuickItem *>();
            const qreal top = list->property("contentY").toReal();
            return row && row->y() + row->height() > top && row->y() < top + list->height();
        };
        QTRY_VERIFY(currentInView());
        QVERIFY(list->hasActiveFocus());
    }

    // Narrowing the window keeps the chat of the split view open (as a page over the list); widening
    // again shows it in the split view beside the list.
    void openChatSurvivesChangesOfLayout()
    {
        MainWindowApp app;
        const auto end = signOutAtEnd(app);
        QQuickWindow *w = openDmWide(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        AppRouter *router = container.read(routerProvider).get();

        w->resize(800, 800);
        QTRY_COMPARE(router->currentPath(), u"/chat/"_s + kDm);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QTRY_COMPARE(find(w, "roomTitle")->property("text").toString(), u"Trần Thị Bình"_s);
        QVERIFY(test::isShown(find(w, "backButton")));

        w->resize(1280, 800);
        QTRY_COMPARE(router->currentPath(), u"/chat"_s);
        QTRY_VERIFY(test::isShown(find(w, "chatDetailPane")));
        QTRY_VERIFY(test::isShown(find(w, "chatListPage")));
        QQuickItem *room = find(w, "chatRoomPage");
        QTRY_VERIFY(test::isShown(room));
        QVERIFY(room->width() < w->width() - 300); // beside the list, not over it
        QCOMPARE(container.read(selectedChatProvider)->selectedId(), kDm);
        QTRY_COMPARE(find(w, "roomTitle")->property("text").toString(), u"Trần Thị Bình"_s);

    }

    // Leaving the chat for another page while the keyboard is in its composer takes the list down
    // without a script error (the focus leaving the page reached a list already being taken down).
    void leavingTheChatWithTheComposerFocused()
    {
        MainWindowApp app;
        const auto end = signOutAtEnd(app);
        QQuickWindow *w = openDmWide(app);
        QVERIFY(w);
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = find(w, "composerField")) && test::isShown(field)); // made after the first frames
        field->forceActiveFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(field->hasActiveFocus());
        app.scope().container().read(routerProvider)->go(u"/calendar"_s);
        QTRY_VERIFY(test::isShown(find(w, "calendarDesktopView")));
        QTest::qWait(300); // the chat's page is let go of
    }

    // Beside the info panel the chat keeps a usable width; a pane too narrow for both shows the panel
    // over the whole pane instead of a sliver of chat under the panel's buttons.
    void theInfoPanelLeavesTheChatUsable()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        const auto end = signOutAtEnd(app);
        ProviderContainer &container = app.scope().container();
        w->resize(1280, 800);
        container.read(routerProvider)->go(u"/chat"_s);
        container.read(selectedChatProvider)->select(kTech);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        ChatInfoOpenController *info = container.read(chatInfoOpenProvider).get();
        if (!info->state())
            info->toggle();
        for (const int width : {1280, 1100, 960, 900}) {
            w->resize(width, 800);
            QTRY_VERIFY(test::isShown(find(w, "chatSidePanel")));
            QTest::qWait(100); // the split settles its widths
            QQuickItem *pane = find(w, "chatDetailPane");
            QQuickItem *room = find(w, "chatRoomPage");
            QQuickItem *side = find(w, "chatSidePanel");
            const QString at = u"at %1: pane %2, chat %3 (%4), panel %5"_s.arg(width).arg(pane->width()).arg(room->width())
                                   .arg(test::isShown(room)).arg(side->width());
            QVERIFY2(side->width() >= 260, qPrintable(at));
            if (test::isShown(room))
                QVERIFY2(room->width() >= 360 && room->width() + side->width() <= pane->width(), qPrintable(at));
            else
                QVERIFY2(side->width() == pane->width(), qPrintable(at));
        }
        info->close();
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
    }
};

} // namespace tst_message_list_view

QTEST_MAIN(tst_message_list_view::TestMessageListView)
#include "tst_message_list_view.moc"
