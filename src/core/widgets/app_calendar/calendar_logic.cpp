#include "app_calendar/calendar_logic.h"

#include "app_theme.h"
#include "utils/clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kv::calendar {

QDate today()
{
    return clock().now().toLocalTime().date();
}

QDate dayOf(const QDateTime &t)
{
    return t.toLocalTime().date();
}

QDateTime dayStart(QDate d)
{
    return QDateTime(d, QTime(0, 0), Qt::LocalTime);
}

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

QDate addMonths(QDate monthOf, int months)
{
    // Whole months counted from year 0 so that negative steps roll over correctly.
    const int index = monthOf.year() * 12 + (monthOf.month() - 1) + months;
    const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return QDate(year, index - year * 12 + 1, 1);
}

namespace {
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString fmtDate(QDate d)
{
    return two(d.day()) + QLatin1Char('/') + two(d.month()) + QLatin1Char('/') + QString::number(d.year());
}

QString fmtTime(QTime t)
{
    return two(t.hour()) + QLatin1Char(':') + two(t.minute());
}

QString weekdayLabel(QDate d)
{
    const int wd = d.dayOfWeek(); // Monday = 1 .. Sunday = 7
    return wd == 7 ? QStringLiteral("CN") : QStringLiteral("T") + QString::number(wd + 1);
}

QList<QString> weekdayHeader()
{
    return {QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5"),
            QStringLiteral("T6"), QStringLiteral("T7"), QStringLiteral("CN")};
}

QString monthTitle(QDate monthOf)
{
    return QStringLiteral("Tháng %1 năm %2").arg(monthOf.month()).arg(monthOf.year());
}

std::optional<QTime> parseTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    if (h > 23 || min > 59)
        return std::nullopt;
    return QTime(h, min);
}

QDate gridStart(QDate monthOf)
{
    const QDate first(monthOf.year(), monthOf.month(), 1);
    return first.addDays(-(first.dayOfWeek() - 1));
}

QList<QDate> gridDays(QDate monthOf)
{
    const QDate start = gridStart(monthOf);
    QList<QDate> days;
    days.reserve(42);
    for (int i = 0; i < 42; ++i)
        days.append(start.addDays(i));
    return days;
}

QList<QuickChip> builtInQuickChips(QDate today)
{
    const int toSaturday = ((6 - today.dayOfWeek()) % 7 + 7) % 7;
    return {
        {QStringLiteral("Hôm nay"), today},
        {QStringLiteral("Ngày mai"), today.addDays(1)},
        {QStringLiteral("Cuối tuần"), today.addDays(toSaturday)},
        {QStringLiteral("+1 tuần"), today.addDays(7)},
    };
}

CompactCellLayout compactCellLayout(qreal height, int markCount)
{
    CompactCellLayout l;
    const bool bounded = height >= 0 && std::isfinite(height);
    const int marks = std::max(0, markCount);
    l.tall = bounded && height >= 64;
    if (bounded) {
        const qreal reserve = (marks == 0 || l.tall) ? 0 : 7;
        l.circle = std::clamp(height - 4 - reserve, qreal(16), qreal(28));
    } else {
        l.circle = 28;
    }
    if (marks > 0) {
        if (l.tall) {
            l.labelCount = std::min(marks, 2);
            l.moreCount = marks - l.labelCount;
        } else {
            l.dotCount = std::min(marks, 3);
        }
    }
    return l;
}

FullCellChips fullCellChips(qreal height, int markCount)
{
    const int n = std::max(0, markCount);
    auto fit = [n](qreal room) { return std::clamp(int(std::floor(room / 26)), 0, n); };
    int k = fit(height - 40);
    if (k < n)
        k = fit(height - 59); // leave room for the overflow line
    return {k, n - k};
}

QString fullOverflowText(int overflow)
{
    return overflow > 0 ? QStringLiteral("+%1 nữa").arg(overflow) : QString();
}

QString fullDayLabel(QDate d)
{
    return d.day() == 1 ? QStringLiteral("1 tháng %1").arg(d.month()) : QString::number(d.day());
}

namespace {
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}
QColor orElse(const QColor &c, const QColor &fallback)
{
    return c.isValid() ? c : fallback;
}
} // namespace

Palette paletteOf(const ThemeData &theme)
{
    const ThemePalette &s = theme.palette;
    const QColor onSurface = s.textPrimary;
    const QColor outlineVariant = orElse(s.outlineVariant, onSurface);
    const QColor onSurfaceVariant = orElse(s.onSurfaceVariant, onSurface);
    const QColor accent = QColor::fromRgba(AppTheme::kBrand);
    Palette p;
    p.surface = theme.dark ? orElse(s.surfaceContainerHigh, s.surface) : QColor(Qt::white);
    p.fill = theme.dark ? withAlpha(QColor(Qt::white), 0.05) : QColor::fromRgba(0xFFF1F3F5);
    p.border = withAlpha(outlineVariant, 0.60);
    p.divider = withAlpha(outlineVariant, 0.40);
    p.muted = withAlpha(onSurfaceVariant, 0.55);
    p.strong = onSurface;
    p.normal = withAlpha(onSurface, 0.90);
    p.secondary = onSurfaceVariant;
    p.accent = accent;
    p.accentFill = withAlpha(accent, theme.dark ? 0.22 : 0.12);
    p.rangeFill = withAlpha(accent, theme.dark ? 0.16 : 0.10);
    p.danger = QColor::fromRgba(AppTheme::kDanger);
    return p;
}

qreal spinnerMenuOffset(int index, int itemCount)
{
    if (index < 0 || index >= itemCount)
        return -1;
    const qreal listHeight = itemCount * kSpinnerItemHeight;
    const qreal maxOffset = std::max(qreal(0), listHeight - std::min(listHeight, kSpinnerMenuMaxHeight));
    return std::clamp(index * kSpinnerItemHeight - kSpinnerMenuMaxHeight / 2 + kSpinnerItemHeight / 2, qreal(0),
                      maxOffset);
}

} // namespace kv::calendar
