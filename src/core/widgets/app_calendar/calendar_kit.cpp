#include "app_calendar/calendar_kit.h"

#include "app_theme.h"
#include "utils/clock.h"
#include "widgets_kit.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace kv {

using namespace calendar;

CalendarKit::CalendarKit(QObject *parent) : QObject(parent)
{
    refresh();
    connect(AppTheme::instance(), &AppTheme::changed, this, &CalendarKit::refresh);
}

CalendarKit *CalendarKit::instance()
{
    static CalendarKit *kit = new CalendarKit(QCoreApplication::instance());
    return kit;
}

CalendarKit *CalendarKit::create(QQmlEngine *, QJSEngine *)
{
    CalendarKit *k = instance();
    QJSEngine::setObjectOwnership(k, QJSEngine::CppOwnership);
    return k;
}

void CalendarKit::refresh()
{
    m_palette = paletteOf(AppTheme::instance()->data());
    Q_EMIT paletteChanged();
}

QStringList CalendarKit::weekdays() const
{
    return weekdayHeader();
}

QVariantMap CalendarKit::compactCellLayout(qreal height, int markCount) const
{
    const CompactCellLayout l = calendar::compactCellLayout(height, markCount);
    return {{QStringLiteral("tall"), l.tall},
            {QStringLiteral("circle"), l.circle},
            {QStringLiteral("labelCount"), l.labelCount},
            {QStringLiteral("moreCount"), l.moreCount},
            {QStringLiteral("dotCount"), l.dotCount}};
}

QVariantMap CalendarKit::fullCellChips(qreal height, int markCount) const
{
    const FullCellChips c = calendar::fullCellChips(height, markCount);
    return {{QStringLiteral("shown"), c.shown},
            {QStringLiteral("overflow"), c.overflow},
            {QStringLiteral("overflowText"), fullOverflowText(c.overflow)}};
}

QString CalendarKit::monthCaption(int month) const
{
    return QStringLiteral("Th ") + QString::number(month);
}

qreal CalendarKit::spinnerMenuOffset(int index, int itemCount) const
{
    return calendar::spinnerMenuOffset(index, itemCount);
}

QDateTime CalendarKit::now() const
{
    return clock().now();
}

QString CalendarKit::icon(const QString &name) const
{
    struct Glyph
    {
        const char *name;
        char32_t codepoint; // Material Design Icons
        char16_t fallback;
    };
    static constexpr Glyph glyphs[] = {
        {"clock", 0xF0150, u'\u25F7'},        // clock-outline
        {"bell-off", 0xF0A91, u'\u2205'},     // bell-off-outline
        {"chevron-left", 0xF0141, u'\u2039'},
        {"chevron-right", 0xF0142, u'\u203A'},
        {"chevron-down", 0xF0140, u'\u25BE'},
        {"eye", 0xF06D0, u'\u25C9'},          // eye-outline
        {"eye-off", 0xF06D1, u'\u25CE'},      // eye-off-outline
    };
    const bool font = WidgetsKit::instance()->iconFontAvailable();
    for (const Glyph &g : glyphs) {
        if (name == QLatin1String(g.name))
            return font ? QString::fromUcs4(&g.codepoint, 1) : QString(QChar(g.fallback));
    }
    return WidgetsKit::instance()->icon(name);
}

MonthGridDays::MonthGridDays(QObject *parent) : QObject(parent)
{
    const QDateTime now = dayStart(calendar::today());
    m_month = now;
    m_selected = now;
}

void MonthGridDays::setMonth(const QDateTime &month)
{
    if (month == m_month)
        return;
    m_month = month;
    change();
}

void MonthGridDays::setSelected(const QDateTime &selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    change();
}

void MonthGridDays::change()
{
    m_gridDaysStale = true;
    m_daysStale = true;
    Q_EMIT changed();
}

const std::vector<GridDay> &MonthGridDays::gridDays() const
{
    if (!m_gridDaysStale)
        return m_gridDays;
    m_gridDaysStale = false;
    m_gridDays.clear();
    if (!m_month.isValid())
        return m_gridDays;
    const QDate month = dayOf(m_month);
    const QDate selected = m_selected.isValid() ? dayOf(m_selected) : QDate();
    const QDate today = calendar::today();
    for (const QDate &d : calendar::gridDays(month))
        m_gridDays.push_back({d, d.month() == month.month(), d == today, d == selected});
    return m_gridDays;
}

namespace {
QVariantMap dayEntry(const GridDay &d)
{
    return {
        {QStringLiteral("date"), dayStart(d.date)},
        {QStringLiteral("day"), d.date.day()},
        {QStringLiteral("inMonth"), d.inMonth},
        {QStringLiteral("isToday"), d.today},
        {QStringLiteral("isSelected"), d.selected},
        {QStringLiteral("fullLabel"), fullDayLabel(d.date)},
    };
}
} // namespace

QVariantList MonthGridDays::days() const
{
    if (!m_daysStale)
        return m_days;
    m_daysStale = false;
    m_days.clear();
    for (const GridDay &d : gridDays())
        m_days.append(dayEntry(d));
    return m_days;
}

QVariantMap MonthGridDays::dayAt(int index) const
{
    const std::vector<GridDay> &all = gridDays();
    return index >= 0 && size_t(index) < all.size() ? dayEntry(all[size_t(index)]) : QVariantMap();
}

} // namespace kv
