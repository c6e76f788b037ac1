#pragma once

// The cadence picker sheet's state: the working start day and reminder time.

#include "features/duty/pickers/duty_cadence.h"

#include <QObject>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqml.h>

namespace kv {

class DutyCadenceSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    Q_PROPERTY(int minute READ minute NOTIFY changed)

public:
    explicit DutyCadenceSheetState(QObject *parent = nullptr) : QObject(parent) {}

    const DutyCadence &value() const { return m_value; }
    QString summary() const { return dutyCadenceSummary(m_value); }
    QString startText() const { return m_value.startDate().toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")); }
    QString timeText() const { return m_value.notifyTimeText(); }
    int hour() const { return m_value.notifyTime().hour(); }
    int minute() const { return m_value.notifyTime().minute(); }

    // Starts from a DutyCadence (anything else: today at 08:00).
    Q_INVOKABLE void start(const QVariant &cadence);
    void start(const DutyCadence &cadence);
    // A picked day replaces the start day (at 00:00).
    Q_INVOKABLE void setStartDate(const QDateTime &day);
    Q_INVOKABLE void setNotifyTime(int hour, int minute);
    // Opens the day spinner ("Ngày bắt đầu áp dụng", no earliest day) over the window of `context`.
    Q_INVOKABLE void pickStartDate(QQuickItem *context);
    Q_INVOKABLE QVariant result() const { return QVariant::fromValue(m_value); }

Q_SIGNALS:
    void changed();

private:
    DutyCadence m_value;
};

} // namespace kv
