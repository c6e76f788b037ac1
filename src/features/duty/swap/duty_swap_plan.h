#pragma once

// What the shift-swap request sheet offers: the requester's days, the colleagues with the day each
// would hand over, and the texts of the sheet. Days step by calendar days (utils/calendar_days.h).

#include "features/duty/models/duty_roster.h"
#include "models/profile.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kv {

// How far ahead a requester may give up a day: today and the 27 days after it.
inline constexpr int kSwapDaysAhead = 28;

// A colleague the requester may swap with and the day the requester would take over.
struct SwapColleagueOffer
{
    QString id;
    QString name;
    QString avatarUrl;
    QDate day;
    bool operator==(const SwapColleagueOffer &) const = default;
};

// The person on duty of a day after the overrides, or none (cancelled, Sunday, no one assigned).
std::optional<QString> swapPersonOn(const DutyRoster &roster, const DutyOverrides &overrides, QDate day);
// The days from today on, for kSwapDaysAhead days, on which `me` is on duty and which have no log.
QList<QDate> swapOfferedDays(const DutyRoster &roster, const DutyOverrides &overrides, const QSet<QDate> &logged,
                             const QString &me, QDate today);
// The first day of `myDate`'s Monday–Sunday week, not before today, on which `id` is on duty and which
// has no log; none without such a day.
std::optional<QDate> swapColleagueDay(const DutyRoster &roster, const DutyOverrides &overrides,
                                      const QSet<QDate> &loggedWeek, const QString &id, QDate myDate, QDate today);
// The roster's members in order, each once, without `me`, ids without a profile and disabled accounts,
// each with its day; members without a day are left out.
QList<SwapColleagueOffer> swapColleagueOffers(const DutyRoster &roster, const DutyOverrides &overrides,
                                              const QSet<QDate> &loggedWeek, const QList<Profile> &profiles,
                                              const QString &me, QDate myDate, QDate today);
// "05/03/2026", with " (hôm nay)" for today.
QString swapDateText(QDate day, QDate today);
// "Bạn: 05/03/2026 · Với: Bình · Nhận: 06/03/2026" of the parts that are set; "Chọn ngày muốn đổi" without any.
QString swapSummary(std::optional<QDate> myDate, const QString &colleagueName, std::optional<QDate> colleagueDay,
                    QDate today);
// The toast after "ok".
QString swapSentText(const QString &colleagueName);

} // namespace kv
