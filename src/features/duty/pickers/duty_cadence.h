#pragma once

// When a duty roster starts and when it reminds each day, and the rotation's weekday names.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>

namespace kv {

class DutyCadence
{
    Q_GADGET
    Q_PROPERTY(QDateTime startDate READ startDate CONSTANT)
    Q_PROPERTY(QString notifyTimeText READ notifyTimeText CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)

public:
    DutyCadence() = default;
    DutyCadence(QDateTime startDate, QTime notifyTime) : m_startDate(std::move(startDate)), m_notifyTime(notifyTime) {}

    // Only its day counts; it may carry a time of day.
    const QDateTime &startDate() const { return m_startDate; }
    const QTime &notifyTime() const { return m_notifyTime; }
    // "08:00".
    QString notifyTimeText() const;
    QString summary() const;

    bool operator==(const DutyCadence &) const = default;

private:
    QDateTime m_startDate;
    QTime m_notifyTime = QTime(8, 0);
};

// "Nhắc 08:00 mỗi ngày, áp dụng từ 02/03/2026".
QString dutyCadenceSummary(const DutyCadence &cadence);
// A stored reminder time ("07:30:00", "7:5") as a time of day: the hour from the first piece and the
// minute from the second; an hour that is missing, not a number or outside 0–23 gives 8, a minute that
// is missing, not a number or outside 0–59 gives 0.
QTime readNotifyTime(const QString &text);
// "Thứ 2" … "Thứ 7" for 1 … 6; "Thứ " and the number otherwise.
QString dutyWeekdayLabel(int weekday);

} // namespace kv

Q_DECLARE_METATYPE(kv::DutyCadence)
