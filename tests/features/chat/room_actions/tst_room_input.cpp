// The chat screens from the mouse and the keyboard, offscreen against the local backend: message text
// selected by a drag (and copied), the messages reached from the composer with the keyboard and their
// menu opened there, the hover bar beside its bubble, a selection that moves nothing, a menu that does
// not take the release of the click that opened it, the chat rows' right-click, and the popups and
// sheets of the screens answering the keyboard and giving the focus back.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "features/chat/providers/chat_pane.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "warning_log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>

#include <functional>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

namespace tst_room_input {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s;
const QString kOwnNewest = u"c0000000-0000-4000-8000-000000000215"_s; // An: "Mọi người xem giúp mình…"
const QString kHtml = u"c0000000-0000-4000-8000-000000000214"_s;      // Dung, formatted
const QString kRecalled = u"c0000000-0000-4000-8000-000000000213"_s;
const QString kHoa = u"c0000000-0000-4000-8000-000000000209"_s;       // "Đã xem tài liệu rồi ạ."
const QString kDuc = u"c0000000-0000-4000-8000-000000000208"_s;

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

QQuickItem *shown(QQuickWindow *w, const QString &name)
{
    const QList<QQuickItem *> all = test::shownItems(root(w), name);
    return all.isEmpty() ? nullptr : all.first();
}

QPoint centre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The shown row of a message ("messageRow").
QQuickItem *rowOf(QQuickWindow *w, const QString &messageId)
{
    for (QQuickItem *row : test::shownItems(root(w), u"messageRow"_s)) {
        if (row->property("rowKey").toString() == messageId)
            return row;
    }
    return nullptr;
}

// Scrolls the list so that the message's row lies in the middle of its view; its row, settled.
QQuickItem *inView(QQuickWindow *w, const QString &messageId)
{
    QQuickItem *list = test::findItem(root(w), u"messageList"_s);
    QObject *rows = list->property("room").value<QObject *>()->property("rows").value<QObject *>();
    int index = -1;
    QMetaObject::invokeMethod(rows, "rowOfMessage", Q_RETURN_ARG(int, index), Q_ARG(QString, messageId));
    list->setProperty("followNewest", false);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1 /* ListView.Center */));
    QTest::qWait(150);
    return rowOf(w, messageId);
}

// Whether the item or one of its children draws a focus ring now.
bool showsRing(QQuickItem *item)
{
    if (!item)
        return false;
    if (item->objectName() == u"focusRing"_s && item->isVisible())
        return true;
    for (QQuickItem *child : item->childItems())
        if (showsRing(child))
            return true;
    return false;
}

void typeText(QQuickWindow *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
}

// A left-button drag from `from` to `to` in small steps.
void drag(QQuickWindow *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

} // namespace

class TestRoomInput : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    std::unique_ptr<MainWindowApp> m_app;
    QQuickWindow *m_w = nullptr;

    // The project group open in the wide split view at `width` × `height`, its newest rows shown.
    QQuickWindow *openProject(int width = 1280, int height = 800)
    {
        m_app = std::make_unique<MainWindowApp>();
        m_w = test::startSignedIn(*m_app);
        if (!m_w)
            return nullptr;
        m_w->resize(width, height);
        m_app->scope().container().read(selectedChatProvider)->select(kProject);
        if (!QTest::qWaitFor([&] { return rowOf(m_w, kOwnNewest) && rowOf(m_w, kHoa); }, 10000))
            return nullptr;
        QTest::qWait(300);
        return m_w;
    }

    AppRouter *router() { return m_app->scope().container().read(routerProvider).get(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }

    void init()
    {
        test::failOnQmlFaults();
    }

    void cleanup()
    {
        if (m_app) {
            QCoro::waitFor(m_app->scope().container().read(authControllerProvider)->signOut());
            QTRY_VERIFY(test::isShown(find(m_w, u"loginPage"_s)));
            shutdownSecondaryWindows();
        }
        m_app.reset();
        m_w = nullptr;
    }

    // A mouse drag that starts on a message's text selects it and Ctrl+C copies the selection; the row
    // is not pulled aside. A drag that starts beside the text still swipes to reply.
    void dragOnTextSelectsIt()
    {
        QQuickWindow *w = openProject();
        QVERIFY(w);
        QQuickItem *row = rowOf(w, kHoa);
        QQuickItem *text = test::findItem(row, u"messageText"_s);
        QVERIFY(test::isShown(text));
        const int y = int(text->height() / 2);
        drag(w, text->mapToScene(QPointF(2, y)).toPoint(), text->mapToScene(QPointF(text->width() - 2, y)).toPoint());
        QVERIFY(!find(w, u"replyBadge"_s));
        const QString selected = text->property("selectedText").toString();
        QVERIFY2(selected.size() > 10 && u"Đã xem tài liệu rồi ạ."_s.contains(selected), qPrintable(selected));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), selected);

        // A formatted body selects the same way.
        QQuickItem *html = test::findItem(rowOf(w, kHtml), u"messageHtml"_s);
        QVERIFY(test::isShown(html));
        const int hy = int(html->height() / 2);
        drag(w, html->mapToScene(QPointF(2, hy)).toPoint(), html->mapToScene(QPointF(html->width() - 2, hy)).toPoint());
        QVERIFY(!html->property("selectedText").toString().isEmpty());

        // Beside the text, the row follows the drag.
        const QPoint edge = row->mapToScene(QPointF(4, row->height() / 2)).toPoint();
        QTest::mousePress(w, Qt::LeftButton, {}, edge);
        for (int dx = 4; dx <= 40; dx += 4)
            QTest::mouseMove(w, edge + QPoint(dx, 0));
        QTRY_VERIFY(test::isShown(find(w, u"replyBadge"_s)));
        QTest::mouseRelease(w, Qt::LeftButton, {}, edge + QPoint(40, 0));
        QTRY_VERIFY(!find(w, u"replyBadge"_s));
    }

    // From the composer, Up (in an empty field, or on its first line) moves onto the newest message
    // with a ring; Up and Down move over the messages; Enter, Shift+F10 and the menu key open the
    // message's menu, which gives the focus back to the list; Escape, or Down past the newest, go back
    // to the composer, where Escape cancels a reply.
    void keyboardReachesTheMessages()
    {
        QQuickWindow *w = openProject();
        QVERIFY(w);
        QQuickItem *list = find(w, u"messageList"_s);
        QQuickItem *field = find(w, u"composerField"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(field));
        QTRY_VERIFY(field->hasActiveFocus());
        const auto ringOn = [&](const QString &id) {
            QQuickItem *row = rowOf(w, id);
            QQuickItem *tint = row ? test::findItem(row, u"rowTint"_s) : nullptr;
            return tint && tint->property("border").value<QObject *>()->property("width").toReal() >= 2;
        };

        // Two lines: the first Up moves the caret, the next one leaves the field.
        typeText(w, u"a"_s);
        QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
        typeText(w, u"b"_s);
        QTest::keyClick(w, Qt::Key_Up);
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(w, Qt::Key_Up);
        QTRY_VERIFY(list->hasActiveFocus()); // the list, or the row it hands its focus to
        QTRY_VERIFY(ringOn(kOwnNewest));
        test::saveArtifact(w->grabWindow(), u"room_keyboard_row.png"_s);

        QTest::keyClick(w, Qt::Key_Up);
        QTRY_VERIFY(ringOn(kHtml));
        QVERIFY(!ringOn(kOwnNewest));
        QTest::keyClick(w, Qt::Key_Up);
        QTRY_VERIFY(ringOn(kRecalled));

        // The menu from the keyboard, three ways; it gives the focus back.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier},
                                             std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
            QTest::keyClick(w, key, modifiers);
            QTRY_VERIFY(shown(w, u"action_pin"_s));
            QVERIFY(!shown(w, u"action_copy"_s)); // a recalled message's menu
            QTest::keyClick(w, Qt::Key_Escape);
            QTRY_VERIFY(!shown(w, u"action_pin"_s));
            QTRY_VERIFY(list->hasActiveFocus()); // the list, or the row it hands its focus to
        }

        // Down to the newest, its menu's reply from the keyboard: the composer has the focus and the reply bar; Escape
        // there cancels the reply.
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(w, Qt::Key_Down);
        QTRY_VERIFY(ringOn(kOwnNewest));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(shown(w, u"action_reply"_s));
        QTest::keyClick(w, Qt::Key_Down); // onto its first entry, "Trả lời"
        QTRY_VERIFY(shown(w, u"action_reply"_s)->property("highlighted").toBool());
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(test::isShown(find(w, u"replyBar"_s)));
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(!ringOn(kOwnNewest));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"replyBar"_s)));
        QVERIFY(field->hasActiveFocus());

        // Escape in the list, and Down past the newest, go back to the composer.
        QTest::keyClick(w, Qt::Key_Up); // the field holds "a\nb": the caret goes up first
        QTest::keyClick(w, Qt::Key_Up);
        QTRY_VERIFY(list->hasActiveFocus()); // the list, or the row it hands its focus to
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(w, Qt::Key_Up);
        QTRY_VERIFY(list->hasActiveFocus()); // the list, or the row it hands its focus to
        QTest::keyClick(w, Qt::Key_Down);
        QTRY_VERIFY(field->hasActiveFocus());
    }

    // The hover bar sits beside the bubble, on the side away from the sender, whatever the pane's
    // width, and stays while the pointer is on its buttons over the newest row (where the hidden jump
    // button lies).
    void hoverBarBesideTheBubble_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide pane") << 1280;
        QTest::newRow("narrow pane") << 940;
    }
    void hoverBarBesideTheBubble()
    {
        QFETCH(int, width);
        QQuickWindow *w = openProject(width, 760);
        QVERIFY(w);
        const QRectF list = sceneRect(find(w, u"messageList"_s));
        for (const QString &id : {kHoa, kDuc, kHtml, kOwnNewest}) {
            QQuickItem *row = inView(w, id);
            QVERIFY(row);
            QQuickItem *box = test::findItem(row, u"bubbleBox"_s);
            QTest::mouseMove(w, centre(box));
            QQuickItem *bar = nullptr;
            QTRY_VERIFY((bar = test::findItem(row, u"hoverBar"_s)) && test::isShown(bar));
            const QRectF b = sceneRect(box);
            const QRectF h = sceneRect(bar);
            const QByteArray what = id.right(3).toLatin1() + " box " + QByteArray::number(b.left()) + ".." + QByteArray::number(b.right())
                                    + " bar " + QByteArray::number(h.left()) + ".." + QByteArray::number(h.right());
            QVERIFY2(!h.intersects(b), what);
            QVERIFY2(h.left() >= list.left() && h.right() <= list.right(), what);
            if (id == kOwnNewest)
                QVERIFY2(h.right() <= b.left() && b.left() - h.right() <= 16, what);
            else
                QVERIFY2(h.left() >= b.right() && h.left() - b.right() <= 16, what);
        }
        test::saveArtifact(w->grabWindow(), u"room_hover_bar_%1.png"_s.arg(width));

        // The pointer on the newest row's foot at the right, where the jump button lies while hidden:
        // the row keeps its bar.
        QMetaObject::invokeMethod(find(w, u"messageList"_s), "positionViewAtBeginning");
        QTest::qWait(150);
        QQuickItem *jump = find(w, u"jumpToLatest"_s);
        QQuickItem *box = test::findItem(rowOf(w, kOwnNewest), u"bubbleBox"_s);
        const QPoint foot = box->mapToScene(QPointF(box->width() - 10, box->height() - 6)).toPoint();
        QVERIFY2(sceneRect(jump).contains(foot), "the newest bubble's foot lies where the jump button shows");
        QTest::mouseMove(w, foot);
        QTest::qWait(200);
        QVERIFY(test::isShown(test::findItem(rowOf(w, kOwnNewest), u"hoverBar"_s)));
    }

    // Ctrl+click selects with a clear tint, and the selection bar that comes up moves no row: the
    // next Ctrl+click lands where it is aimed. On the message's text (plain or html) as well as on the
    // bubble's margin: the text takes such presses from the row, and toggles the message once; a plain
    // click on the text selects nothing.
    void selectionMovesNothing()
    {
        QQuickWindow *w = openProject(1280, 640);
        QVERIFY(w);
        QQuickItem *hoa = inView(w, kHoa);
        QQuickItem *duc = rowOf(w, kDuc);
        const qreal ducY = sceneRect(duc).top();
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, hoa->mapToScene(QPointF(4, hoa->height() / 2)).toPoint());
        QTRY_COMPARE(find(w, u"selectionBar"_s)->height(), 44.0);
        QTest::qWait(100);
        QCOMPARE(sceneRect(duc).top(), ducY);
        QQuickItem *tint = test::findItem(hoa, u"rowTint"_s);
        QTRY_VERIFY(tint->property("color").value<QColor>().alphaF() >= 0.2);
        QQuickItem *ducText = test::findItem(duc, u"messageText"_s);
        QVERIFY(test::isShown(ducText));
        const QPoint onDucText = ducText->mapToScene(QPointF(ducText->width() / 2, ducText->height() / 2)).toPoint();
        QTest::mouseClick(w, Qt::LeftButton, {}, onDucText);
        QTRY_COMPARE(find(w, u"selectionCount"_s)->property("text").toString(), u"Đã chọn 1 tin"_s);
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, onDucText);
        QTRY_COMPARE(find(w, u"selectionCount"_s)->property("text").toString(), u"Đã chọn 2 tin"_s);
        QTest::qWait(100);
        QCOMPARE(find(w, u"selectionCount"_s)->property("text").toString(), u"Đã chọn 2 tin"_s);
        test::saveArtifact(w->grabWindow(), u"room_selection_clear.png"_s);
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, onDucText);
        QTRY_COMPARE(find(w, u"selectionCount"_s)->property("text").toString(), u"Đã chọn 1 tin"_s);
        QQuickItem *html = test::findItem(inView(w, kHtml), u"messageHtml"_s);
        QVERIFY(test::isShown(html));
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, html->mapToScene(QPointF(6, html->height() / 2)).toPoint());
        QTRY_COMPARE(find(w, u"selectionCount"_s)->property("text").toString(), u"Đã chọn 2 tin"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_COMPARE(find(w, u"selectionBar"_s)->height(), 0.0);
    }

    // A right-click on the newest message near the window's foot opens its menu upwards, under the
    // pointer: the release of that click picks nothing (the own message's "Thu hồi" lies there).
    void menuIgnoresTheOpeningRelease()
    {
        QQuickWindow *w = openProject(1280, 640);
        QVERIFY(w);
        QQuickItem *box = test::findItem(rowOf(w, kOwnNewest), u"bubbleBox"_s);
        const QPoint at = box->mapToScene(QPointF(box->width() / 2, box->height() - 4)).toPoint();
        QTest::mousePress(w, Qt::RightButton, {}, at);
        QTest::mouseRelease(w, Qt::RightButton, {}, at, 120);
        QTRY_VERIFY(shown(w, u"action_recall"_s));
        QTest::qWait(200);
        QVERIFY(shown(w, u"action_recall"_s));
        QVERIFY(test::findItem(rowOf(w, kOwnNewest), u"messageText"_s));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!shown(w, u"action_recall"_s));
    }

    // A right-click on a chat row opens the row's menu, as on a message.
    void chatRowRightClickOpensItsMenu()
    {
        QQuickWindow *w = openProject();
        QVERIFY(w);
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = shown(w, u"groupTile"_s)));
        QVERIFY(!tile->findChild<QObject *>(u"groupMenu"_s)); // built when first asked for
        QTest::mouseClick(w, Qt::RightButton, {}, centre(tile));
        QObject *menu = nullptr;
        QTRY_VERIFY((menu = tile->findChild<QObject *>(u"groupMenu"_s)) && menu->property("opened").toBool());
        // Drawn as the message menu is, with its rows.
        QCOMPARE(menu->objectName(), u"groupMenu"_s);
        QVERIFY(menu->inherits("QQuickMenu"));
        QTRY_VERIFY(shown(w, u"action_pin"_s));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // The account menu, the bell's dropdown and the emoji picker take the keyboard: Tab reaches the
    // dropdown's entries, Escape closes each and the focus goes back to what opened it; the emoji
    // button closes its own picker.
    void popupsAnswerTheKeyboard()
    {
        QQuickWindow *w = openProject();
        QVERIFY(w);

        QQuickItem *account = find(w, u"accountKeyArea"_s);
        account->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
        QObject *menu = find(w, u"accountMenuButton"_s)->findChild<QObject *>(u"accountMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTRY_COMPARE(w->activeFocusItem(), account);

        QQuickItem *bell = test::findItem(find(w, u"systemNotifButton"_s), u"keyArea"_s);
        bell->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
        QObject *dropdown = find(w, u"systemNotifButton"_s)->findChild<QObject *>(u"notifDropdown"_s);
        QTRY_VERIFY(dropdown->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_Tab);
        QQuickItem *inside = w->activeFocusItem();
        QVERIFY(inside);
        const QString entry = inside->objectName();
        QVERIFY2(entry == u"markAllReadKey"_s || entry == u"notifRowKey"_s, qPrintable(entry));
        QVERIFY(showsRing(inside));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!dropdown->property("visible").toBool());
        QTRY_COMPARE(w->activeFocusItem(), bell);

        QQuickItem *field = find(w, u"composerField"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(field));
        QTRY_VERIFY(field->hasActiveFocus());
        QQuickItem *emoji = find(w, u"emojiButton"_s);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(emoji));
        QObject *picker = find(w, u"chatComposer"_s)->findChild<QObject *>(u"emojiPicker"_s);
        QTRY_VERIFY(picker->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!picker->property("visible").toBool());
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(emoji));
        QTRY_VERIFY(picker->property("opened").toBool());
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(emoji));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QTest::qWait(200);
        QVERIFY(!picker->property("visible").toBool());
    }

    // The group info's round actions answer Enter; the mute sheet they open shows which choice has
    // the focus, and closing it gives the focus back to the round button.
    void roundActionsAndTheMuteSheet()
    {
        QQuickWindow *w = openProject();
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(find(w, u"infoButton"_s)));
        QQuickItem *mute = nullptr;
        QTRY_VERIFY((mute = shown(w, u"actionMute"_s)) && mute->isEnabled());
        mute->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(showsRing(mute) || mute->property("visualFocus").toBool());
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(shown(w, u"muteDurationSheet"_s));
        QStringList reached;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            QQuickItem *focused = w->activeFocusItem();
            QVERIFY(focused);
            reached << focused->objectName();
            QVERIFY2(showsRing(focused), qPrintable(reached.join(u'|')));
        }
        QVERIFY2(reached.count(u"muteRow"_s) == 5 && reached.contains(u"muteCancel"_s), qPrintable(reached.join(u'|')));
        test::saveArtifact(w->grabWindow(), u"mute_sheet_focus.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!shown(w, u"muteDurationSheet"_s));
        QTRY_COMPARE(w->activeFocusItem(), mute);
    }

    // Every Tab stop of the chat room and of the channels page can be seen.
    void tabStopsAreShown()
    {
        QQuickWindow *w = openProject();
        QVERIFY(w);
        const auto walk = [&](const QString &where) {
            QList<QQuickItem *> seen;
            QStringList hidden;
            for (int i = 0; i < 80; ++i) {
                QTest::keyClick(w, Qt::Key_Tab);
                QQuickItem *focused = w->activeFocusItem();
                if (!focused || (seen.contains(focused) && seen.size() > 2))
                    break;
                seen << focused;
                const QRectF r = sceneRect(focused);
                if (!test::isShown(focused) || !r.intersects(QRectF(0, 0, w->width(), w->height())))
                    hidden << QString::fromLatin1(focused->metaObject()->className()) + u':' + focused->objectName();
            }
            QVERIFY2(seen.size() > 5, qPrintable(where));
            QVERIFY2(hidden.isEmpty(), qPrintable(where + u": "_s + hidden.join(u", "_s)));
        };
        QQuickItem *field = find(w, u"composerField"_s);
        // Clicked again while the room is still settling on a busy machine (a click then may land before the
        // field takes presses).
        QVERIFY(QTest::qWaitFor([&] {
            if (!field->hasActiveFocus())
                QTest::mouseClick(w, Qt::LeftButton, {}, centre(field));
            return field->hasActiveFocus();
        }, 5000));
        walk(u"chat room"_s);
        router()->go(u"/notifications"_s);
        QTRY_VERIFY(test::isShown(find(w, u"notificationsPage"_s)));
        QTest::qWait(300);
        walk(u"channels"_s);
    }
};

} // namespace tst_room_input

QTEST_MAIN(tst_room_input::TestRoomInput)
#include "tst_room_input.moc"
