/*
 * Shared building blocks for the workflow cards: tolerant metadata readers, local date formats,
 * badges, error texts and the open button. The readers treat a value of the wrong JSON type as
 * missing, so card builders can read fields without checking types first. Dates are converted to
 * local time at the moment they are formatted or compared. Open buttons get their route from
 * recordRoute(), which yields an empty one for ids it doesn't accept.
 */
#include "features/chat/workflow_cards/card_kit.h"

#include "models/wire_time.h"
#include "utils/clock.h"

#include <QRegularExpression>

#include <cmath>

namespace kv::cards {

quint32 withAlpha(quint32 argb, double alpha)
{
    const auto a = quint32(std::lround(double(argb >> 24) * alpha));
    // Only the top byte changes: 0x80 scaled by 0.7 is 89.6, rounded to 90 (0x5A). The cap at 255
    // keeps a factor above 1 from spilling out of the alpha byte.
    return (qMin<quint32>(a, 255) << 24) | (argb & 0x00FFFFFF);
}

QString text(const QJsonObject &m, const QString &key)
{
    const QJsonValue v = m.value(key);
    return v.isString() ? v.toString() : QString();
}

QString trimmed(const QJsonObject &m, const QString &key)
{
    return text(m, key).trimmed();
}

QString trimmedOr(const QJsonObject &m, const QString &key, const QString &fallback)
{
    const QString t = trimmed(m, key);
    // Blank text falls back here, while textOr() returns an empty or blank string as it is.
    return t.isEmpty() ? fallback : t;
}

QString textOr(const QJsonObject &m, const QString &key, const QString &fallback)
{
    const QJsonValue v = m.value(key);
    return v.isString() ? v.toString() : fallback;
}

bool isTrue(const QJsonObject &m, const QString &key)
{
    const QJsonValue v = m.value(key);
    // Only a JSON true counts; the text "true" and the number 1 read as false.
    return v.isBool() && v.toBool();
}

std::optional<QDateTime> parseDeadlineDate(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return parseWireTime(value.toString());
}

QString hhmm(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString ddMM(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("dd/MM"));
}

QString ddMMyyyy(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString fmtDeadlineDue(const QDateTime &t)
{
    return hhmm(t) + QLatin1Char(' ') + ddMM(t);
}

bool sameDay(const QDateTime &a, const QDateTime &b)
{
    // Compared by local date, not by the stored one: at UTC+7, 16:00Z and 18:00Z of 14 March are
    // 23:00 on the 14th and 01:00 on the 15th, so two different days.
    return a.toLocalTime().date() == b.toLocalTime().date();
}

std::optional<CardPill> memberStatusBadge(const QString &status, const std::optional<QDateTime> &newDue,
                                          const QString &note)
{
    if (status == u"confirmed")
        return CardPill{QStringLiteral("✅ Đã cam kết đúng hạn"), kGreen};
    if (status == u"done_reported")
        return CardPill{QStringLiteral("✅ Đã báo hoàn thành"), kGreen};
    if (status == u"extend_requested")
        return CardPill{QStringLiteral("⏳ Đã xin gia hạn"), kAmber};
    if (status == u"approved") {
        QString t = QStringLiteral("✅ Đã được gia hạn");
        // The new deadline is added only when known; without it the badge just says that the
        // extension was granted.
        if (newDue)
            t += QStringLiteral(" tới ") + fmtDeadlineDue(*newDue);
        return CardPill{t, kGreen};
    }
    if (status == u"rejected")
        return CardPill{QStringLiteral("❌ Bị từ chối gia hạn"), kRed};
    if (status == u"superseded" || status == u"expired") {
        // For a lapsed request the note itself becomes the badge text; a blank note gives the
        // general wording.
        const QString n = note.trimmed();
        return CardPill{n.isEmpty() ? QStringLiteral("Hết hiệu lực") : n, kGrey};
    }
    return std::nullopt;
}

std::optional<QString> titleFromContent(const QString &content)
{
    // At least one character is needed between the quotes. Quotes around blanks alone do match,
    // and trimming then gives an empty title, not nullopt.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const QRegularExpressionMatch m = quoted.match(content);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).trimmed();
}

QString deadlineErrText(const QString &code)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("already_pending"), QStringLiteral("Đã có người xin gia hạn, đang chờ duyệt")},
        {QStringLiteral("task_done"), QStringLiteral("Nhiệm vụ đã hoàn thành")},
        {QStringLiteral("stale_card"), QStringLiteral("Yêu cầu này không còn hiệu lực")},
        {QStringLiteral("no_pending"), QStringLiteral("Yêu cầu này không còn hiệu lực")},
        {QStringLiteral("has_subtasks"), QStringLiteral("Còn việc con chưa xong")},
        {QStringLiteral("not_member"), QStringLiteral("Bạn không còn trong nhiệm vụ này")},
        {QStringLiteral("no_due"), QStringLiteral("Nhiệm vụ chưa có hạn")},
        {QStringLiteral("is_creator"), QStringLiteral("Bạn là chủ nhiệm vụ, không cần xác nhận")},
        {QStringLiteral("not_creator"), QStringLiteral("Chỉ chủ nhiệm vụ mới duyệt được")},
        {QStringLiteral("reason_required"), QStringLiteral("Vui lòng nhập lý do")},
        {QStringLiteral("bad_due"), QStringLiteral("Hạn mới không hợp lệ")},
    };
    // Codes outside the table, including the "error" from CardActionBar::guardedCode(), get the
    // general retry text.
    return texts.value(code, QStringLiteral("Có lỗi, thử lại"));
}

QString nowIso()
{
    return wireTimeText(clock().now());
}

QString recordRoute(const QString &prefix, const QString &id)
{
    // These characters would split the path, start a query or fragment, or begin an escape. With
    // the prefix "/tasks/", the id "42" gives "/tasks/42", while "a/b", "new" and ".." give an
    // empty route.
    static const QRegularExpression unsafe(QStringLiteral("[/?#\\\\%\\s]"));
    if (id.isEmpty() || id == u"new" || id == u"." || id == u".." || id.contains(unsafe))
        return {};
    return prefix + id;
}

void setOpen(WorkflowCardView &v, const QString &label, const QString &prefix, const QString &id, quint32 color,
             WorkflowCardView::Open style)
{
    v.open = style;
    v.openLabel = label;
    // Label, style and colour are set even when the route comes back empty, so the button keeps
    // its look.
    v.openRoute = recordRoute(prefix, id);
    v.openColor = color;
}

void setOpenTask(WorkflowCardView &v, const QString &taskId, quint32 color, WorkflowCardView::Open style)
{
    setOpen(v, QStringLiteral("Mở nhiệm vụ"), QStringLiteral("/tasks/"), taskId, color, style);
}

} // namespace kv::cards
