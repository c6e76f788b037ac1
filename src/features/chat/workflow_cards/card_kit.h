#pragma once

#include "features/chat/workflow_cards/card_view.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kv::cards {

// Colours shared by the cards (0xAARRGGBB).
inline constexpr quint32 kGreen = 0xFF0E9F5D;
inline constexpr quint32 kGreenDark = 0xFF4ADE80;
inline constexpr quint32 kAmber = 0xFFD97706;
inline constexpr quint32 kAmberDark = 0xFFFBBF24;
inline constexpr quint32 kRed = 0xFFDC2626;
inline constexpr quint32 kGrey = 0xFF9CA3AF;
inline constexpr quint32 kSlate = 0xFF6B7280;
inline constexpr quint32 kBlue = 0xFF2563EB;
inline constexpr quint32 kBlueDark = 0xFF60A5FA;

inline quint32 themed(bool dark, quint32 light, quint32 darkColor) { return dark ? darkColor : light; }
// The colour with its alpha scaled by `alpha` (0–1).
quint32 withAlpha(quint32 argb, double alpha);

// Metadata readers: a value of another type counts as absent.
QString text(const QJsonObject &m, const QString &key);
QString trimmed(const QJsonObject &m, const QString &key);
// The trimmed text, or `fallback` when it is blank or no text.
QString trimmedOr(const QJsonObject &m, const QString &key, const QString &fallback);
// The text, or `fallback` when the key holds no text.
QString textOr(const QJsonObject &m, const QString &key, const QString &fallback);
bool isTrue(const QJsonObject &m, const QString &key);

// A non-empty ISO-8601 text as a local time; none for anything else.
std::optional<QDateTime> parseDeadlineDate(const QJsonValue &value);
// "09:05 14/03" (local).
QString fmtDeadlineDue(const QDateTime &t);
QString hhmm(const QDateTime &t);
QString ddMM(const QDateTime &t);
QString ddMMyyyy(const QDateTime &t);
bool sameDay(const QDateTime &a, const QDateTime &b);

// A task member's answer as a badge: "✅ Đã cam kết đúng hạn", …; none for "pending" and unknown ones.
std::optional<CardPill> memberStatusBadge(const QString &status, const std::optional<QDateTime> &newDue,
                                          const QString &note);

// The first text between double quotes, trimmed; none without such a pair.
std::optional<QString> titleFromContent(const QString &content);

// The toast of a failed task action.
QString deadlineErrText(const QString &code);

// The current instant of the program's clock as UTC ISO-8601 text.
QString nowIso();

// The page a card opens: prefix + id, only when the id is one plain path segment that is not a fixed
// word of the route table; "" otherwise (the open button stays disabled).
QString recordRoute(const QString &prefix, const QString &id);

// The button that opens the card's record: `label`, pushing prefix + id (disabled for an unsafe id).
void setOpen(WorkflowCardView &v, const QString &label, const QString &prefix, const QString &id, quint32 color,
             WorkflowCardView::Open style = WorkflowCardView::Open::Outline);
// The shared "Mở nhiệm vụ" outlined button (or the filled one) for the task id.
void setOpenTask(WorkflowCardView &v, const QString &taskId, quint32 color,
                 WorkflowCardView::Open style = WorkflowCardView::Open::Outline);

} // namespace kv::cards
