#include "models/wire_time.h"

#include <QTimeZone>

namespace kv {

namespace {

// Reads exactly n digits at pos; -1 when any is missing.
int digits(QStringView s, qsizetype pos, int n)
{
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

struct WireParts
{
    QDate date;
    QTime time;
    bool endOfDay = false;
    std::optional<int> offsetSecs; // none: a local time
};

std::optional<WireParts> parseParts(const QString &text)
{
    const QStringView s = QStringView(text).trimmed();
    const int year = digits(s, 0, 4);
    const int month = digits(s, 5, 2);
    const int day = digits(s, 8, 2);
    if (year < 0 || month < 0 || day < 0 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    qsizetype pos = 10;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (pos < s.size() && (s[pos] == u'T' || s[pos] == u't' || s[pos] == u' ')) {
        hour = digits(s, pos + 1, 2);
        minute = digits(s, pos + 4, 2);
        if (hour < 0 || minute < 0 || s[pos + 3] != u':')
            return std::nullopt;
        pos += 6;
        if (pos < s.size() && s[pos] == u':') {
            second = digits(s, pos + 1, 2);
            if (second < 0)
                return std::nullopt;
            pos += 3;
            if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
                ++pos;
                int n = 0;
                while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
                    if (n < 3)
                        ms = ms * 10 + (s[pos].unicode() - u'0');
                    ++n;
                    ++pos;
                }
                if (n == 0)
                    return std::nullopt;
                for (int i = n; i < 3; ++i)
                    ms *= 10;
            }
        }
    }
    // 24:00:00 is the end of the day in ISO-8601; nothing else above 23 is.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && ms == 0;
    const QTime time = endOfDay ? QTime(0, 0) : QTime(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;

    while (pos < s.size() && s[pos] == u' ')
        ++pos;
    std::optional<int> offsetSecs;
    if (pos < s.size()) {
        const QChar c = s[pos];
        if (c == u'Z' || c == u'z') {
            offsetSecs = 0;
            ++pos;
        } else if (c == u'+' || c == u'-') {
            const int oh = digits(s, pos + 1, 2);
            if (oh < 0)
                return std::nullopt;
            pos += 3;
            int om = 0;
            if (pos < s.size() && s[pos] == u':')
                ++pos;
            if (pos < s.size()) {
                om = digits(s, pos, 2);
                if (om < 0)
                    return std::nullopt;
                pos += 2;
            }
            if (oh > 23 || om > 59)
                return std::nullopt;
            offsetSecs = (c == u'-' ? -1 : 1) * (oh * 3600 + om * 60);
        }
    }
    if (pos != s.size())
        return std::nullopt;
    return WireParts{date, time, endOfDay, offsetSecs};
}

} // namespace

std::optional<QDateTime> parseWireTime(const QString &text)
{
    const std::optional<WireParts> p = parseParts(text);
    if (!p)
        return std::nullopt;
    QDateTime result;
    if (p->offsetSecs)
        result = QDateTime(p->date, p->time, Qt::UTC).addSecs(-*p->offsetSecs).toLocalTime();
    else
        result = QDateTime(p->date, p->time, Qt::LocalTime);
    if (p->endOfDay)
        result = result.addDays(1);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<qint64> wireTimeEpochMs(const QString &text)
{
    const std::optional<WireParts> p = parseParts(text);
    if (!p || !p->offsetSecs)
        return std::nullopt;
    const qint64 days = p->date.toJulianDay() - QDate(1970, 1, 1).toJulianDay() + (p->endOfDay ? 1 : 0);
    return (days * 86400 - *p->offsetSecs) * 1000 + p->time.msecsSinceStartOfDay();
}

std::optional<QDateTime> parseWireTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseWireTime(value.toString());
}

QString wireTimeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace kv
