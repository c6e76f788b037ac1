#pragma once

#include <QDateTime>
#include <QString>

namespace kv {

// The texts of one locale for "how long ago". Counted texts hold "%1" for the number.
struct RelativeTimeMessages
{
    QString prefixAgo;
    QString suffixAgo;
    QString lessThanOneMinute;
    QString aboutAMinute;
    QString minutes;
    QString aboutAnHour;
    QString hours;
    QString aDay;
    QString days;
    QString aboutAMonth;
    QString months;
    QString aboutAYear;
    QString years;
    QString wordSeparator;

    static RelativeTimeMessages english();
};

// "5 phút trước": how long ago a time was, in the texts registered for a locale. Process-wide.
class RelativeTimeFormatter
{
public:
    // Registers (or replaces) the texts of a locale such as "vi".
    static void setLocaleMessages(const QString &locale, const RelativeTimeMessages &messages);
    static bool hasLocaleMessages(const QString &locale);

    // Elapsed time from `time` to now (the process clock). A locale without registered texts
    // logs a warning and uses the English texts.
    static QString format(const QDateTime &time, const QString &locale = QStringLiteral("vi"));
    // The same for an elapsed time in milliseconds.
    static QString formatElapsed(qint64 elapsedMs, const QString &locale = QStringLiteral("vi"));

    RelativeTimeFormatter() = delete;
};

} // namespace kv
