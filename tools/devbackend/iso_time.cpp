#include "iso_time.h"

#include <QDate>
#include <QRegularExpression>

#include <chrono>

namespace kv::devbackend {

namespace {
constexpr qint64 kMicrosPerDay = 86400LL * 1000000LL;
}

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString formatTimestamp(qint64 micros)
{
    qint64 days = micros / kMicrosPerDay;
    qint64 rest = micros % kMicrosPerDay;
    if (rest < 0) {
        rest += kMicrosPerDay;
        --days;
    }
    const QDate date = QDate(1970, 1, 1).addDays(days);
    const qint64 secs = rest / 1000000;
    const qint64 frac = rest % 1000000;
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                       .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
                       .arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 6, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return text + QStringLiteral("+00:00");
}

QString nowTimestamp()
{
    return formatTimestamp(nowMicros());
}

std::optional<qint64> parseTimestamp(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (h > 24 || mi > 59 || s > 60)
        return std::nullopt;
    QString frac = m.captured(7);
    frac = frac.left(6);
    while (frac.size() < 6)
        frac += QLatin1Char('0');
    qint64 micros = QDate(1970, 1, 1).daysTo(date) * kMicrosPerDay
                    + (qint64(h) * 3600 + mi * 60 + s) * 1000000LL + frac.toLongLong();
    const QString off = m.captured(8);
    if (!off.isEmpty() && off.compare(QStringLiteral("z"), Qt::CaseInsensitive) != 0) {
        const int sign = off.startsWith(QLatin1Char('-')) ? -1 : 1;
        QString digits = off.mid(1);
        digits.remove(QLatin1Char(':'));
        const int oh = digits.left(2).toInt();
        const int om = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        micros -= sign * (qint64(oh) * 3600 + om * 60) * 1000000LL;
    }
    return micros;
}

} // namespace kv::devbackend
