#pragma once

#include <QDateTime>
#include <QString>

namespace kv {

// How the program shows sizes, times and message previews. Times are shown in the local time
// zone: a QDateTime in any time zone or offset is converted to local time first, and "now" is the process
// clock's now in local time. An invalid time gives "".
class Formatters
{
public:
    // Registers the Vietnamese relative-time texts under "vi"; only the first call does anything.
    static void install();

    // "1023 B", "1.0 KB", "1024.0 KB", "1.0 MB", "1.0 GB".
    static QString fileSize(qint64 bytes);

    // One-line preview of a message from its content and content type ("text", "html",
    // "image", ...): media get a fixed label, HTML is reduced to its text.
    static QString messagePreview(const QString &content, const QString &contentType);

    // "HH:mm" today, "Hôm qua, HH:mm", "dd/MM, HH:mm" this year, else "dd/MM/yyyy, HH:mm".
    static QString messageTimestamp(const QDateTime &time);
    // "Hôm nay", "Hôm qua", else "Thứ Hai, 02/06/2025".
    static QString dayLabel(const QDateTime &time);
    // "Vừa xong", "5 phút", "3 giờ", "Hôm qua", "4 ngày", "dd/MM" this year, else "dd/MM/yyyy".
    static QString chatListTime(const QDateTime &time);
    static QString clock(const QDateTime &time);    // "HH:mm"
    static QString date(const QDateTime &time);     // "dd/MM/yyyy"
    static QString dateTime(const QDateTime &time); // "HH:mm dd/MM/yyyy"

    Formatters() = delete;
};

} // namespace kv
