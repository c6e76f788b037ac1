#include "models/app_notification.h"
#include "utils/clock.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

class TestAppNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC));
        setClock(m_clock.get());
    }
    void cleanup()
    {
        setClock(nullptr);
        m_clock.reset();
    }

    void aFullRowIsRead()
    {
        const auto n = AppNotification::fromMap(QJsonObject{
            {u"id"_s, u"n1"_s},
            {u"title"_s, u"Công việc mới"_s},
            {u"body"_s, u"Bạn được giao \"Báo cáo\""_s},
            {u"created_at"_s, u"2025-03-01T01:07:13.123457+00:00"_s},
            {u"type"_s, u"leave"_s},
            {u"task_id"_s, QJsonValue()},
            {u"group_id"_s, u"g1"_s},
            {u"leave_request_id"_s, u"l1"_s},
            {u"read_at"_s, u"2025-03-02T10:00:00Z"_s},
        });
        QVERIFY(n.ok());
        const AppNotification &v = n.value();
        QCOMPARE(v.id(), u"n1"_s);
        QCOMPARE(v.title(), u"Công việc mới"_s);
        QCOMPARE(v.createdAt(), QDateTime(QDate(2025, 3, 1), QTime(1, 7, 13, 123), Qt::UTC));
        QCOMPARE(v.createdAt().timeSpec(), Qt::LocalTime);
        QCOMPARE(v.type(), u"leave"_s);
        QCOMPARE(v.taskId(), std::nullopt);
        QCOMPARE(v.groupId(), std::optional(u"g1"_s));
        QCOMPARE(v.leaveRequestId(), std::optional(u"l1"_s));
        QVERIFY(!v.isUnread());
        QCOMPARE(*v.readAt(), QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC));
        QCOMPARE(v.readAt()->timeSpec(), Qt::LocalTime);
    }

    void missingAndNullFieldsTakeTheirDefaults()
    {
        const auto n = AppNotification::fromMap(QJsonObject{{u"id"_s, u"n2"_s}, {u"title"_s, QJsonValue()},
                                                            {u"type"_s, QJsonValue()}, {u"read_at"_s, QJsonValue()}});
        QVERIFY(n.ok());
        QCOMPARE(n.value().title(), QString());
        QCOMPARE(n.value().body(), QString());
        QCOMPARE(n.value().type(), u"task"_s);
        QCOMPARE(n.value().createdAt(), m_clock->now());
        QVERIFY(n.value().isUnread());
    }

    void oddTimeValuesGiveTheTimeOfReading_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("number") << QJsonValue(1741161600);
        QTest::newRow("unreadable text") << QJsonValue(u"hôm qua"_s);
        QTest::newRow("boolean") << QJsonValue(true);
    }
    void oddTimeValuesGiveTheTimeOfReading()
    {
        QFETCH(QJsonValue, value);
        const auto n = AppNotification::fromMap(QJsonObject{{u"id"_s, u"n3"_s}, {u"created_at"_s, value}, {u"read_at"_s, value}});
        QVERIFY(n.ok());
        QCOMPARE(n.value().createdAt(), m_clock->now());
        QCOMPARE(n.value().readAt(), std::optional(m_clock->now().toLocalTime()));
    }

    void aRowWithoutTextIdIsAnError_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::newRow("missing") << QJsonObject{{u"title"_s, u"x"_s}};
        QTest::newRow("null") << QJsonObject{{u"id"_s, QJsonValue()}};
        QTest::newRow("number") << QJsonObject{{u"id"_s, 5}};
    }
    void aRowWithoutTextIdIsAnError()
    {
        QFETCH(QJsonObject, row);
        QVERIFY(!AppNotification::fromMap(row).ok());
    }

    void markingReadWritesUtcText()
    {
        const auto n = AppNotification::fromMap(QJsonObject{{u"id"_s, u"n4"_s}}).value();
        QCOMPARE(n.toJson().value(u"read_at"_s), QJsonValue());
        const AppNotification read = n.withReadAt(m_clock->now().toLocalTime());
        QVERIFY(!read.isUnread());
        QVERIFY(n.isUnread());
        QCOMPARE(read.toJson().value(u"read_at"_s).toString(), u"2025-03-05T08:00:00.000Z"_s);
        QCOMPARE(AppNotification::fromMap(read.toJson()).value(), read);
    }

private:
    std::unique_ptr<FakeClock> m_clock;
};

QTEST_GUILESS_MAIN(TestAppNotification)
#include "tst_app_notification.moc"
