// The composer as a person sees it, offscreen: its wide and narrow forms by width, the picker sizes by
// window, dismissing the field's focus with a downward drag, and a glyph in the app's emoji font for
// every emoji the pickers and the status stickers draw.
#include "features/chat/composer/chat_composer_item.h"
#include "features/chat/room/chat_room_controller.h"
#include "features/chat/models/status_sticker.h"
#include "quick_find.h"
#include "test_env.h"
#include "widgets/emoji.h"

#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQuickTextDocument>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

// The QML modules are linked statically. Without these references the linker may leave the plugins
// out, and the imports in the scenes below would fail at run time.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using kv::test::findItem;
using namespace Qt::Literals::StringLiterals;

// Each test builds a real window from a small QML scene, finds items by object name and works them
// with simulated mouse and key events. Results that depend on animations or late bindings are
// polled with the QTRY macros, while plain checks follow once things have settled. The engine owns
// everything in the scene, and cleanup drops it after each row, so no item pointer may be kept
// across tests.
class TestComposerView : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Borrowed from the engine, which owns the root object. It is valid only as long as m_engine
    // is.
    QQuickWindow *m_window = nullptr;

    // A window of the given size with the composer across its bottom.
    bool load(int width, int height)
    {
        // Replacing the engine also destroys the window of an earlier scene.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // Width and height are written into the scene's source, so the composer is laid out at the
        // wanted size from the start and doesn't pass through another form first.
        const QByteArray scene = "import QtQuick\nimport QtQuick.Window\nimport Kestrovane.Chat\n"
                                 "Window { visible: true; width: " + QByteArray::number(width)
                                 + "; height: " + QByteArray::number(height)
                                 + "\n ChatComposer { width: parent.width; anchors.bottom: parent.bottom } }";
        m_engine->loadData(scene, QUrl(u"qrc:/composer_scene.qml"_s));
        // A scene that fails to compile or import leaves no root object, so errors in the QML show
        // up here.
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        // Mouse events are aimed at scene positions, so the window has to be exposed and laid out
        // before a test clicks.
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

    // Looks the item up anew on each call and gives null when there is none, which lets tests poll
    // for items that are made late.
    QQuickItem *item(const QString &name) { return findItem(m_window, name); }

    // Null counts as not shown, so an item that was not created passes as hidden. Opacity and
    // clipping are not looked at.
    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (!i->isVisible())
                return false;
        return item != nullptr;
    }

    // Clicks the middle of the item, mapped to window coordinates. A failed check in here leaves
    // only this helper; the test that called it goes on.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // A popup is a QObject and not an item in the visual tree, so it is searched among the
    // window's children by object name.
    QObject *popup(const QString &name) { return m_window->findChild<QObject *>(name); }

    // A slow drag with the mouse from `at`, `distance` px down in steps of `step` px, 40 ms apart.
    void dragDown(QPoint at, int distance, int step)
    {
        QTest::mousePress(m_window, Qt::LeftButton, {}, at);
        // The step sets the speed: 10 px per 40 ms is 250 px/s and 5 px is 125 px/s, both under
        // the 300 px/s that counts as a fling on the composer. A distance that is not a multiple
        // of the step is overshot.
        for (int moved = 0; moved < distance; moved += step) {
            at.ry() += step;
            QTest::mouseMove(m_window, at, 40);
        }
        // The release waits as long as a move did, so the last stretch is no faster than the
        // others.
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, at, 40);
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }
    // Runs after each data row too, so the next row starts without a window.
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    void formByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two rows sit on either side of the limit; 520 itself is already wide.
        QTest::newRow("520 px: toolbar row above the field") << 520 << true;
        QTest::newRow("519 px: toolbar in the input row") << 519 << false;
    }
    void formByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QVERIFY(load(width, 700));
        QQuickItem *composer = item(u"chatComposer"_s);
        QVERIFY(composer);
        QCOMPARE(composer->width(), qreal(width));
        QCOMPARE(shown(item(u"wideToolbar"_s)), wide);
        // Polled, since the toolbar may settle only after the first frame.
        QTRY_COMPARE(shown(item(u"moreActionsButton"_s)), !wide);
        QTRY_VERIFY(!shown(item(u"toolbarChevron"_s)));
        // The sticker button is there while the field is empty; once something is typed the test
        // expects the send button.
        QVERIFY(shown(item(u"stickerButton"_s))); // nothing to send yet

        // Typing in the focused field folds the narrow toolbar behind the chevron; the wide row stays.
        click(item(u"composerField"_s));
        // Keys go to the item with active focus, so typing has to wait for it.
        QTRY_VERIFY(item(u"composerField"_s)->hasActiveFocus());
        for (char key : {'c', 'h', 'a', 'o'})
            QTest::keyClick(m_window, key);
        QTRY_VERIFY(shown(item(u"sendButton"_s)));
        QTRY_COMPARE(shown(item(u"toolbarChevron"_s)), !wide); // folding takes 200 ms
        // False for both widths: the wide form has no such button, and the narrow one has folded
        // it away.
        QTRY_COMPARE(shown(item(u"moreActionsButton"_s)), false);
        QCOMPARE(shown(item(u"wideToolbar"_s)), wide);
        kv::test::saveArtifact(m_window->grabWindow(), u"composer_%1.png"_s.arg(width));
    }

    // A composer made while an edit is under way (a topic group's composer appears when the edit
    // starts) shows the message's text in its field, with the focus there to go on typing.
    void composerMadeDuringAnEditTakesIt()
    {
        // Builds its own scene instead of calling load, because it needs a room and a slot that
        // starts inactive, so that no composer exists yet when the edit begins.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        m_engine->loadData("import QtQuick\nimport QtQuick.Window\nimport Kestrovane.Chat\n"
                           "Window { visible: true; width: 600; height: 500\n"
                           " ChatRoom { id: room; objectName: \"room\" }\n"
                           " ComposerSlot { objectName: \"slot\"; active: false; room: room; width: parent.width;"
                           " anchors.bottom: parent.bottom; sourceComponent: Component { ChatComposer {} } } }",
                           QUrl(u"qrc:/composer_edit_scene.qml"_s));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window && QTest::qWaitForWindowExposed(m_window));
        // An item gets active focus only in an active window, and no click activates this one.
        m_window->requestActivate();
        auto *room = m_window->findChild<ChatRoomController *>(u"room"_s);
        QVERIFY(room);
        const std::optional<Message> own = Message::fromJson(QJsonObject{
            {u"id"_s, u"m-1"_s}, {u"group_id"_s, u"g-1"_s}, {u"sender_id"_s, u"u-1"_s},
            {u"content"_s, u"Họp lúc 9 giờ"_s}, {u"content_type"_s, u"text"_s},
            {u"created_at"_s, u"2026-01-05T02:00:00Z"_s}});
        QVERIFY(own);
        // The order is the point of the test: the edit starts first and the composer is made
        // afterwards. The composer therefore can't rely on a change signal and has to read the
        // room's state when it is created.
        room->setEditing(*own);
        findItem(m_window, u"slot"_s)->setProperty("active", true);
        QQuickItem *field = nullptr;
        // The lookup is repeated until the slot has built the composer, and the pointer keeps the
        // last result.
        QTRY_VERIFY((field = item(u"composerField"_s)) != nullptr);
        // Checked at once, without polling: the text has to be there as soon as the field exists.
        QCOMPARE(field->property("text").toString(), u"Họp lúc 9 giờ"_s);
        QTRY_VERIFY(field->hasActiveFocus());
    }

    // Tab without suggestions moves on to the emoji button instead of typing a tab; Shift+Tab comes back.
    void tabLeavesTheField()
    {
        // At 420 px the composer is narrow and folds its toolbar on typing, yet the emoji button
        // must stay reachable by Tab.
        QVERIFY(load(420, 700));
        QQuickItem *field = item(u"composerField"_s);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_window, 'a');
        QTest::keyClick(m_window, Qt::Key_Tab);
        QVERIFY(!field->hasActiveFocus());
        QQuickItem *focused = m_window->activeFocusItem();
        // The focus lands on a child inside the button, so the parent is compared.
        QVERIFY(focused && focused->parentItem() == item(u"emojiButton"_s));
        QCOMPARE(field->property("text").toString(), u"a"_s);
        // Qt reports Shift+Tab as the key Backtab with Shift held, not as Tab.
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(field->hasActiveFocus());
    }

    void pickerSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("emoji");
        QTest::addColumn<int>("sticker");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("narrow, 1000 px high") << 420 << 1000 << 620 << 500 << true;
        QTest::newRow("narrow, 500 px high") << 420 << 500 << 360 << 320 << true;
        // A wide window gets fixed dialog heights; only the sheets depend on the height of the
        // window.
        QTest::newRow("wide window: dialogs") << 1000 << 800 << 300 << 340 << false;
    }
    void pickerSizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, emoji);
        QFETCH(int, sticker);
        QFETCH(bool, sheet);
        QVERIFY(load(width, height));
        const QList<std::pair<QString, int>> pickers{{u"emoji"_s, emoji}, {u"sticker"_s, sticker}};
        for (const auto &[kind, expected] : pickers) {
            // The names are built from the kind, so "emoji" gives emojiButton here and emojiPicker
            // below.
            click(item(kind + u"Button"_s));
            QObject *picker = popup(kind + u"Picker"_s);
            QVERIFY(picker);
            // Opened turns true only after the opening transition, so the geometry read next is
            // final and not a frame of the animation.
            QTRY_VERIFY(picker->property("opened").toBool());
            QCOMPARE(picker->property("height").toInt(), expected);
            const qreal x = picker->property("x").toReal();
            const qreal y = picker->property("y").toReal();
            const qreal w = picker->property("width").toReal();
            if (sheet) {
                QCOMPARE(y + expected, qreal(height)); // on the bottom edge
                // A sheet fills the window's width up to 480 px, so at 420 px it is 420 wide.
                QCOMPARE(w, qreal(std::min(480, width)));
            } else {
                // The dialog stands in the lower right corner, 76 px above the bottom and 20 px
                // from the right. At 1000 by 800 the emoji dialog has its top at 800 - 76 - 300 =
                // 424 and its left edge at 1000 - 20 - 360 = 620.
                QCOMPARE(y + expected, qreal(height - 76));
                QCOMPARE(x + w, qreal(width - 20));
                QCOMPARE(w, 360.0);
            }
            kv::test::saveArtifact(m_window->grabWindow(), u"composer_%1_picker_%2x%3.png"_s.arg(kind).arg(width).arg(height));
            QMetaObject::invokeMethod(picker, "close");
            // Waits until the picker is gone, as it could otherwise catch the click on the next
            // button.
            QTRY_VERIFY(!picker->property("visible").toBool());
        }
    }

    void sheetClosesWhenDraggedDown_data()
    {
        QTest::addColumn<int>("drag");
        QTest::addColumn<bool>("closes");
        QTest::newRow("a short drag snaps back") << 60 << false;
        // The emoji sheet is 620 px high in a window of 1000, so its half is 310, and 340 px is
        // past it while 60 is not.
        QTest::newRow("past half its height") << 340 << true;
    }
    void sheetClosesWhenDraggedDown()
    {
        QFETCH(int, drag);
        QFETCH(bool, closes);
        QVERIFY(load(420, 1000));
        click(item(u"emojiButton"_s));
        QObject *picker = popup(u"emojiPicker"_s);
        QTRY_VERIFY(picker->property("opened").toBool());
        // The drag has to begin on the grip; its middle is the starting point.
        QQuickItem *grip = item(u"pickerGrip"_s);
        QVERIFY(shown(grip));
        // Slowly, so that only the distance counts.
        dragDown(grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint(), drag, 10);
        // After a short drag the sheet must return to its resting place, 1000 - 620 = 380 from the
        // top, and not stay where it was let go.
        if (closes)
            QTRY_VERIFY(!picker->property("visible").toBool());
        else
            QTRY_COMPARE(picker->property("y").toInt(), 1000 - 620);
        QCOMPARE(picker->property("visible").toBool(), !closes);
    }

    void downwardDragOnTheComposerTakesTheFocusAway()
    {
        QVERIFY(load(420, 700));
        QQuickItem *field = item(u"composerField"_s);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // From the free strip above the emoji button (in the field a drag selects text, on a button it
        // stays the button's), 30 px down, slowly.
        QQuickItem *start = item(u"emojiButton"_s);
        // The point 4 px above the button's top is in the strip. The 30 px are more than the 23
        // that dismiss a slow drag, and at 125 px/s the speed plays no part.
        dragDown(start->mapToScene(QPointF(start->width() / 2, -4)).toPoint(), 30, 5);
        QTRY_VERIFY(!field->hasActiveFocus());
    }

    // Typed markers are drawn styled in the field itself, also for a pair across lines, and a mention
    // inside a bold pair is both green and bold.
    void liveStylingInTheField()
    {
        QVERIFY(load(420, 700));
        QQuickItem *field = item(u"composerField"_s);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (char key : {'*', '*', 'a', 'b', '*', '*', ' ', '*', 'c'})
            QTest::keyClick(m_window, key);
        // Shift makes Return a line break; alone it is the key for sending.
        QTest::keyClick(m_window, Qt::Key_Return, Qt::ShiftModifier);
        for (char key : {'d', '*'})
            QTest::keyClick(m_window, key);
        auto *composer = item(u"chatComposer"_s)->property("composer").value<ComposerController *>();
        QVERIFY(composer);
        // The positions used below count on exactly this text: the bold letters at 2 and 3, the
        // space at 6, the italic "c" at 8, the line break at 9 and "d" at 10.
        QCOMPARE(composer->text(), u"**ab** *c\nd*"_s);
        QTextDocument *document = field->property("textDocument").value<QQuickTextDocument *>()->textDocument();
        // The format drawn at a position of the plain text (the line break is one position).
        auto formatAt = [&](int position) {
            // The styles are read from the block's layout, where ranges are relative to the block,
            // so the position is reduced by the block's start. The first range that holds the
            // position is returned, so overlapping styles must already be combined in one range.
            const QTextBlock block = document->findBlock(position);
            for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
                const int at = position - block.position();
                if (r.start <= at && at < r.start + r.length)
                    return r.format;
            }
            return QTextCharFormat();
        };
        // The styling may arrive after the last key, so the first look is polled; the checks after
        // it read the finished state.
        QTRY_COMPARE(formatAt(2).fontWeight(), 700);
        QCOMPARE(formatAt(0).foreground().color().alphaF() < 1, true); // a marker, faded
        QVERIFY(formatAt(8).fontItalic());
        QVERIFY(formatAt(10).fontItalic()); // "d", on the next line
        // The space between the two pairs must stay plain, so neither style spills over its
        // markers.
        QVERIFY(!formatAt(6).fontItalic() && formatAt(6).fontWeight() != 700);

        // Covers the "ab" between the stars, so position 3 is mention and bold at once.
        composer->addMentionRange(2, 4);
        QTRY_COMPARE(formatAt(3).foreground().color(), QColor(0x0E, 0x9F, 0x5D));
        QCOMPARE(formatAt(3).fontWeight(), 700);
        kv::test::saveArtifact(m_window->grabWindow(), u"composer_live_styling.png"_s);
    }

    void everyEmojiHasAGlyph()
    {
        const QRawFont font = QRawFont::fromFont(QFont(u"Noto Color Emoji"_s));
        QVERIFY(font.isValid());
        // Qt replaces a font it can't find with another, and this check keeps the test from
        // judging the substitute.
        QCOMPARE(font.familyName(), u"Noto Color Emoji"_s);
        QStringList drawn;
        for (const emoji::Category &c : emoji::pickerCategories())
            drawn << c.items;
        for (const QVariant &c : ChatComposerItem::emojiCategories())
            drawn << c.toMap().value(u"tab"_s).toString();
        for (const StatusSticker &s : statusStickers())
            drawn << s.emoji();
        drawn << u"💬"_s; // the sticker picker's title tile
        QStringList missing;
        for (const QString &e : std::as_const(drawn)) {
            // Split into code points, because an emoji such as 💬 is two QChars, and neither half
            // alone could be looked up.
            for (const char32_t cp : e.toUcs4()) {
                // The variation selector and the joiner shape neighbouring characters and need no
                // glyph of their own. The check is by code point; it doesn't show that a joined
                // sequence is drawn as one picture.
                if (cp != 0xFE0F && cp != 0x200D && !font.supportsCharacter(cp))
                    missing << e;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }
};

// The tests open windows, so this needs the full application and not the guiless main.
QTEST_MAIN(TestComposerView)
#include "tst_composer_view.moc"
