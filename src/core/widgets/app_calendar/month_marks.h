#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

namespace kv {

// One mark of a day in the month grid: a dot, a small label or a chip in the mark's colour.
struct MonthMark
{
    QColor color;
    QString label;
    bool struck = false;
    bool operator==(const MonthMark &) const = default;
};

// The marks of a month grid's days, read by each day itself (MonthDayCell's `markSource`), with no
// script in between: a page that moves through the months hands the grid this instead of a function.
class MonthMarks : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<MonthMark> marksOn(QDate day) const = 0;

Q_SIGNALS:
    // Any day's marks may have changed.
    void marksChanged();
};

} // namespace kv
