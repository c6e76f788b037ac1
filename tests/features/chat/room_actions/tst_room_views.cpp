// The room's navigation and message actions as a person meets them, offscreen against the local
// backend: the in-chat search in the header, the jump button, the right-click menus (message and link),
// a pin and its banner, the selection with its copy, and the user popup. Grabs are kept as artefacts.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "app_view_fixture.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "config/deployment.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/chat_pane.h"
#include "features/chat/room_actions/room_actions.h"
#include "local_deployment.h"
#include "models/profile.h"
#include "quick_find.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"
#include "widgets/toast_controller.h"

#include <QPointer>
#include <QClipboard>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <functional>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

namespace tst_room_views {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s;
const QString kLink = u"https://docs.kestrovane.local"_s;
const QString kDm = u"b0000000-0000-4000-8000-000000000003"_s; // An and Bình
const QString kBot = u"b0000000-0000-4000-8000-000000000006"_s; // a notification channel

QQuickItem *root(QQuickWindow *w)
{
    QQuickItem *r = w->contentItem();
    while (r && r->parentItem())
        r = r->parentItem();
    return r;
}

QQuickItem *find(QQuickWindow *w, const QString &name)
{
    return test::findItem(root(w), name);
}

// Every shown item of a name, in tree order.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name && test::isShown(item))
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

QList<QQuickItem *> all(QQuickWindow *w, const QString &name)
{
    QList<QQuickItem *> out;
    collect(root(w), name, out);
    return out;
}

// The rich texts of the bubbles, to find the one holding a link.
void texts(QQuickItem *item, QList<QQuickItem *> &out)
{
    if ((item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) && item->property("text").toString().contains(u"<a "_s)
        && test::isShown(item))
        out << item;
    for (QQuickItem *child : item->childItems())
        texts(child, out);
}

// The reader scrolls up to the oldest message.
void toOldest(QQuickItem *list)
{
    list->setProperty("followNewest", false);
    list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
    QTest::qWait(200);
}

// Whether a message menu is open: any of its entries ("action_…") on screen.
bool menuShown(QQuickWindow *w)
{
    bool shown = false;
    const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        shown = shown || (item->objectName().startsWith(u"action_"_s) && test::isShown(item));
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(root(w));
    return shown;
}

QPoint centre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

class TestRoomViews : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

private Q_SLOTS:
    void init()
    {
        test::failOnQmlFaults();
    }

    void initTestCase()
    {
        installAppFeatures();
        test::initTestEnvironment();
        test::raiseLoggedQmlErrors();
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        QVERIFY(m_backend.start());
        Deployment d = builtInDeployment();
        d.backendUrl = test::withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = test::withPort(d.apiBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
        QSettings().clear();
        for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation})
            QDir(QStandardPaths::writableLocation(location)).removeRecursively();
    }

    void searchMenusPinSelectionAndPopup()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();

        w->resize(1280, 520);
        container.read(selectedChatProvider)->select(kProject);
        QTRY_VERIFY(test::isShown(find(w, u"chatRoomPage"_s)));
        QTRY_VERIFY(all(w, u"messageRow"_s).size() >= 6);
        QTest::qWait(300);

        // The jump button: hidden at the newest message, shown once scrolled far up, back down on a click.
        QQuickItem *list = find(w, u"messageList"_s);
        QQuickItem *jump = find(w, u"jumpToLatest"_s);
        QVERIFY(list && jump);
        QVERIFY(!jump->isEnabled());
        toOldest(list);
        QTRY_VERIFY(jump->isEnabled());
        QTRY_COMPARE(jump->opacity(), 1.0);
        grab(w, u"room_jump_button.png"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(jump));
        QTRY_VERIFY(!jump->isEnabled());

        // The search: the header's field, a request after the pause, the status and the steps.
        QQuickItem *page = find(w, u"chatRoomPage"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(test::findItem(page, u"searchButton"_s)));
        QQuickItem *bar = find(w, u"inChatSearchBar"_s);
        QTRY_VERIFY(test::isShown(bar));
        QQuickItem *field = find(w, u"inChatSearchField"_s);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QChar ch : u"tài liệu"_s) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(w, &press);
            QCoreApplication::sendEvent(w, &release);
        }
        QQuickItem *status = find(w, u"inChatSearchStatus"_s);
        QTRY_COMPARE(status->property("text").toString(), u"1 / 2"_s);
        QVERIFY(!find(w, u"searchNewer"_s)->isEnabled());
        QVERIFY(find(w, u"searchOlder"_s)->isEnabled());
        grab(w, u"room_search.png"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"searchOlder"_s)));
        QTRY_COMPARE(status->property("text").toString(), u"2 / 2"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"searchClose"_s)));
        QTRY_VERIFY(!test::isShown(bar));

        // A right-click on the link opens the link menu; on the bubble's row, the message menu.
        toOldest(list);
        QTest::qWait(300);
        QList<QQuickItem *> linked;
        texts(root(w), linked);
        QVERIFY(!linked.isEmpty());
        QQuickItem *text = linked.first();
        QPoint onLink;
        for (int y = 2; y < text->height() && onLink.isNull(); y += 4)
            for (int x = 2; x < text->width() && onLink.isNull(); x += 4) {
                QString link;
                QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (link.startsWith(kLink))
                    onLink = text->mapToScene(QPointF(x, y)).toPoint();
            }
        QVERIFY(!onLink.isNull());
        QTest::mouseMove(w, onLink);
        QTRY_VERIFY(text->property("hoveredLink").toString().startsWith(kLink));
        QTest::mouseClick(w, Qt::RightButton, {}, onLink);
        QTRY_VERIFY(test::isShown(find(w, u"action_visit"_s)));
        grab(w, u"room_link_menu.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"action_visit"_s)));

        QString none;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, none), Q_ARG(qreal, 3), Q_ARG(qreal, 3));
        QCOMPARE(none, QString());
        QTest::mouseClick(w, Qt::RightButton, {}, text->mapToScene(QPointF(3, 3)).toPoint());
        QTRY_VERIFY(test::isShown(find(w, u"action_pin"_s)));
        QVERIFY(!test::isShown(find(w, u"action_visit"_s)));
        grab(w, u"room_message_menu.png"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"action_pin"_s)));
        QQuickItem *banner = find(w, u"pinnedBanner"_s);
        QTRY_VERIFY(test::isShown(banner));
        QTRY_COMPARE(find(w, u"pinnedCount"_s)->property("text").toString(), u"1 ghim"_s);
        QVERIFY(find(w, u"pinnedPreview"_s)->property("text").toString().startsWith(u"Chào cả nhà"_s));
        grab(w, u"room_pinned_banner.png"_s);

        // "Chọn văn bản" shows the message's text on a page of its own, made on this first use.
        auto *roomActions = find(w, u"chatRoomPage"_s)->findChild<RoomActions *>();
        QVERIFY(roomActions);
        Q_EMIT roomActions->textPageRequested(u"Chào cả nhà, văn bản để chọn"_s);
        QTRY_VERIFY(test::isShown(find(w, u"messageTextBody"_s)));
        QVERIFY(find(w, u"messageTextBody"_s)->property("text").toString().startsWith(u"Chào cả nhà"_s));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"messageTextBody"_s)));

        // The hover bar's more menu stays open while the pointer goes onto it, away from its row.
        QTest::mouseMove(w, text->mapToScene(QPointF(3, 3)).toPoint());
        QTRY_VERIFY(test::isShown(find(w, u"hoverMore"_s)));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"hoverMore"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"action_forward"_s)));
        QTest::mouseMove(w, centre(find(w, u"action_forward"_s)));
        QTest::qWait(200);
        QVERIFY(test::isShown(find(w, u"action_forward"_s)));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"action_forward"_s)));

        // The wheel turned under a still pointer: no bar over the rows passing by while the list moves,
        // one over the row the pointer rests on once it stops.
        const QPoint still = centre(list);
        QTest::mouseMove(w, still);
        QTRY_VERIFY(test::isShown(find(w, u"hoverBar"_s)));
        QWheelEvent notch(list->mapFromScene(still), w->mapToGlobal(still), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        notch.setTimestamp(ulong(QDateTime::currentMSecsSinceEpoch()));
        QGuiApplication::sendEvent(list, &notch);
        QVERIFY(list->property("moving").toBool());
        QTest::qWait(30);
        QVERIFY(!test::isShown(find(w, u"hoverBar"_s)));
        QTRY_VERIFY(!list->property("moving").toBool());
        QTRY_VERIFY(test::isShown(find(w, u"hoverBar"_s)));

        // The quick reactions open whole inside the window, though the bar sits at its right edge, and
        // take the keyboard: Escape closes them.
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"hoverReact"_s)));
        QObject *quick = nullptr;
        QTRY_VERIFY((quick = find(w, u"hoverBar"_s)->findChild<QObject *>(u"quickReactions"_s)));
        QTRY_VERIFY(quick->property("opened").toBool());
        QQuickItem *popupItem = quick->property("contentItem").value<QQuickItem *>()->parentItem();
        const QRectF shown = popupItem->mapRectToScene(QRectF(0, 0, popupItem->width(), popupItem->height()));
        QCOMPARE(quick->property("width").toReal(), quick->property("implicitWidth").toReal()); // not squeezed
        QVERIFY2(shown.left() >= 0 && shown.right() <= w->width(), qPrintable(QString::number(shown.right())));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!quick->property("visible").toBool());

        // A row pulled aside shows the reply badge behind it; let go short of a reply, it goes again.
        QVERIFY(!find(w, u"replyBadge"_s));
        QTest::mousePress(w, Qt::LeftButton, {}, still);
        for (int dx = 4; dx <= 40; dx += 4)
            QTest::mouseMove(w, still + QPoint(dx, 0));
        QTest::qWait(50);
        const bool pulledRight = find(w, u"replyBadge"_s) != nullptr;
        if (!pulledRight) { // one's own row moves only to the left
            for (int dx = 36; dx >= -40; dx -= 4)
                QTest::mouseMove(w, still + QPoint(dx, 0));
        }
        QTRY_VERIFY(test::isShown(find(w, u"replyBadge"_s)));
        QTest::mouseRelease(w, Qt::LeftButton, {}, still + QPoint(pulledRight ? 40 : -40, 0));
        QTRY_VERIFY(!find(w, u"replyBadge"_s));

        // Ctrl+click two messages: the bar, then the transcript on the clipboard and no bar.
        // Rows wholly in the list's view (it keeps more beyond its edges); the bar that comes with the
        // first selection shortens the list and moves them, so the second is found once it has settled.
        const auto onScreen = [&] {
            const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            QList<QQuickItem *> rows;
            for (QQuickItem *row : all(w, u"messageRow"_s)) {
                const QRectF r = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
                if (!row->property("isSystem").toBool() && r.top() >= view.top() && r.bottom() <= view.bottom())
                    rows << row;
            }
            return rows;
        };
        QVERIFY(onScreen().size() >= 2);
        // At the row's left edge, clear of its text: a mention there would open the person's card.
        const auto edge = [](QQuickItem *row) { return row->mapToScene(QPointF(4, row->height() / 2)).toPoint(); };
        const QPointer<QQuickItem> first = onScreen().constFirst();
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, edge(first));
        QTRY_COMPARE(find(w, u"selectionCount"_s)->property("text").toString(), u"Đã chọn 1 tin"_s);
        QTRY_COMPARE(find(w, u"selectionBar"_s)->height(), 44.0);
        QTRY_VERIFY(!list->property("moving").toBool());
        QTest::qWait(100); // the list has kept its newest row in view
        QQuickItem *second = nullptr;
        for (QQuickItem *row : onScreen())
            if (row != first && !second)
                second = row;
        QVERIFY(second);
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, edge(second));
        QTRY_COMPARE(find(w, u"selectionCount"_s)->property("text").toString(), u"Đã chọn 2 tin"_s);
        grab(w, u"room_selection.png"_s);
        QTest::qWait(300); // the bar has finished growing: its button stays where it is clicked
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"selectionCopy"_s)));
        QTRY_COMPARE(find(w, u"selectionBar"_s)->height(), 0.0);
        QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 1);

        // The detail views: the reaction list from a chip, the edit history from the edited label, the seen-by
        // view from the reader avatars.
        w->resize(1280, 900);
        QTest::qWait(300);
        toOldest(list);
        QQuickItem *chip = nullptr;
        const QRectF inList = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        for (QQuickItem *c : all(w, u"reactionCount"_s))
            if (!chip && inList.contains(centre(c)))
                chip = c;
        QVERIFY(chip);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(chip));
        QTest::qWait(300);
        grab(w, u"room_reaction_list.png"_s);
        QTRY_VERIFY(test::isShown(find(w, u"reactionTab_all"_s)));
        grab(w, u"room_reaction_list.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"reactionTab_all"_s)));

        QQuickItem *edited = nullptr;
        const qreal top = list->property("originY").toReal() - list->property("topMargin").toReal();
        for (qreal y = top; !edited && y < top + list->property("contentHeight").toReal(); y += list->height() / 2) {
            list->setProperty("contentY", y);
            QTest::qWait(100);
            for (QQuickItem *c : all(w, u"editedLabel"_s))
                if (!edited && inList.contains(centre(c)))
                    edited = c;
        }
        QVERIFY(edited);
        QTest::mouseClick(w, Qt::LeftButton, {}, edited->mapToScene(QPointF(edited->width() - 8, edited->height() / 2)).toPoint());
        QTRY_VERIFY(test::isShown(find(w, u"editHistory"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"editHistoryEmpty"_s)) || test::isShown(find(w, u"editHistoryText"_s)) || test::isShown(find(w, u"editHistoryError"_s)));
        grab(w, u"room_edit_history.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"editHistory"_s)));

        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTRY_VERIFY(test::isShown(find(w, u"seenAvatars"_s)));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"seenAvatars"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"seenHeader"_s)));
        grab(w, u"room_seen_by.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"seenHeader"_s)));

        // Another member's avatar opens the popup with its three entries.
        QQuickItem *other = nullptr;
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            const QRectF visible = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            const QString type = QString::fromLatin1(item->metaObject()->className());
            if (!other && (type.startsWith(u"UserAvatar"_s) || type.startsWith(u"BubbleAvatar"_s)) && test::isShown(item)
                && item->property("displayName").toString() == u"Trần Thị Bình"_s && visible.contains(centre(item)))
                other = item;
            for (QQuickItem *child : item->childItems())
                look(child);
        };
        toOldest(list);
        look(list);
        QVERIFY(other);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(other));
        QTRY_VERIFY(test::isShown(find(w, u"userAction_voice"_s)));
        QVERIFY(test::isShown(find(w, u"userAction_dm"_s)));
        QVERIFY(test::isShown(find(w, u"userAction_video"_s)));
        grab(w, u"room_user_popup.png"_s);
        // Escape closes it; a second tap opens it again.
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"userAction_dm"_s)));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(other));
        QTRY_VERIFY(test::isShown(find(w, u"userAction_dm"_s)));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"userAction_dm"_s)));
        QTRY_COMPARE(container.read(selectedChatProvider)->selectedId(), u"b0000000-0000-4000-8000-000000000003"_s);

        QCoro::waitFor(container.read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, u"loginPage"_s)));
        shutdownSecondaryWindows();
    }

    // A tapped mention opens the member's card however the name is cased or spaced, also when the tap
    // comes before the member list has loaded.
    void aTappedMentionOpensTheMembersCard()
    {
        MainWindowApp app;
        QQuickWindow *w = test::startSignedIn(app);
        QVERIFY(w);
        w->resize(1280, 720);
        app.scope().container().read(selectedChatProvider)->select(kProject);
        QQuickItem *page = nullptr;
        QTRY_VERIFY(test::isShown(page = find(w, u"chatRoomPage"_s)));
        QObject *rowActions = page->property("actions").value<QObject *>();
        QVERIFY(rowActions);
        QVERIFY(QMetaObject::invokeMethod(rowActions, "mentionTapped", Q_ARG(QString, u"  trần thị BÌNH "_s)));
        // The card is a popup of the room's layer: a child of the window's objects, not of its root item. Closed,
        // it is destroyed.
        QPointer<QObject> card;
        QTRY_VERIFY((card = w->findChild<QObject *>(u"memberInfoDialog"_s)) && card->property("opened").toBool());
        QCOMPARE(card->property("member").value<Profile>().displayName(), u"Trần Thị Bình"_s);
        grab(w, u"room_mention_card.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!card || !card->property("opened").toBool());
        QCoro::waitFor(app.scope().container().read(authControllerProvider)->signOut());
        QTRY_VERIFY(test::isShown(find(w, u"loginPage"_s)));
        shutdownSecondaryWindows();
    }

    // Rooms opened and left with their menus used, a channel's post with its hover bar, and toasts: not
    // one QML warning in the log (the menus' items read their gone menu; the toast's width looped).
    void roomsComeAndGoWithoutQmlWarnings()
    {
        test::WarningLog warnings;
        {
            MainWindowApp app;
            QQuickWindow *w = test::startSignedIn(app);
            QVERIFY(w);
            w->resize(1280, 720);
            ProviderContainer &container = app.scope().container();
            for (const QString &id : {kProject, kDm, kBot, kProject}) {
                container.read(selectedChatProvider)->select(id);
                QTRY_VERIFY(test::isShown(find(w, u"chatRoomPage"_s)));
                QTRY_VERIFY(all(w, u"messageRow"_s).size() >= 2);
                QTest::qWait(200);
                QQuickItem *list = find(w, u"messageList"_s);
                const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
                QQuickItem *row = nullptr;
                for (QQuickItem *r : all(w, u"messageRow"_s)) {
                    const QRectF box = r->mapRectToScene(QRectF(0, 0, r->width(), r->height()));
                    if (!row && !r->property("isSystem").toBool() && view.contains(box.center()) && box.height() > 30)
                        row = r;
                }
                QVERIFY(row);
                const auto centre = [row] { return row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint(); };
                QTest::mouseMove(w, centre());
                QTRY_VERIFY(test::isShown(find(w, u"hoverBar"_s))); // a channel's post card too
                // Pressed again where the row is now if no menu came: a loaded machine may still be placing
                // the list's rows (pictures arriving) as the first press lands.
                for (int tries = 0; tries < 5 && !menuShown(w); ++tries) {
                    QTest::mouseClick(w, Qt::RightButton, {}, centre());
                    (void)QTest::qWaitFor([&] { return menuShown(w); }, 1000);
                }
                QVERIFY(menuShown(w));
                QTest::keyClick(w, Qt::Key_Escape);
                QTRY_VERIFY(!menuShown(w));
                ToastController::instance()->showAppError(u"Không thể gửi tệp vì kết nối tới máy chủ bị gián đoạn, vui lòng thử lại sau ít phút"_s);
                QTest::qWait(300);
            }
            ToastController::instance()->close();
            QCoro::waitFor(container.read(authControllerProvider)->signOut());
            QTRY_VERIFY(test::isShown(find(w, u"loginPage"_s)));
            shutdownSecondaryWindows();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(100);
        QVERIFY2(warnings.qml().isEmpty(), qPrintable(warnings.qml().join(u'\n')));
    }
};

} // namespace tst_room_views

QTEST_MAIN(tst_room_views::TestRoomViews)
#include "tst_room_views.moc"
