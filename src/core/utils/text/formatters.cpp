#include "utils/text/formatters.h"

#include "utils/clock.h"
#include "utils/text/relative_time.h"
#include "utils/text/html_entities.h"

#include <QDate>

#include <array>
#include <mutex>

namespace kv {

namespace {

// Whole days from the date of `local` to today's date, both local.
qint64 daysAgo(const QDateTime &local, const QDateTime &now)
{
    return local.date().daysTo(now.date());
}

QString weekdayVi(const QDate &date)
{
    static const std::array<QString, 7> names{
        QStringLiteral("Thứ Hai"), QStringLiteral("Thứ Ba"),  QStringLiteral("Thứ Tư"),
        QStringLiteral("Thứ Năm"), QStringLiteral("Thứ Sáu"), QStringLiteral("Thứ Bảy"),
        QStringLiteral("Chủ Nhật"),
    };
    const int dow = date.dayOfWeek(); // 1 = Monday
    return dow >= 1 && dow <= 7 ? names[size_t(dow - 1)] : QString();
}

// Punctuation that closes what comes before it: a tag just before it leaves no space
// ("<b>Ghi chú</b>: …" reads "Ghi chú: …").
bool closesText(QChar c)
{
    static const QString marks = QStringLiteral(".,:;!?)]}%…");
    return marks.contains(c);
}

// "<[^>]*>" -> " " (none before closing punctuation), runs of white space -> " ", trimmed.
QString stripHtml(const QString &html)
{
    QString out;
    out.reserve(html.size());
    bool tagSpace = false; // a tag was passed since the last character of text
    qsizetype i = 0;
    // The first ">" after the last "<" looked at (-1: none left, -2: not looked up yet), looked up again
    // only once i has passed it: many "<" without a ">" are read once, not once per "<".
    qsizetype gt = -2;
    while (i < html.size()) {
        if (html[i] == u'<') {
            if (gt == -2 || (gt >= 0 && gt <= i))
                gt = html.indexOf(u'>', i + 1);
            if (gt >= 0) {
                tagSpace = true;
                // A script or style is code, not text: dropped to its end tag (or the end).
                const QStringView tag = QStringView(html).mid(i + 1, gt - i - 1).trimmed();
                for (const QLatin1StringView code : {QLatin1StringView("script"), QLatin1StringView("style")}) {
                    if (tag.startsWith(code, Qt::CaseInsensitive)
                        && (tag.size() == code.size() || tag[code.size()].isSpace())) {
                        const qsizetype end = html.indexOf(QStringLiteral("</") + code, gt + 1, Qt::CaseInsensitive);
                        const qsizetype close = end < 0 ? -1 : html.indexOf(u'>', end);
                        i = close < 0 ? html.size() : close + 1;
                        break;
                    }
                }
                if (i < gt)
                    i = gt + 1;
                continue;
            }
        }
        if (tagSpace && !closesText(html[i]))
            out += u' ';
        tagSpace = false;
        out += html[i];
        ++i;
    }
    // What is left is text: its character references ("&lt;" of a typed "<") read as the characters.
    return decodeHtmlEntities(out).simplified();
}

std::once_flag g_installed;

void registerVietnamese()
{
    RelativeTimeMessages vi;
    vi.suffixAgo = QStringLiteral("trước");
    vi.lessThanOneMinute = QStringLiteral("một phút");
    vi.aboutAMinute = QStringLiteral("khoảng một phút");
    vi.minutes = QStringLiteral("%1 phút");
    vi.aboutAnHour = QStringLiteral("khoảng 1 tiếng");
    vi.hours = QStringLiteral("%1 tiếng");
    vi.aDay = QStringLiteral("một ngày");
    vi.days = QStringLiteral("%1 ngày");
    vi.aboutAMonth = QStringLiteral("khoảng 1 tháng");
    vi.months = QStringLiteral("%1 tháng");
    vi.aboutAYear = QStringLiteral("khoảng 1 năm");
    vi.years = QStringLiteral("%1 năm");
    vi.wordSeparator = QStringLiteral(" ");
    RelativeTimeFormatter::setLocaleMessages(QStringLiteral("vi"), vi);
}

} // namespace

void Formatters::install()
{
    std::call_once(g_installed, registerVietnamese);
}

QString Formatters::fileSize(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB)
        return QString::number(double(bytes) / kKiB, 'f', 1) + QStringLiteral(" KB");
    if (bytes >= kGiB)
        return QString::number(double(bytes) / kGiB, 'f', 1) + QStringLiteral(" GB");
    return QString::number(double(bytes) / kMiB, 'f', 1) + QStringLiteral(" MB");
}

QString Formatters::messagePreview(const QString &content, const QString &contentType)
{
    if (contentType == u"image")
        return QStringLiteral("Hình ảnh");
    if (contentType == u"video")
        return QStringLiteral("Video");
    if (contentType == u"file")
        return QStringLiteral("Tệp đính kèm");
    if (contentType == u"audio")
        return QStringLiteral("Tin nhắn thoại");
    if (contentType == u"poll")
        return QStringLiteral("Bình chọn");
    if (contentType == u"html")
        return stripHtml(content);
    return content;
}

QString Formatters::messageTimestamp(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDateTime now = localNow();
    const qint64 d = daysAgo(local, now);
    if (d == 0)
        return local.toString(u"HH:mm");
    if (d == 1)
        return QStringLiteral("Hôm qua, ") + local.toString(u"HH:mm");
    if (local.date().year() == now.date().year())
        return local.toString(u"dd/MM, HH:mm");
    return local.toString(u"dd/MM/yyyy, HH:mm");
}

QString Formatters::dayLabel(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const qint64 d = daysAgo(local, localNow());
    if (d == 0)
        return QStringLiteral("Hôm nay");
    if (d == 1)
        return QStringLiteral("Hôm qua");
    return weekdayVi(local.date()) + QStringLiteral(", ") + local.toString(u"dd/MM/yyyy");
}

QString Formatters::chatListTime(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDateTime now = localNow();
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - local.toMSecsSinceEpoch();
    const qint64 minutes = elapsedMs / 60'000;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (elapsedMs < 60'000)
        return QStringLiteral("Vừa xong");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" phút");
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" giờ");
    if (days == 1)
        return QStringLiteral("Hôm qua");
    if (days < 7)
        return QString::number(days) + QStringLiteral(" ngày");
    if (local.date().year() == now.date().year())
        return local.toString(u"dd/MM");
    return local.toString(u"dd/MM/yyyy");
}

QString Formatters::clock(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(u"HH:mm") : QString();
}

QString Formatters::date(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(u"dd/MM/yyyy") : QString();
}

QString Formatters::dateTime(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(u"HH:mm dd/MM/yyyy") : QString();
}

} // namespace kv
