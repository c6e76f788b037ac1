// A chat row as a person sees it, offscreen: the unread badge and accent bar, the pin and mute marks,
// what its action sheet offers for each kind of chat, and its hover look coming and going with the pointer.
#include "features/chat/models/group.h"
#include "views/provider_watch.h"
#include "quick_find.h"
#include "test_env.h"

#include "state/provider_scope.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>

// The QML modules are linked in statically, so each plugin has to be named here. Otherwise the
// linker may drop it, and the imports of the scene that load() opens would fail.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using kv::test::findItem;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the row's data with a fixed id, name and last message, so only the type, unread count and
// two flags vary between tests. The parsed group is dereferenced at once, so the JSON must keep
// whatever fromJson() requires. The message text matters too: badge() expects a non-empty preview
// line.
GroupWithPreview entry(const QString &type, qint64 unread, bool pinned = false, bool muted = false)
{
    GroupWithPreview::Data d;
    d.group = *Group::fromJson(QJsonObject{{u"id"_s, u"g1"_s}, {u"type"_s, type}, {u"name"_s, u"Phòng Kỹ thuật"_s}});
    d.unreadCount = unread;
    d.pinned = pinned;
    d.muted = muted;
    d.lastMessageAt = QDateTime::currentDateTimeUtc();
    d.lastMessageContent = u"xin chào"_s;
    d.lastMessageContentType = u"text"_s;
    return GroupWithPreview(d);
}

} // namespace

class TestChatRowView : public QObject
{
    Q_OBJECT

private:
    // Declared before the engine, which is handed a raw pointer to it, so that even plain member
    // destruction takes the engine down first.
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Both pointers are borrowed from the scene the engine loaded and are valid only while
    // m_engine lives.
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_tile = nullptr;

    // Reports failure through its result so that the calling test can wrap it in QVERIFY and stop
    // there. The scope and the initial properties are set before load(), because the root object
    // is created during that call.
    bool load(const GroupWithPreview &g)
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->setInitialProperties({{u"entry"_s, QVariant::fromValue(g)}});
        m_engine->load(QUrl(u"qrc:/scenes/RowScene.qml"_s));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        m_tile = findItem(m_window, u"tile"_s);
        if (!m_window || !m_tile)
            return false;
        m_window->setProperty("entry", QVariant::fromValue(g));
        // Waits for exposure because the tests go on to send pointer input and read laid-out
        // sizes.
        return QTest::qWaitForWindowExposed(m_window);
    }

    // isVisible() also takes the ancestors into account, so an item inside a hidden parent counts
    // as not shown. A missing item gives the same answer as a hidden one, which suits parts that
    // are created only on demand.
    bool shown(const QString &name)
    {
        QQuickItem *item = findItem(m_window, name);
        return item && item->isVisible();
    }

    QString textOf(const QString &name)
    {
        QQuickItem *item = findItem(m_window, name);
        return item ? item->property("text").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }
    // Runs before each data row, not just each test function, so no row inherits state from the
    // one before.
    void init() { m_scope = std::make_unique<ProviderScope>(); }
    void cleanup()
    {
        // The engine goes first, since its QML objects may still use the scope while they are torn
        // down.
        m_engine.reset();
        m_window = nullptr;
        m_tile = nullptr;
        m_scope.reset();
    }

    void badge_data()
    {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("label");
        // Six and five sit on either side of the cap: 6 reads "5+", while 5 is still written out.
        // An empty label means that no badge is expected.
        QTest::newRow("six") << qint64(6) << u"5+"_s;
        QTest::newRow("five") << qint64(5) << u"5"_s;
        QTest::newRow("none") << qint64(0) << QString();
    }

    void badge()
    {
        QFETCH(qint64, unread);
        QFETCH(QString, label);
        QVERIFY(load(entry(u"normal"_s, unread)));
        QCOMPARE(shown(u"unreadBadge"_s), !label.isEmpty());
        if (!label.isEmpty())
            QCOMPARE(textOf(u"countBadgeText"_s), label);
        // The accent bar is judged by its width, not its visibility, and polled so that the width
        // has time to settle. With 0 unread it must be zero wide.
        QTRY_COMPARE(findItem(m_window, u"unreadAccent"_s)->width() > 0, unread > 0);
        QCOMPARE(textOf(u"previewLine"_s).isEmpty(), false);
    }

    void marks()
    {
        QVERIFY(load(entry(u"normal"_s, 0, true, true)));
        QVERIFY(shown(u"pinMark"_s));
        QVERIFY(shown(u"muteMark"_s));
        QVERIFY(!shown(u"moreButton"_s)); // narrow window: only the long press
    }

    void sheetEntries_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<bool>("tag");
        QTest::newRow("notification channel") << u"bot"_s << u"Kênh thông báo"_s << true << true;
        QTest::newRow("topic channel") << u"topic"_s << u"Kênh chủ đề"_s << false << false;
        QTest::newRow("group") << u"normal"_s << u"Nhóm trò chuyện"_s << true << false;
    }

    void sheetEntries()
    {
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QFETCH(bool, mute);
        QFETCH(bool, tag);
        // The row is loaded as pinned, which is why the pin action below must carry the unpin
        // label.
        QVERIFY(load(entry(type, 0, true)));
        QVariant sheet;
        // showActions is a QML function, so it is called by name and its result must be received
        // as a QVariant. That result goes unused: the sheet is looked up by object name instead.
        QVERIFY(QMetaObject::invokeMethod(m_tile, "showActions", Q_RETURN_ARG(QVariant, sheet)));
        QTRY_VERIFY(shown(u"groupActionsSheet"_s));
        QCOMPARE(textOf(u"groupKindLabel"_s), kind);
        QQuickItem *pin = findItem(m_window, u"pinAction"_s);
        QVERIFY(pin && pin->isVisible());
        QCOMPARE(pin->property("label").toString(), u"Bỏ ghim"_s);
        QCOMPARE(shown(u"muteAction"_s), mute);
        QCOMPARE(shown(u"tagAction"_s), tag);
    }

    // The hover look lasts while the pointer is over the row, however it leaves: moved away, out of
    // the window at once (no move is reported below the row then), or after the row's menu or sheet
    // was open (it took the pointer's moves).
    void hoverEndsWhenThePointerLeaves_data()
    {
        // The value selects a branch in the test. "menu", "more" and "escape" share the last one,
        // differing only in how the menu is opened or closed.
        QTest::addColumn<QString>("way");
        QTest::newRow("moved below") << u"below"_s;
        QTest::newRow("out of the window") << u"window"_s;
        QTest::newRow("row menu chosen away") << u"menu"_s;
        QTest::newRow("row menu closed by Escape") << u"escape"_s;
        QTest::newRow("more button's menu") << u"more"_s;
        QTest::newRow("narrow: the actions sheet") << u"sheet"_s;
    }

    void hoverEndsWhenThePointerLeaves()
    {
        QFETCH(QString, way);
        QVERIFY(load(entry(u"normal"_s, 0)));
        const int width = way == u"sheet"_s ? 420 : 1100; // wide: the row's menu opens at the pointer
        m_window->resize(width, 640);
        // The resize reaches the layout later, so the points below are computed only once the row
        // has its new width. Their x of 300 fits inside both 420 and 1100.
        QTRY_COMPARE(m_tile->width(), qreal(width));
        const QPoint on = m_tile->mapToScene(QPointF(300, m_tile->height() / 2)).toPoint();
        const QPoint below(300, int(m_tile->mapToScene(QPointF(0, m_tile->height())).y()) + 200);
        QTest::mouseMove(m_window, below); // the last row's pointer may rest on this one's spot: a move that stays is dropped
        QTest::mouseMove(m_window, on);
        QTRY_VERIFY(m_tile->property("hovered").toBool());
        QCOMPARE(shown(u"moreButton"_s), way != u"sheet"_s);

        if (way == u"below"_s) {
            QTest::mouseMove(m_window, below);
        } else if (way == u"window"_s) {
            // Delivered straight to the window with no mouse move, so the row has to react to the
            // leave event alone.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(m_window, &leave);
        } else if (way == u"sheet"_s) {
            QTest::mouseClick(m_window, Qt::RightButton, {}, on);
            QTRY_VERIFY(shown(u"groupActionsSheet"_s));
            // The pointer moves away while the sheet is still open. Once Escape closes it, no move
            // follows that could correct a stale hover.
            QTest::mouseMove(m_window, below);
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!shown(u"groupActionsSheet"_s));
        } else {
            QQuickItem *more = findItem(m_window, u"moreButton"_s);
            if (way == u"more"_s)
                QTest::mouseClick(m_window, Qt::LeftButton, {}, more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
            else
                QTest::mouseClick(m_window, Qt::RightButton, {}, on);
            QObject *menu = nullptr;
            // The lookup is repeated on every poll, since the menu may not exist until it is first
            // opened.
            QTRY_VERIFY((menu = m_tile->findChild<QObject *>(u"groupMenu"_s)) && menu->property("opened").toBool());
            QQuickItem *entry = findItem(m_window, u"action_pin"_s);
            QVERIFY(entry);
            // Onto the menu, then out of it below the row.
            QTest::mouseMove(m_window, entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
            QTest::mouseMove(m_window, below);
            if (way == u"escape"_s)
                QTest::keyClick(m_window, Qt::Key_Escape);
            else
                QTest::mouseClick(m_window, Qt::LeftButton, {}, below); // closes it, picking nothing
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
        // The pointer rests where it went: no further move tells the row.
        QTRY_VERIFY(!m_tile->property("hovered").toBool());
        QTRY_VERIFY(!shown(u"moreButton"_s));
        QQuickItem *background = findItem(m_window, u"rowBackground"_s);
        QVERIFY(background);
        // Only alpha is compared, because a fully transparent colour draws nothing whatever its
        // other channels hold.
        QCOMPARE(background->property("color").value<QColor>().alpha(), 0);

        // Back over the row, the look comes back.
        QTest::mouseMove(m_window, below + QPoint(0, 20));
        // The step to 20 pixels under the resting point makes this a real change of position, also
        // after the "window" case, where the last reported move was already to this spot.
        QTest::mouseMove(m_window, on);
        QTRY_VERIFY(m_tile->property("hovered").toBool());
    }
};

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestChatRowView)
#include "tst_chat_row_view.moc"
