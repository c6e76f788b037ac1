#include "utils/text/relative_time.h"

#include "utils/clock.h"
#include "utils/log.h"

#include <QHash>
#include <QReadWriteLock>
#include <QStringList>

#include <cmath>

namespace kv {

namespace {

struct Registry
{
    QReadWriteLock lock;
    QHash<QString, RelativeTimeMessages> byLocale;
};

Registry &registry()
{
    static Registry r;
    return r;
}

QString counted(const QString &pattern, double value)
{
    return pattern.arg(std::llround(value));
}

} // namespace

RelativeTimeMessages RelativeTimeMessages::english()
{
    RelativeTimeMessages m;
    m.suffixAgo = QStringLiteral("ago");
    m.lessThanOneMinute = QStringLiteral("a moment");
    m.aboutAMinute = QStringLiteral("a minute");
    m.minutes = QStringLiteral("%1 minutes");
    m.aboutAnHour = QStringLiteral("about an hour");
    m.hours = QStringLiteral("%1 hours");
    m.aDay = QStringLiteral("a day");
    m.days = QStringLiteral("%1 days");
    m.aboutAMonth = QStringLiteral("about a month");
    m.months = QStringLiteral("%1 months");
    m.aboutAYear = QStringLiteral("about a year");
    m.years = QStringLiteral("%1 years");
    m.wordSeparator = QStringLiteral(" ");
    return m;
}

void RelativeTimeFormatter::setLocaleMessages(const QString &locale, const RelativeTimeMessages &messages)
{
    QWriteLocker locker(&registry().lock);
    registry().byLocale.insert(locale, messages);
}

bool RelativeTimeFormatter::hasLocaleMessages(const QString &locale)
{
    QReadLocker locker(&registry().lock);
    return registry().byLocale.contains(locale);
}

QString RelativeTimeFormatter::format(const QDateTime &time, const QString &locale)
{
    return formatElapsed(kv::clock().nowMs() - time.toMSecsSinceEpoch(), locale);
}

QString RelativeTimeFormatter::formatElapsed(qint64 elapsedMs, const QString &locale)
{
    RelativeTimeMessages m;
    bool registered = false;
    {
        QReadLocker locker(&registry().lock);
        const auto it = registry().byLocale.constFind(locale);
        registered = it != registry().byLocale.cend();
        m = registered ? *it : RelativeTimeMessages::english();
    }
    if (!registered) {
        logLine(u"[formatters] ",
                QStringLiteral("no relative-time messages for locale \"%1\"; using English").arg(locale));
    }

    const double s = double(elapsedMs) / 1000.0;
    const double min = s / 60.0;
    const double h = min / 60.0;
    const double d = h / 24.0;

    QString message;
    if (s < 45)
        message = m.lessThanOneMinute;
    else if (s < 90)
        message = m.aboutAMinute;
    else if (min < 45)
        message = counted(m.minutes, min);
    else if (min < 90)
        message = m.aboutAnHour;
    else if (h < 24)
        message = counted(m.hours, h);
    else if (h < 48)
        message = m.aDay;
    else if (d < 30)
        message = counted(m.days, d);
    else if (d < 60)
        message = m.aboutAMonth;
    else if (d < 365)
        message = counted(m.months, d / 30.0);
    else if (d / 365.0 < 2)
        message = m.aboutAYear;
    else
        message = counted(m.years, d / 365.0);

    QStringList parts;
    for (const QString &part : {m.prefixAgo, message, m.suffixAgo}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(m.wordSeparator);
}

} // namespace kv
