#pragma once

// The manager's reason sheet for cancelling the duty of a range of days: the range as text, the reason
// and the confirmed send.

#include "state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

namespace kv {

// "05/03/2026", or "05/03/2026 – 07/03/2026" for a range of several days.
QString dutyCancelRangeText(QDate from, QDate to);

class DutyCancelSheetState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit DutyCancelSheetState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    Q_INVOKABLE void start(const QString &rosterId, const QDateTime &from, const QDateTime &to);
    QString rangeText() const { return dutyCancelRangeText(m_from, m_to); }
    QString subtitle() const;
    QString reason() const { return m_reason; }
    void setReason(const QString &reason);
    bool canSend() const { return !m_reason.trimmed().isEmpty() && !m_busy; }
    bool busy() const { return m_busy; }

    // Asks for confirmation, then cancels the days with the trimmed reason.
    Q_INVOKABLE void send();

Q_SIGNALS:
    void changed();
    // The days were cancelled: the success toast; the sheet closes.
    void sent(const QString &message);
    // Refused or failed: the error toast; the sheet stays with its text.
    void refused(const QString &message);

private:
    QCoro::Task<> runSend(QString reason);

    ProviderContainer *m_container = nullptr;
    QString m_rosterId;
    QDate m_from;
    QDate m_to;
    QString m_reason;
    bool m_busy = false;
};

} // namespace kv
