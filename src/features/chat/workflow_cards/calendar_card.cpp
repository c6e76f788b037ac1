/*
 * Turns the metadata of a calendar message into the view data of its card. The kind picks accent,
 * icon, title and subtitle; the accent then colours the border, the chips and the open button, so
 * it has to be set before them. The chips follow in display order: time or dates, all day, place,
 * people, recurrence. The text helpers are plain functions of their arguments and format in local
 * time through the card kit.
 */
#include "features/chat/workflow_cards/calendar_texts.h"
#include "features/chat/workflow_cards/card_kit.h"
#include "features/chat/workflow_cards/card_view.h"

#include "models/json_fields.h"

#include <QJsonArray>

namespace kv {

using namespace cards;

// Labels appear in the order of the incoming keys, and keys without a label are dropped. A value
// that is not an array reads as an empty one and so ends in the general sentence.
QString calendarUpdatedSubtitle(const QJsonValue &changed)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("title"), QStringLiteral("Tên sự kiện")},
        {QStringLiteral("time"), QStringLiteral("Thời gian")},
        {QStringLiteral("recur"), QStringLiteral("Lịch lặp")},
        {QStringLiteral("location"), QStringLiteral("Địa điểm")},
    };
    QStringList names;
    for (const QJsonValue &key : changed.toArray()) {
        const QString label = labels.value(key.toString());
        if (!label.isEmpty())
            names << label;
    }
    if (names.isEmpty())
        return QStringLiteral("Sự kiện đã được cập nhật");
    if (names.size() == 1)
        return names.front() + QStringLiteral(" đã thay đổi");
    // The last label is taken off before joining, because it is linked by "và" instead of a comma:
    // three labels give "A, B và C đã thay đổi".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" và ") + last + QStringLiteral(" đã thay đổi");
}

// Picks the shortest text that is still clear, from whether there is an end, whether it is all day
// and whether both ends fall on one local day. A timed span over midnight names both days, as in
// "22:00 14/03 – 01:00 15/03". The year appears only for all-day events, and in a span only on its
// end.
QString calendarWhenText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool allDay)
{
    if (!start)
        return {};
    if (!end)
        return allDay ? ddMMyyyy(*start) : hhmm(*start) + QLatin1Char(' ') + ddMM(*start);
    const bool oneDay = sameDay(*start, *end);
    if (allDay)
        return oneDay ? ddMMyyyy(*start) : ddMM(*start) + QStringLiteral(" – ") + ddMMyyyy(*end);
    if (oneDay)
        return hhmm(*start) + QStringLiteral("–") + hhmm(*end) + QLatin1Char(' ') + ddMM(*start);
    return hhmm(*start) + QLatin1Char(' ') + ddMM(*start) + QStringLiteral(" – ") + hhmm(*end) + QLatin1Char(' ')
           + ddMM(*end);
}

QString calendarTimeOnly(const QDateTime &start, const std::optional<QDateTime> &end)
{
    if (!end)
        return hhmm(start);
    return hhmm(start) + QStringLiteral("–") + hhmm(*end);
}

WorkflowCardView calendarCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    // A missing kind counts as a reminder. Reminders have no branch of their own: they and unknown
    // kinds reach the final else.
    const QString kind = textOr(m, QStringLiteral("kind"), QStringLiteral("calendar_reminder"));
    QList<QDateTime> dates;
    for (const QJsonValue &d : m.value(QStringLiteral("occurrence_dates")).toArray()) {
        // Dates that don't parse are skipped, so the list may be shorter than the array in the
        // metadata.
        if (const std::optional<QDateTime> t = parseDeadlineDate(d))
            dates << *t;
    }
    // The stated count wins over the number of parsed dates, so titles can speak of more sessions
    // than there are date chips. Without a count, the parsed dates are counted.
    const qint64 n = json::optInt(m.value(QStringLiteral("occurrence_count"))).value_or(dates.size());
    const bool dark = in.dark;
    const quint32 red = themed(dark, kRed, 0xFFF87171);
    const quint32 green = themed(dark, kGreen, kGreenDark);
    // Each branch below calls this once, which sets the accent that the later steps read.
    // Cancellations pass 0.7 to fade the card; the others stay fully opaque.
    const auto style = [&v](quint32 accent, const char *icon, const QString &title, const QString &subtitle,
                            double opacity = 1.0) {
        v.accent = accent;
        v.icon = QString::fromLatin1(icon);
        v.title = title;
        v.subtitle = subtitle;
        v.opacity = opacity;
    };
    const QString count = QString::number(n);
    if (kind == u"calendar_invite") {
        style(green, "event_available", QStringLiteral("LỜI MỜI"), QStringLiteral("Bạn được thêm vào lịch"));
    } else if (kind == u"calendar_updated") {
        style(themed(dark, kAmber, kAmberDark), "edit_calendar", QStringLiteral("ĐỔI LỊCH"),
              calendarUpdatedSubtitle(m.value(QStringLiteral("changed"))));
    } else if (kind == u"calendar_cancelled") {
        style(red, "event_busy", QStringLiteral("HUỶ LỊCH"), QStringLiteral("Sự kiện đã bị huỷ"), 0.7);
    } else if (kind == u"calendar_occurrence_cancelled") {
        if (n > 1)
            style(red, "event_busy", QStringLiteral("BỎ ") + count + QStringLiteral(" BUỔI"),
                  count + QStringLiteral(" buổi này không diễn ra"), 0.7);
        else
            style(red, "event_busy", QStringLiteral("BỎ MỘT BUỔI"), QStringLiteral("Buổi này không diễn ra"), 0.7);
    } else if (kind == u"calendar_occurrence_restored") {
        if (n > 1)
            style(green, "event_available", QStringLiteral("MỞ LẠI ") + count + QStringLiteral(" BUỔI"),
                  count + QStringLiteral(" buổi diễn ra như cũ"));
        else
            style(green, "event_available", QStringLiteral("MỞ LẠI BUỔI"), QStringLiteral("Buổi này diễn ra như cũ"));
    } else {
        style(themed(dark, kBlue, kBlueDark), "notifications_active", QStringLiteral("LỊCH HẸN"),
              isTrue(m, QStringLiteral("late")) ? QStringLiteral("Đã bắt đầu") : QStringLiteral("Bắt đầu bây giờ"));
    }
    // Half of the accent's alpha: 0xFF2563EB becomes 0x802563EB, as 127.5 rounds to 128.
    v.borderColor = withAlpha(v.accent, 0.5);
    v.headline = trimmedOr(m, QStringLiteral("event_title"), QStringLiteral("Sự kiện"));

    const std::optional<QDateTime> start = parseDeadlineDate(m.value(QStringLiteral("occurrence_start")));
    const std::optional<QDateTime> end = parseDeadlineDate(m.value(QStringLiteral("occurrence_end")));
    const bool allDay = isTrue(m, QStringLiteral("all_day"));
    // Several sessions share one time chip and get a chip per date. A count above 1 without a
    // parsed date falls to the other branch, which shows the single start and end instead.
    if (n > 1 && !dates.isEmpty()) {
        if (!allDay && start)
            v.chips << CardChip{QStringLiteral("schedule"), calendarTimeOnly(*start, end), v.accent};
        // At most six dates are listed and the rest are summed up: nine dates give six chips and
        // "+3 buổi".
        for (qsizetype i = 0; i < dates.size() && i < 6; ++i)
            v.chips << CardChip{QStringLiteral("event"), ddMM(dates[i]), v.accent};
        if (dates.size() > 6)
            v.chips << CardChip{QStringLiteral("keyboard_control"),
                                QStringLiteral("+") + QString::number(dates.size() - 6) + QStringLiteral(" buổi"), v.accent};
    } else {
        // The text is empty without a start, and then no time chip is added.
        const QString when = calendarWhenText(start, end, allDay);
        if (!when.isEmpty())
            v.chips << CardChip{QStringLiteral("schedule"), when, v.accent};
    }
    if (allDay)
        v.chips << CardChip{QStringLiteral("today"), QStringLiteral("Cả ngày"), v.accent};
    const QString place = trimmed(m, QStringLiteral("location"));
    if (!place.isEmpty())
        v.chips << CardChip{QStringLiteral("place"), place, v.accent};
    const qint64 people = json::optInt(m.value(QStringLiteral("member_count"))).value_or(0);
    // The chip appears from two people on; a missing count reads as 0 and shows nothing.
    if (people > 1)
        v.chips << CardChip{QStringLiteral("groups"), QString::number(people) + QStringLiteral(" người"), v.accent};
    if (isTrue(m, QStringLiteral("recurring")))
        v.chips << CardChip{QStringLiteral("repeat"), QStringLiteral("Lặp lại"), v.accent};

    // An event id that is missing or not usable as a path segment leaves the route empty, while
    // the button's label and colour are still set.
    setOpen(v, QStringLiteral("Mở sự kiện"), QStringLiteral("/calendar/"), text(m, QStringLiteral("event_id")), v.accent);
    return v;
}

} // namespace kv
