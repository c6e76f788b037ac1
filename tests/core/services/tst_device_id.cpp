#include "services/backend/device_id.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using namespace kv;

class TestDeviceId : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }
    void init()
    {
        QSettings().clear();
        DeviceId::resetCacheForTesting();
    }

    void stableAcrossCallsAndRestarts()
    {
        const QString id = DeviceId::get();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
        QCOMPARE(DeviceId::get(), id);
        DeviceId::resetCacheForTesting(); // a new process
        QCOMPARE(DeviceId::get(), id);
        QCOMPARE(QSettings().value(QStringLiteral("device_session_id")).toString(), id);
    }

    void emptiedValueIsRenewed()
    {
        const QString first = DeviceId::get();
        QSettings().setValue(QStringLiteral("device_session_id"), QString());
        DeviceId::resetCacheForTesting();
        const QString second = DeviceId::get();
        QVERIFY(second != first);
        QCOMPARE(second.size(), 32);
    }
};

QTEST_GUILESS_MAIN(TestDeviceId)
#include "tst_device_id.moc"
