/*
 * Runs the page's test notification and times the hint that follows. Both timers come from the
 * shared clock, and an id of 0 means none is pending.
 */
#include "features/settings/notifications/notification_test.h"

#include "services/push/push_service.h"
#include "utils/log.h"

#include <QPointer>

namespace kv {

NotificationTest::NotificationTest(QObject *parent) : QObject(parent)
{
    m_loadTimer = clock().schedule(0, [this] {
        m_loadTimer = 0;
        m_loading = false;
        Q_EMIT loadingChanged();
    });
}

NotificationTest::~NotificationTest()
{
    // The timer callbacks hold a plain this, so pending ones must be cancelled before the object
    // goes.
    if (m_hintTimer)
        clock().cancel(m_hintTimer);
    if (m_loadTimer)
        clock().cancel(m_loadTimer);
}

void NotificationTest::sendTest()
{
    runTest();
}

QCoro::Task<> NotificationTest::runTest()
{
    QPointer<NotificationTest> self(this);
    const Result<QString> answer = co_await PushService::showTestNotification();
    // The page may have closed during the wait.
    if (!self)
        co_return;
    if (!answer.ok()) {
        logLine(u"[settings] ", QStringLiteral("test notification failed: ") + answer.error().toString());
        co_return;
    }
    showHint(answer.value());
}

void NotificationTest::showHint(const QString &text)
{
    // A new hint gets its full time: shown at 0 s and again at 4 s, it clears at 10 s, not 6 s.
    if (m_hintTimer)
        clock().cancel(m_hintTimer);
    m_hint = text;
    Q_EMIT hintChanged();
    m_hintTimer = clock().schedule(kHintMs, [this] {
        m_hintTimer = 0;
        m_hint.clear();
        Q_EMIT hintChanged();
    });
}

} // namespace kv
