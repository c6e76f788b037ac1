#pragma once

#include "app_calendar/calendar_logic.h"

#include <QColor>
#include <QDateTime>
#include <QObject>

#include <vector>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

// The date controls' palette and size rules for QML (`CalendarKit`). The colours follow the active
// theme; the functions are thin calls into calendar_logic.h.
class CalendarKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor surface READ surface NOTIFY paletteChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY paletteChanged)
    Q_PROPERTY(QColor border READ border NOTIFY paletteChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY paletteChanged)
    Q_PROPERTY(QColor muted READ muted NOTIFY paletteChanged)
    Q_PROPERTY(QColor strong READ strong NOTIFY paletteChanged)
    Q_PROPERTY(QColor normal READ normal NOTIFY paletteChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentFill READ accentFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor rangeFill READ rangeFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY paletteChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays CONSTANT)

public:
    static CalendarKit *instance();
    static CalendarKit *create(QQmlEngine *, QJSEngine *);

    const calendar::Palette &palette() const { return m_palette; }
    QColor surface() const { return m_palette.surface; }
    QColor fill() const { return m_palette.fill; }
    QColor border() const { return m_palette.border; }
    QColor divider() const { return m_palette.divider; }
    QColor muted() const { return m_palette.muted; }
    QColor strong() const { return m_palette.strong; }
    QColor normal() const { return m_palette.normal; }
    QColor secondary() const { return m_palette.secondary; }
    QColor accent() const { return m_palette.accent; }
    QColor accentFill() const { return m_palette.accentFill; }
    QColor rangeFill() const { return m_palette.rangeFill; }
    QColor danger() const { return m_palette.danger; }
    QStringList weekdays() const;

    // {tall, circle, labelCount, moreCount, dotCount}; a negative height is unbounded.
    Q_INVOKABLE QVariantMap compactCellLayout(qreal height, int markCount) const;
    // {shown, overflow, overflowText}
    Q_INVOKABLE QVariantMap fullCellChips(qreal height, int markCount) const;
    // Spinner boxes: the caption of a month choice ("Th 6") and the scroll offset that centres the
    // current choice in its menu (-1 when it is not among the items).
    Q_INVOKABLE QString monthCaption(int month) const;
    Q_INVOKABLE qreal spinnerMenuOffset(int index, int itemCount) const;
    // The program's clock (utils/clock.h): the "now" of the date controls, which tests can set.
    Q_INVOKABLE QDateTime now() const;
    // The icons of the date controls and input views ("clock", "bell-off", "chevron-left",
    // "chevron-right", "chevron-down", "eye", "eye-off"), else the shared kit's icon of that name.
    Q_INVOKABLE QString icon(const QString &name) const;

Q_SIGNALS:
    void paletteChanged();

private:
    explicit CalendarKit(QObject *parent = nullptr);
    void refresh();
    calendar::Palette m_palette;
};

// The 42 days of a month grid for QML (`MonthGridDays`): set `month` (any moment of it) and
// `selected`; `days` lists {date, day, inMonth, isToday, isSelected, fullLabel} from the Monday on or
// before the first of the month, and `dayAt(i)` gives one of them (the list is made once per change,
// however many days read it).
// One day of a month grid, as its day reads it.
struct GridDay
{
    QDate date;
    bool inMonth = false;
    bool today = false;
    bool selected = false;
    friend bool operator==(const GridDay &, const GridDay &) = default;
};

class MonthGridDays : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QDateTime month READ month WRITE setMonth NOTIFY changed)
    Q_PROPERTY(QDateTime selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)

public:
    // How the grid draws a day: a circle with dots or small labels, or a large cell with a chip per
    // mark and grid lines (AppMonthGrid's `variant`).
    enum Variant { Compact, Full };
    Q_ENUM(Variant)

    explicit MonthGridDays(QObject *parent = nullptr);

    QDateTime month() const { return m_month; }
    void setMonth(const QDateTime &month);
    QDateTime selected() const { return m_selected; }
    void setSelected(const QDateTime &selected);
    QVariantList days() const;
    // One entry of `days`, or an empty map outside 0..41.
    Q_INVOKABLE QVariantMap dayAt(int index) const;
    // The same days, for the days themselves: no map to make and read at each month.
    const std::vector<GridDay> &gridDays() const;

Q_SIGNALS:
    void changed();

private:
    void change();

    QDateTime m_month;
    QDateTime m_selected;
    mutable std::vector<GridDay> m_gridDays;
    mutable bool m_gridDaysStale = true;
    mutable QVariantList m_days;
    mutable bool m_daysStale = true;
};

} // namespace kv
