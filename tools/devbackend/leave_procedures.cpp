// The leave writes: requests are filed, decided and withdrawn only through these procedures, each
// answering {"code"} (create also "request_id"). Only the approver decides a pending request; only the
// requester withdraws one, while it is pending or approved and not yet started.
// A new request posts its card to the approver in the direct chat of the two (and a handover notice to the
// person taking over); a decision or a withdrawal moves that card's status, so both people see it, and
// tells the other person through a notification.
#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"
#include "text_bounds.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

const QString kRequests = QStringLiteral("leave_requests");
const QString kPool = QStringLiteral("leave_approver_pool");

QString s(const char *latin)
{
    return QString::fromLatin1(latin);
}

void answer(RpcResult &out, const QString &code, const QJsonValue &requestId = QJsonValue(QJsonValue::Undefined))
{
    QJsonObject o{{s("code"), code}};
    if (!requestId.isUndefined())
        o.insert(s("request_id"), requestId);
    out.value = o;
}

QString typeLabel(const QString &type)
{
    static const QHash<QString, QString> labels{
        {s("annual"), QStringLiteral("Nghỉ phép năm")}, {s("unpaid"), QStringLiteral("Nghỉ không lương")},
        {s("sick"), QStringLiteral("Nghỉ ốm")},         {s("regime"), QStringLiteral("Nghỉ chế độ")},
        {s("maternity"), QStringLiteral("Nghỉ thai sản")}, {s("comp_off"), QStringLiteral("Nghỉ bù")},
        {s("late"), QStringLiteral("Đi muộn")},         {s("early_leave"), QStringLiteral("Về sớm")},
        {s("out"), QStringLiteral("Ra ngoài")},         {s("business_trip"), QStringLiteral("Công tác")},
        {s("remote"), QStringLiteral("Làm từ xa (WFH)")}, {s("other"), QStringLiteral("Khác")}};
    return labels.value(type, QStringLiteral("Xin phép"));
}

// At most `limit` code points of a text, then "…".
QString preview(const QString &text, qsizetype limit)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= limit)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), limit) + QStringLiteral("…");
}

// The request card to the approver and, when someone takes over, the handover notice to them; the card's
// message and chat are kept on the request.
MaybeError postLeaveCards(RpcContext &ctx, const QJsonObject &request)
{
    const QString requester = ctx.caller.uid;
    const QString approver = request.value(s("approver_id")).toString();
    const QString type = request.value(s("type")).toString();
    QJsonObject shared{{s("request_id"), request.value(s("id"))},
                       {s("type"), type},
                       {s("start_at"), request.value(s("start_at"))},
                       {s("end_at"), request.value(s("end_at"))},
                       {s("total_days"), request.value(s("total_days"))},
                       {s("requester_name"), displayNameOf(ctx.store, requester)}};
    QJsonObject card = shared;
    card.insert(s("kind"), s("leave_request"));
    card.insert(s("reason_preview"), preview(request.value(s("reason")).toString(), 200));
    card.insert(s("approver_id"), approver);
    card.insert(s("status"), s("pending"));
    QJsonObject message;
    if (auto err = postDirectCard(ctx.store, requester, approver, QStringLiteral("Đơn xin phép: ") + typeLabel(type), card, &message))
        return err;
    if (auto err = ctx.store.update(kRequests, QJsonObject{{s("id"), request.value(s("id"))}},
                                    QJsonObject{{s("card_message_id"), message.value(s("id"))},
                                                {s("dm_group_id"), message.value(s("group_id"))}}))
        return err;
    const QJsonValue handover = request.value(s("handover_to"));
    if (!handover.isString() || handover.toString() == requester)
        return std::nullopt;
    shared.insert(s("kind"), s("leave_handover"));
    return postDirectCard(ctx.store, requester, handover.toString(), QStringLiteral("Bàn giao công việc trong thời gian nghỉ"),
                          shared);
}

MaybeError notify(RpcContext &ctx, const QString &userId, const QString &title, const QString &body, const QJsonValue &requestId)
{
    return ctx.store.insert(s("notifications"), QJsonObject{{s("user_id"), userId},
                                                            {s("type"), s("leave")},
                                                            {s("title"), title},
                                                            {s("body"), body},
                                                            {s("leave_request_id"), requestId}});
}

bool isProfile(RpcContext &ctx, const QJsonValue &id)
{
    return id.isString() && ctx.store.find(s("profiles"), QJsonObject{{s("id"), id}});
}

bool inActivePool(RpcContext &ctx, const QString &userId)
{
    for (const QJsonObject &row : ctx.store.rows(kPool))
        if (row.value(s("user_id")).toString() == userId && row.value(s("active")).toBool())
            return true;
    return false;
}

// Whether the caller already has a pending or approved request overlapping [start, end).
bool overlaps(RpcContext &ctx, qint64 start, qint64 end)
{
    for (const QJsonObject &row : ctx.store.rows(kRequests)) {
        const QString status = row.value(s("status")).toString();
        if (row.value(s("requester_id")).toString() != ctx.caller.uid || (status != u"pending" && status != u"approved"))
            continue;
        const auto a = parseTimestamp(row.value(s("start_at")).toString());
        const auto b = parseTimestamp(row.value(s("end_at")).toString());
        if (a && b && *a < end && start < *b)
            return true;
    }
    return false;
}

MaybeError createLeave(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    static const QStringList types{s("annual"), s("unpaid"),      s("sick"), s("regime"),        s("maternity"), s("comp_off"),
                                   s("late"),   s("early_leave"), s("out"),  s("business_trip"), s("remote"),    s("other")};
    const QJsonValue reason = args.value(s("p_reason"));
    const QJsonValue startText = args.value(s("p_start"));
    const QJsonValue endText = args.value(s("p_end"));
    const QJsonValue approver = args.value(s("p_approver_id"));
    const QJsonValue handover = args.value(s("p_handover_to"));
    const QJsonValue days = args.value(s("p_total_days"));
    const auto start = startText.isString() ? parseTimestamp(startText.toString()) : std::nullopt;
    const auto end = endText.isString() ? parseTimestamp(endText.toString()) : std::nullopt;
    QString code;
    if (!reason.isString() || reason.toString().trimmed().isEmpty())
        code = s("reason_required");
    else if (!types.contains(args.value(s("p_type")).toString()))
        code = s("bad_type");
    else if (!start || !end || !days.isDouble() || days.toDouble() < 0 || days.toDouble() > 366
             || reason.toString().size() > kMaxTextChars || !approver.isString()
             || (!handover.isNull() && !isProfile(ctx, handover)) || !args.value(s("p_attachment_url")).isNull())
        code = s("bad_arg");
    else if (*end <= *start)
        code = s("bad_range");
    else if (approver.toString() == ctx.caller.uid)
        code = s("self_approver");
    else if (!isProfile(ctx, approver) || !inActivePool(ctx, approver.toString()))
        code = s("bad_approver");
    else if (overlaps(ctx, *start, *end))
        code = s("overlap");
    if (!code.isEmpty()) {
        answer(out, code, QJsonValue());
        return std::nullopt;
    }
    Transaction tx(ctx.store);
    QJsonObject stored;
    if (auto err = ctx.store.insert(kRequests,
                                    QJsonObject{{s("requester_id"), ctx.caller.uid},
                                                {s("type"), args.value(s("p_type"))},
                                                {s("start_at"), formatTimestamp(*start)},
                                                {s("end_at"), formatTimestamp(*end)},
                                                {s("total_days"), days},
                                                {s("reason"), reason.toString().trimmed()},
                                                {s("approver_id"), approver},
                                                {s("handover_to"), handover},
                                                {s("status"), s("pending")}},
                                    &stored))
        return err;
    if (auto err = postLeaveCards(ctx, stored))
        return err;
    tx.commit();
    answer(out, s("ok"), stored.value(s("id")));
    return std::nullopt;
}

// The request named by p_request_id that the caller may read, or null.
const QJsonObject *visibleRequest(RpcContext &ctx, const QJsonValue &id)
{
    const QJsonObject *row = id.isString() ? ctx.store.find(kRequests, QJsonObject{{s("id"), id}}) : nullptr;
    if (!row || !ctx.store.allows(ctx.caller, *ctx.store.table(kRequests), s("select"), *row))
        return nullptr;
    return row;
}

MaybeError decideLeave(RpcContext &ctx, const QJsonObject &args, RpcResult &out, const Procedure &cardStandIn)
{
    const QJsonValue id = args.value(s("p_request_id"));
    const QJsonObject *row = id.isString() ? ctx.store.find(kRequests, QJsonObject{{s("id"), id}}) : nullptr;
    // A card whose request is not kept here is answered from its message alone.
    if (!row && cardStandIn.body)
        return cardStandIn.body(ctx, args, out);
    row = visibleRequest(ctx, id);
    const QJsonValue note = args.value(s("p_note"));
    QString code;
    if (!row)
        code = s("not_found");
    else if (row->value(s("approver_id")).toString() != ctx.caller.uid)
        code = s("not_approver");
    // From a card that no longer waits for this decision, the card is out of date.
    else if (args.value(s("p_message_id")).isString()
             && (row->value(s("status")).toString() != u"pending" || args.value(s("p_message_id")) != row->value(s("card_message_id"))))
        code = s("stale_card");
    else if (row->value(s("status")).toString() == u"cancelled")
        code = s("cancelled");
    else if (row->value(s("status")).toString() != u"pending")
        code = s("decided");
    else if (!args.value(s("p_approve")).isBool() || (!note.isNull() && !note.isString())
             || note.toString().size() > kMaxTextChars)
        code = s("bad_arg");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const bool approve = args.value(s("p_approve")).toBool();
    const QString trimmed = note.toString().trimmed();
    const QString decidedAt = nowTimestamp();
    const QJsonObject request = *row;
    Transaction tx(ctx.store);
    if (auto err = ctx.store.update(kRequests, QJsonObject{{s("id"), id}},
                                    QJsonObject{{s("status"), approve ? s("approved") : s("rejected")},
                                                {s("decision_note"), trimmed.isEmpty() ? QJsonValue() : QJsonValue(trimmed)},
                                                {s("decided_at"), decidedAt}}))
        return err;
    QJsonObject patch{{s("status"), approve ? s("approved") : s("rejected")}, {s("decided_at"), decidedAt}};
    if (!trimmed.isEmpty())
        patch.insert(s("note"), trimmed);
    if (auto err = patchCardMetadata(ctx.store, request.value(s("card_message_id")), patch))
        return err;
    const QString label = typeLabel(request.value(s("type")).toString());
    const QString who = displayNameOf(ctx.store, ctx.caller.uid);
    if (auto err = notify(ctx, request.value(s("requester_id")).toString(),
                          approve ? QStringLiteral("Đơn xin phép đã được duyệt") : QStringLiteral("Đơn xin phép bị từ chối"),
                          who + (approve ? QStringLiteral(" đã duyệt đơn ") : QStringLiteral(" đã từ chối đơn ")) + label
                              + QStringLiteral(" của bạn.") + (trimmed.isEmpty() ? QString() : QStringLiteral(" Ghi chú: ") + trimmed),
                          id))
        return err;
    tx.commit();
    answer(out, s("ok"));
    return std::nullopt;
}

MaybeError cancelLeave(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonValue id = args.value(s("p_request_id"));
    const QJsonObject *row = visibleRequest(ctx, id);
    QString code;
    if (!row)
        code = s("not_found");
    else if (row->value(s("requester_id")).toString() != ctx.caller.uid)
        code = s("not_requester");
    else if (row->value(s("status")).toString() == u"rejected" || row->value(s("status")).toString() == u"cancelled")
        code = s("already_final");
    else if (row->value(s("status")).toString() == u"approved"
             && parseTimestamp(row->value(s("start_at")).toString()).value_or(0) <= nowMicros())
        code = s("too_late");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const QJsonObject request = *row;
    Transaction tx(ctx.store);
    if (auto err = ctx.store.update(kRequests, QJsonObject{{s("id"), id}}, QJsonObject{{s("status"), s("cancelled")}}))
        return err;
    if (auto err = patchCardMetadata(ctx.store, request.value(s("card_message_id")), QJsonObject{{s("status"), s("cancelled")}}))
        return err;
    if (auto err = notify(ctx, request.value(s("approver_id")).toString(), QStringLiteral("Đơn xin phép đã bị rút"),
                          displayNameOf(ctx.store, ctx.caller.uid) + QStringLiteral(" đã rút đơn ")
                              + typeLabel(request.value(s("type")).toString()) + QStringLiteral("."),
                          id))
        return err;
    tx.commit();
    answer(out, s("ok"));
    return std::nullopt;
}

} // namespace

void addLeaveProcedures(QHash<QString, Procedure> &procedures)
{
    procedures.insert(s("create_leave_request"),
                      {{s("p_type"), s("p_start"), s("p_end"), s("p_reason"), s("p_approver_id"), s("p_total_days"),
                        s("p_handover_to"), s("p_attachment_url")},
                       {s("p_handover_to"), s("p_attachment_url")},
                       false,
                       createLeave});
    const Procedure cardStandIn = procedures.value(s("decide_leave_request"));
    procedures.insert(s("decide_leave_request"),
                      {{s("p_request_id"), s("p_approve"), s("p_message_id"), s("p_note")},
                       {s("p_message_id"), s("p_note")},
                       false,
                       [cardStandIn](RpcContext &c, const QJsonObject &a, RpcResult &o) { return decideLeave(c, a, o, cardStandIn); }});
    procedures.insert(s("cancel_leave_request"), {{s("p_request_id")}, {}, false, cancelLeave});
}

} // namespace kv::devbackend
