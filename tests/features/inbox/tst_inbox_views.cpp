// The inbox page and the bell as a person sees them, offscreen: the count on the bell, the merged comment
// run, "Đánh dấu đã đọc" while anything is unread, and the empty inbox. Grabs go to the test artefacts.
#include "features/inbox/providers/system_notifs_notifier.h"
#include "system_notifs_probe.h"
#include "views/provider_watch.h"
#include "quick_find.h"
#include "test_env.h"
#include "utils/clock.h"

#include "app_theme.h"
#include "state/provider_scope.h"

#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The QML modules are linked statically. Without these imports their plugins aren't registered and
// the scene's imports fail at load.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)

namespace tst_inbox_views {

using namespace kv;
using kv::test::findItem;
using namespace Qt::Literals::StringLiterals;

namespace {

// The creation time is the same for all rows, so the order on the page comes from the order of the
// inserts.
QJsonObject row(const QString &id, const QString &type, const QString &taskId, const QString &body, bool read)
{
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"title"_s, u"Bình luận mới: Báo cáo quý I"_s);
    o.insert(u"body"_s, body);
    o.insert(u"type"_s, type);
    o.insert(u"task_id"_s, taskId);
    o.insert(u"created_at"_s, u"2025-03-04T03:40:00Z"_s);
    o.insert(u"read_at"_s, read ? QJsonValue(u"2025-03-04T03:50:00Z"_s) : QJsonValue());
    return o;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // An item's position is relative to its parent, while mouseClick wants window coordinates,
    // hence the mapping of the centre. The item has to lie inside the window.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// Walks the tree depth first, an item before its children. A hidden item ends the walk for its
// whole subtree, so texts below it don't count; a null item gives an empty list.
QStringList visibleTexts(QQuickItem *item, const QString &name)
{
    QStringList out;
    if (!item || !item->isVisible())
        return out;
    if (item->objectName() == name)
        out << item->property("text").toString();
    for (QQuickItem *child : item->childItems())
        out << visibleTexts(child, name);
    return out;
}

} // namespace

// Each function gets a fresh scope from init() and builds the scene itself with load(), so a test
// can prepare things, such as the clock, before the page exists.
class TestInboxViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine, so it is valid only between load() and the engine's reset.
    QQuickWindow *m_window = nullptr;

    // Looked up on each call, because init() replaces the scope and with it the store.
    SystemNotifsNotifier &store() { return *m_scope->container().read(systemNotifsProvider); }

    bool load()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // Must come before load(), so that the scope is in place while the scene's items are being
        // created.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->load(QUrl(u"qrc:/scenes/InboxScene.qml"_s));
        // A scene that fails to load leaves no root object, so QML errors show up here as a failed
        // load().
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

    // An empty string stands for a hidden badge, which lets tests compare "no badge" like any
    // other text.
    QString badge()
    {
        QQuickItem *b = findItem(findItem(m_window, u"bell"_s), u"bellBadge"_s);
        return b && b->isVisible() ? findItem(b, u"countBadgeText"_s)->property("text").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void init() { m_scope = std::make_unique<ProviderScope>(); }

    void cleanup()
    {
        // The engine goes before the scope, since its items were created against that scope; the
        // window pointer dies with the engine.
        m_engine.reset();
        m_window = nullptr;
        m_scope.reset();
    }

    void emptyInbox()
    {
        QVERIFY(load());
        QQuickItem *empty = findItem(m_window, u"inboxEmpty"_s);
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(findItem(empty, u"emptyTitle"_s)->property("text").toString(), u"Hộp thư thông báo trống"_s);
        // The button is present but hidden, so it is its visibility that has to be checked, not
        // whether it is found.
        QVERIFY(!findItem(m_window, u"markAllReadButton"_s)->isVisible());
        QCOMPARE(badge(), QString());
        kv::test::saveArtifact(m_window->grabWindow(), u"inbox_empty.png"_s);
    }

    void bellCount_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << u"1"_s;
        // The last number shown in full; from 100 on the badge reads "99+".
        QTest::newRow("99") << 99 << u"99"_s;
        QTest::newRow("100") << 100 << u"99+"_s;
    }

    void bellCount()
    {
        QFETCH(int, unread);
        QFETCH(QString, shown);
        QVERIFY(load());
        // Each row has its own id, as a repeated one would be ignored and the count would fall
        // short. For 99 and 100 the loop stops at the cap of 50 and the bell's property is set
        // directly.
        for (int i = 0; i < std::min(unread, SystemNotifsNotifier::kMaxHeld); ++i)
            SystemNotifsProbe::insert(store(), row(u"n%1"_s.arg(i), u"task"_s, u"T%1"_s.arg(i), u"việc"_s, false));
        QQuickItem *bell = findItem(m_window, u"bell"_s);
        if (unread > SystemNotifsNotifier::kMaxHeld)
            bell->setProperty("unread", unread); // more than the store ever holds
        QTRY_COMPARE(badge(), shown);
    }

    void runsAndMarkAllRead()
    {
        QVERIFY(load());
        // Inserted oldest first, as each goes to the front. The page then holds c3, c2, c1, s, c0,
        // and the status change keeps c0 out of the run of three although all are on task A.
        SystemNotifsProbe::insert(store(), row(u"c0"_s, u"comment"_s, u"A"_s, u"Bình: đã gửi bản nháp"_s, true));
        SystemNotifsProbe::insert(store(), row(u"s"_s, u"task"_s, u"A"_s, u"Bình đổi trạng thái: Đã xong"_s, true));
        for (int i = 1; i <= 3; ++i)
            SystemNotifsProbe::insert(store(), row(u"c%1"_s.arg(i), u"comment"_s, u"A"_s, u"Bình: bình luận %1"_s.arg(i), false));
        // Waits for the page to follow the store; the badge below can then be compared at once.
        QTRY_COMPARE(visibleTexts(m_window->contentItem(), u"notifSecondLine"_s),
                     (QStringList{u"Có 3 bình luận mới"_s, u"Bình đổi trạng thái: Đã xong"_s, u"Bình: đã gửi bản nháp"_s}));
        QCOMPARE(badge(), u"3"_s);
        QQuickItem *markAll = findItem(m_window, u"markAllReadButton"_s);
        QVERIFY(markAll->isVisible());
        kv::test::saveArtifact(m_window->grabWindow(), u"inbox_unread.png"_s);
        click(m_window, markAll);
        QTRY_VERIFY(!markAll->isVisible());
        QCOMPARE(badge(), QString());
        // With nothing unread the count line gives way to the body of the latest comment, c3.
        QCOMPARE(visibleTexts(m_window->contentItem(), u"notifSecondLine"_s).first(), u"Bình: bình luận 3"_s);
        kv::test::saveArtifact(m_window->grabWindow(), u"inbox_read.png"_s);
    }

    // A row's "12 phút trước" reads "14 phút trước" two minutes later, without any change of the list.
    void relativeTimesFollowTheClock()
    {
        FakeClock clock(QDateTime(QDate(2025, 3, 4), QTime(3, 52), Qt::UTC)); // the row is from 03:40
        // Set before load(), so the page reads the fake time from its first binding on: 03:52 less
        // 03:40 is 12 minutes.
        setClock(&clock);
        QVERIFY(load());
        SystemNotifsProbe::insert(store(), row(u"c1"_s, u"comment"_s, u"A"_s, u"Bình: bình luận"_s, false));
        QTRY_COMPARE(visibleTexts(m_window->contentItem(), u"notifTime"_s), QStringList{u"12 phút trước"_s});
        // Two minutes in milliseconds. Nothing is inserted or changed, so only the passing of time
        // can turn 12 into 14.
        clock.advance(2 * 60 * 1000);
        QTRY_COMPARE(visibleTexts(m_window->contentItem(), u"notifTime"_s), QStringList{u"14 phút trước"_s});
        // The clock is a local of this function, so the page that reads it has to go first and the
        // global pointer must be cleared before it ends. The reset in cleanup() then finds nothing
        // left to do.
        m_engine.reset();
        setClock(nullptr);
    }
};

} // namespace tst_inbox_views

// Creates a GUI application, which the windows and mouse clicks here need.
QTEST_MAIN(tst_inbox_views::TestInboxViews)
#include "tst_inbox_views.moc"
