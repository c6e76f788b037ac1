#pragma once

#include "utils/clock.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The "Cài đặt thông báo" page's test: shows the desktop test notification and then the hint it
// answers for 6 s at the bottom of the page. A failed show leaves the page as it was. Nothing is sent
// to the backend.
class NotificationTest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
public:
    static constexpr qint64 kHintMs = 6000;

    explicit NotificationTest(QObject *parent = nullptr);
    ~NotificationTest() override;

    // The page waits for the notification permission statuses first; this desktop has none to ask.
    bool loading() const { return m_loading; }
    const QString &hint() const { return m_hint; }

    Q_INVOKABLE void sendTest();
    QCoro::Task<> runTest();

Q_SIGNALS:
    void loadingChanged();
    void hintChanged();

private:
    void showHint(const QString &text);

    bool m_loading = true;
    QString m_hint;
    Clock::TimerId m_hintTimer = 0;
    Clock::TimerId m_loadTimer = 0;
};

} // namespace kv
