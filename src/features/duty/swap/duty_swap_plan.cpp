/*
 * Works out which duty days a requester can give away and which day each colleague could hand over
 * in return, then builds the texts of the request. Every search asks swapPersonOn, so overrides
 * count the same on both sides. swapColleagueOffers runs swapColleagueDay once per eligible member
 * for the week of the requester's chosen day. Nothing is stored between calls.
 */
#include "features/duty/swap/duty_swap_plan.h"

#include "utils/calendar_days.h"

#include <QStringList>

namespace kv {

std::optional<QString> swapPersonOn(const DutyRoster &roster, const DutyOverrides &overrides, QDate day)
{
    return roster.resolveAssignee(startOfDay(day), overrides);
}

QList<QDate> swapOfferedDays(const DutyRoster &roster, const DutyOverrides &overrides, const QSet<QDate> &logged,
                             const QString &me, QDate today)
{
    QList<QDate> out;
    // Stops an empty id from being compared with the assignees at all.
    if (me.isEmpty())
        return out;
    for (int n = 0; n < kSwapDaysAhead; ++n) {
        const QDate day = shiftDays(today, n);
        if (logged.contains(day))
            continue;
        if (swapPersonOn(roster, overrides, day) == me)
            out.append(day);
    }
    return out;
}

std::optional<QDate> swapColleagueDay(const DutyRoster &roster, const DutyOverrides &overrides,
                                      const QSet<QDate> &loggedWeek, const QString &id, QDate myDate, QDate today)
{
    if (!myDate.isValid())
        return std::nullopt;
    for (const QDate &day : weekDaysOf(myDate)) {
        // The week can begin before today: with today a Wednesday and myDate that Friday, Monday
        // and Tuesday are passed over.
        if (day < today || loggedWeek.contains(day))
            continue;
        if (swapPersonOn(roster, overrides, day) == id)
            return day;
    }
    return std::nullopt;
}

QList<SwapColleagueOffer> swapColleagueOffers(const DutyRoster &roster, const DutyOverrides &overrides,
                                              const QSet<QDate> &loggedWeek, const QList<Profile> &profiles,
                                              const QString &me, QDate myDate, QDate today)
{
    // The pointers refer into the caller's list, which must stay unchanged while the map is used.
    // If an id occurs twice, the later profile wins.
    QHash<QString, const Profile *> byId;
    for (const Profile &p : profiles)
        byId.insert(p.id(), &p);
    QList<SwapColleagueOffer> out;
    QSet<QString> seen;
    for (const QString &id : roster.memberIds()) {
        if (id == me || seen.contains(id))
            continue;
        // Marked before the profile and day checks, so a repeated id that was turned down is not
        // looked up again.
        seen.insert(id);
        const Profile *p = byId.value(id);
        if (!p || p->isDisabled())
            continue;
        const std::optional<QDate> day = swapColleagueDay(roster, overrides, loggedWeek, id, myDate, today);
        if (!day)
            continue;
        out.append({id, p->displayName(), p->avatarUrl().value_or(QString()), *day});
    }
    return out;
}

QString swapDateText(QDate day, QDate today)
{
    QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
    if (day == today)
        text += QStringLiteral(" (hôm nay)");
    return text;
}

QString swapSummary(std::optional<QDate> myDate, const QString &colleagueName, std::optional<QDate> colleagueDay,
                    QDate today)
{
    QStringList parts;
    if (myDate)
        parts << QStringLiteral("Bạn: ") + swapDateText(*myDate, today);
    // Tests for null, not empty: a null name means no colleague is chosen, while an empty one
    // still adds its part.
    if (!colleagueName.isNull())
        parts << QStringLiteral("Với: ") + colleagueName;
    if (colleagueDay)
        parts << QStringLiteral("Nhận: ") + swapDateText(*colleagueDay, today);
    return parts.isEmpty() ? QStringLiteral("Chọn ngày muốn đổi") : parts.join(QStringLiteral(" · "));
}

QString swapSentText(const QString &colleagueName)
{
    return QStringLiteral("Đã gửi yêu cầu đổi ca — chờ ") + colleagueName + QStringLiteral(" đồng ý.");
}

} // namespace kv
