// A chat row as a person sees it, offscreen: the unread badge and accent bar, the pin and mute marks, and
// what its action sheet offers for each kind of chat.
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

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using kv::test::findItem;
using namespace Qt::Literals::StringLiterals;

namespace {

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
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_tile = nullptr;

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
        return QTest::qWaitForWindowExposed(m_window);
    }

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
    void init() { m_scope = std::make_unique<ProviderScope>(); }
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        m_tile = nullptr;
        m_scope.reset();
    }

    void badge_data()
    {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("label");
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
        QVERIFY(load(entry(type, 0, true)));
        QVariant sheet;
        QVERIFY(QMetaObject::invokeMethod(m_tile, "showActions", Q_RETURN_ARG(QVariant, sheet)));
        QTRY_VERIFY(shown(u"groupActionsSheet"_s));
        QCOMPARE(textOf(u"groupKindLabel"_s), kind);
        QQuickItem *pin = findItem(m_window, u"pinAction"_s);
        QVERIFY(pin && pin->isVisible());
        QCOMPARE(pin->property("label").toString(), u"Bỏ ghim"_s);
        QCOMPARE(shown(u"muteAction"_s), mute);
        QCOMPARE(shown(u"tagAction"_s), tag);
    }
};

QTEST_MAIN(TestChatRowView)
#include "tst_chat_row_view.moc"
