// The duty roster writes: rosters, their rotation, changed days, daily logs and shift swaps change only
// through these procedures, each answering {"code"} (create also "roster_id", a swap request
// "swap_id"). Only an administrator creates the one active roster; its creator manages it; an assignee
// reports a day done and swaps a shift with a colleague of the rotation in the same week: the colleague
// gets a card to answer in their direct chat with the requester, and the requester the answer.
#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"
#include "text_bounds.h"

#include <QDate>
#include <QJsonArray>

namespace kv::devbackend {

namespace {

const QString kRosters = QStringLiteral("duty_rosters");
const QString kAssignments = QStringLiteral("duty_roster_weekday_assignments");
const QString kOverrides = QStringLiteral("duty_roster_overrides");
const QString kLogs = QStringLiteral("duty_roster_logs");
const QString kSwaps = QStringLiteral("duty_swap_requests");
constexpr qint64 kMaxCancelDays = 90;

QString s(const char *latin)
{
    return QString::fromLatin1(latin);
}

void answer(RpcResult &out, const QString &code, const char *idKey = nullptr, const QJsonValue &id = QJsonValue())
{
    QJsonObject o{{s("code"), code}};
    if (idKey)
        o.insert(s(idKey), id);
    out.value = o;
}

std::optional<QDate> dateArg(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString dayText(QDate d)
{
    return d.toString(Qt::ISODate);
}

QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000).date();
}

bool isAdmin(RpcContext &ctx)
{
    const QJsonObject *p = ctx.store.find(s("profiles"), QJsonObject{{s("id"), ctx.caller.uid}});
    return p && p->value(s("role")).toString() == u"admin";
}

const QJsonObject *roster(RpcContext &ctx, const QJsonValue &id)
{
    return id.isString() ? ctx.store.find(kRosters, QJsonObject{{s("id"), id}}) : nullptr;
}

// The roster the caller manages: "" and `row` set, or the refusing code.
QString managedRoster(RpcContext &ctx, const QJsonValue &id, const QJsonObject *&row)
{
    row = roster(ctx, id);
    if (!row)
        return s("not_found");
    if (row->value(s("created_by")).toString() != ctx.caller.uid)
        return s("not_manager");
    if (row->value(s("status")).toString() != u"active")
        return s("cancelled");
    return QString();
}

// The person on duty of a day by the client's rules: an override first, else the rotation (no Sundays,
// nothing before the start).
std::optional<QString> assigneeOn(RpcContext &ctx, const QJsonObject &r, QDate day)
{
    const QJsonValue id = r.value(s("id"));
    if (const QJsonObject *o = ctx.store.find(kOverrides, QJsonObject{{s("roster_id"), id}, {s("duty_date"), dayText(day)}}))
        return o->value(s("assignee_id")).isString() ? std::optional<QString>(o->value(s("assignee_id")).toString()) : std::nullopt;
    const auto start = dateArg(r.value(s("start_date")));
    if (!start || day < *start || day.dayOfWeek() == 7)
        return std::nullopt;
    if (const QJsonObject *a = ctx.store.find(kAssignments, QJsonObject{{s("roster_id"), id}, {s("weekday"), day.dayOfWeek()}}))
        return a->value(s("assignee_id")).toString();
    return std::nullopt;
}

// The roster fields of create and update in the client's message order; "" when fine.
QString readRosterFields(RpcContext &ctx, const QJsonObject &args, QJsonObject &row, QJsonArray &assignments)
{
    const QJsonValue title = args.value(s("p_title"));
    if (!title.isString() || title.toString().trimmed().isEmpty())
        return s("title_required");
    const QJsonValue list = args.value(s("p_assignments"));
    if (!list.isArray())
        return s("bad_arg");
    if (list.toArray().isEmpty())
        return s("assignments_required");
    QSet<int> seen;
    for (const QJsonValue &e : list.toArray()) {
        const QJsonObject o = e.toObject();
        const int weekday = o.value(s("weekday")).toInt(0);
        if (weekday < 1 || weekday > 6 || seen.contains(weekday) || !o.value(s("assignee_id")).isString()
            || !ctx.store.find(s("profiles"), QJsonObject{{s("id"), o.value(s("assignee_id"))}}))
            return s("bad_arg");
        seen.insert(weekday);
        assignments.append(QJsonObject{{s("weekday"), weekday}, {s("assignee_id"), o.value(s("assignee_id"))}});
    }
    const auto start = dateArg(args.value(s("p_start_date")));
    const QString notify = args.value(s("p_notify_time")).toString();
    if (!start || !QTime::fromString(notify, s("HH:mm:ss")).isValid())
        return s("bad_arg");
    for (const char *key : {"p_description", "p_location"})
        if (!args.value(s(key)).isNull() && !args.value(s(key)).isString())
            return s("bad_arg");
    if (title.toString().size() > kMaxNameChars || args.value(s("p_location")).toString().size() > kMaxNameChars
        || args.value(s("p_description")).toString().size() > kMaxTextChars)
        return s("bad_arg");
    row = QJsonObject{{s("title"), title.toString().trimmed()},
                      {s("description"), args.value(s("p_description"))},
                      {s("location"), args.value(s("p_location"))},
                      {s("start_date"), dayText(*start)},
                      {s("notify_time"), notify},
                      {s("updated_at"), nowTimestamp()}};
    return QString();
}

MaybeError writeAssignments(RpcContext &ctx, const QJsonValue &rosterId, const QJsonArray &assignments)
{
    QList<QJsonValue> old;
    for (const QJsonObject &a : ctx.store.rows(kAssignments))
        if (a.value(s("roster_id")) == rosterId)
            old.append(a.value(s("id")));
    for (const QJsonValue &id : old)
        if (auto err = ctx.store.remove(kAssignments, QJsonObject{{s("id"), id}}))
            return err;
    for (const QJsonValue &a : assignments) {
        QJsonObject row = a.toObject();
        row.insert(s("roster_id"), rosterId);
        if (auto err = ctx.store.insert(kAssignments, row))
            return err;
    }
    return std::nullopt;
}

MaybeError createRoster(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    QJsonObject row;
    QJsonArray assignments;
    QString code = isAdmin(ctx) ? readRosterFields(ctx, args, row, assignments) : s("not_admin");
    if (code.isEmpty())
        for (const QJsonObject &r : ctx.store.rows(kRosters))
            if (r.value(s("status")).toString() == u"active")
                code = s("roster_exists");
    if (!code.isEmpty()) {
        answer(out, code, "roster_id");
        return std::nullopt;
    }
    Transaction tx(ctx.store);
    row.insert(s("created_by"), ctx.caller.uid);
    row.insert(s("status"), s("active"));
    QJsonObject stored;
    if (auto err = ctx.store.insert(kRosters, row, &stored))
        return err;
    if (auto err = writeAssignments(ctx, stored.value(s("id")), assignments))
        return err;
    tx.commit();
    answer(out, s("ok"), "roster_id", stored.value(s("id")));
    return std::nullopt;
}

MaybeError updateRoster(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *r = roster(ctx, args.value(s("p_roster_id")));
    QJsonObject row;
    QJsonArray assignments;
    QString code;
    if (!r)
        code = s("not_found");
    else if (r->value(s("created_by")).toString() != ctx.caller.uid)
        code = s("not_owner");
    else if (r->value(s("status")).toString() != u"active")
        code = s("cancelled");
    else
        code = readRosterFields(ctx, args, row, assignments);
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const QJsonValue id = r->value(s("id"));
    Transaction tx(ctx.store);
    if (auto err = ctx.store.update(kRosters, QJsonObject{{s("id"), id}}, row))
        return err;
    if (auto err = writeAssignments(ctx, id, assignments))
        return err;
    tx.commit();
    answer(out, s("ok"));
    return std::nullopt;
}

MaybeError cancelRoster(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *r = roster(ctx, args.value(s("p_roster_id")));
    QString code;
    if (!r)
        code = s("not_found");
    else if (r->value(s("created_by")).toString() != ctx.caller.uid)
        code = s("not_owner");
    else if (r->value(s("status")).toString() != u"active")
        code = s("already_cancelled");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    if (auto err = ctx.store.update(kRosters, QJsonObject{{s("id"), r->value(s("id"))}},
                                    QJsonObject{{s("status"), s("cancelled")}, {s("updated_at"), nowTimestamp()}}))
        return err;
    answer(out, s("ok"));
    return std::nullopt;
}

// Sets (or replaces) a day's override.
MaybeError setOverride(RpcContext &ctx, const QJsonValue &rosterId, QDate day, const QJsonValue &assignee,
                       const QJsonValue &reason = QJsonValue())
{
    const QJsonObject key{{s("roster_id"), rosterId}, {s("duty_date"), dayText(day)}};
    if (ctx.store.find(kOverrides, key))
        return ctx.store.update(kOverrides, key, QJsonObject{{s("assignee_id"), assignee}, {s("reason"), reason}});
    QJsonObject row = key;
    row.insert(s("assignee_id"), assignee);
    row.insert(s("reason"), reason);
    return ctx.store.insert(kOverrides, row);
}

MaybeError cancelRange(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *r = nullptr;
    QString code = managedRoster(ctx, args.value(s("p_roster_id")), r);
    const auto from = dateArg(args.value(s("p_from_date")));
    const auto to = dateArg(args.value(s("p_to_date")));
    const QJsonValue reason = args.value(s("p_reason"));
    if (code.isEmpty() && (!from || !to || *to < *from || !reason.isString() || reason.toString().size() > kMaxTextChars))
        code = s("bad_arg");
    if (code.isEmpty() && from->daysTo(*to) + 1 > kMaxCancelDays)
        code = s("range_too_long");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    Transaction tx(ctx.store);
    for (QDate d = *from; d <= *to; d = d.addDays(1))
        if (auto err = setOverride(ctx, r->value(s("id")), d, QJsonValue(), reason))
            return err;
    tx.commit();
    answer(out, s("ok"));
    return std::nullopt;
}

MaybeError restoreShift(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *r = nullptr;
    QString code = managedRoster(ctx, args.value(s("p_roster_id")), r);
    const auto day = dateArg(args.value(s("p_duty_date")));
    if (code.isEmpty() && !day)
        code = s("bad_arg");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const QJsonObject key{{s("roster_id"), r->value(s("id"))}, {s("duty_date"), dayText(*day)}};
    const QJsonObject *o = ctx.store.find(kOverrides, key);
    if (o && o->value(s("assignee_id")).isNull())
        if (auto err = ctx.store.remove(kOverrides, QJsonObject{{s("id"), o->value(s("id"))}}))
            return err;
    answer(out, s("ok"));
    return std::nullopt;
}

const QJsonObject *logRow(RpcContext &ctx, const QJsonValue &id)
{
    return id.isString() ? ctx.store.find(kLogs, QJsonObject{{s("id"), id}}) : nullptr;
}

bool managesLog(RpcContext &ctx, const QJsonObject &log)
{
    const QJsonObject *r = roster(ctx, log.value(s("roster_id")));
    return r && r->value(s("created_by")).toString() == ctx.caller.uid;
}

MaybeError reviewLog(RpcContext &ctx, const QJsonObject &args, RpcResult &out, const Procedure &cardStandIn)
{
    const QJsonObject *log = logRow(ctx, args.value(s("p_log_id")));
    if (!log && cardStandIn.body)
        return cardStandIn.body(ctx, args, out);
    QString code;
    if (!log)
        code = s("not_found");
    else if (!managesLog(ctx, *log))
        code = s("not_manager");
    else if (log->value(s("status")).toString().startsWith(u"confirmed_"))
        code = s("already_reviewed");
    else if (!args.value(s("p_done")).isBool() || args.value(s("p_note")).toString().size() > kMaxTextChars)
        code = s("bad_arg");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const bool done = args.value(s("p_done")).toBool();
    if (auto err = ctx.store.update(kLogs, QJsonObject{{s("id"), log->value(s("id"))}},
                                    QJsonObject{{s("status"), done ? s("confirmed_done") : s("confirmed_missed")},
                                                {s("review_note"), args.value(s("p_note")).isString() ? args.value(s("p_note")) : QJsonValue()},
                                                {s("reviewed_at"), nowTimestamp()}}))
        return err;
    answer(out, s("ok"));
    return std::nullopt;
}

MaybeError reportDone(RpcContext &ctx, const QJsonObject &args, RpcResult &out, const Procedure &cardStandIn)
{
    const QJsonObject *log = logRow(ctx, args.value(s("p_log_id")));
    if (!log && cardStandIn.body)
        return cardStandIn.body(ctx, args, out);
    QString code;
    if (!log)
        code = s("not_found");
    else if (log->value(s("assignee_id")).toString() != ctx.caller.uid)
        code = s("not_assignee");
    else if (log->value(s("status")).toString() != u"pending")
        code = s("stale_card");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    if (auto err = ctx.store.update(kLogs, QJsonObject{{s("id"), log->value(s("id"))}},
                                    QJsonObject{{s("status"), s("done_reported")}, {s("reported_at"), nowTimestamp()}}))
        return err;
    answer(out, s("ok"));
    return std::nullopt;
}

MaybeError excuseMissed(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *log = logRow(ctx, args.value(s("p_log_id")));
    const QJsonValue reason = args.value(s("p_reason"));
    QString code;
    if (!log)
        code = s("not_found");
    else if (!managesLog(ctx, *log))
        code = s("not_manager");
    else if (log->value(s("status")).toString() != u"confirmed_missed")
        code = s("not_missed");
    else if (log->value(s("excused")).toBool())
        code = s("already_excused");
    else if (!reason.isString() || reason.toString().size() > kMaxTextChars)
        code = s("bad_arg");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    if (auto err = ctx.store.update(kLogs, QJsonObject{{s("id"), log->value(s("id"))}},
                                    QJsonObject{{s("excused"), true}, {s("excuse_reason"), reason}}))
        return err;
    answer(out, s("ok"));
    return std::nullopt;
}

// The swap card of a swap request, or null.
const QJsonObject *swapCard(RpcContext &ctx, const QJsonValue &swapId)
{
    for (const QJsonObject &m : ctx.store.rows(s("messages"))) {
        const QJsonObject meta = m.value(s("metadata")).toObject();
        if (meta.value(s("swap_id")) == swapId && meta.value(s("kind")).toString() == u"duty_swap_request")
            return &m;
    }
    return nullptr;
}

MaybeError requestSwap(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *r = roster(ctx, args.value(s("p_roster_id")));
    const auto from = dateArg(args.value(s("p_from_date")));
    const auto to = dateArg(args.value(s("p_to_date")));
    const QJsonValue toUser = args.value(s("p_to_user"));
    QString code;
    if (!r || r->value(s("status")).toString() != u"active")
        code = s("not_found");
    else if (!from || !to || !toUser.isString())
        code = s("bad_arg");
    else if (toUser.toString() == ctx.caller.uid)
        code = s("same_user");
    else if (from->addDays(1 - from->dayOfWeek()) != to->addDays(1 - to->dayOfWeek()))
        code = s("not_same_week");
    else if (*from < today() || *to < today())
        code = s("in_past");
    else if (assigneeOn(ctx, *r, *from) != ctx.caller.uid)
        code = s("not_your_shift");
    else if (assigneeOn(ctx, *r, *to) != toUser.toString())
        code = s("not_their_shift");
    else if (ctx.store.find(kLogs, QJsonObject{{s("roster_id"), r->value(s("id"))}, {s("duty_date"), dayText(*from)}})
             || ctx.store.find(kLogs, QJsonObject{{s("roster_id"), r->value(s("id"))}, {s("duty_date"), dayText(*to)}}))
        code = s("too_late");
    if (!code.isEmpty()) {
        answer(out, code, "swap_id");
        return std::nullopt;
    }
    Transaction tx(ctx.store);
    QJsonObject stored;
    if (auto err = ctx.store.insert(kSwaps,
                                    QJsonObject{{s("roster_id"), r->value(s("id"))}, {s("from_user"), ctx.caller.uid},
                                                {s("from_date"), dayText(*from)}, {s("to_user"), toUser},
                                                {s("to_date"), dayText(*to)}, {s("status"), s("pending")}},
                                    &stored))
        return err;
    if (auto err = postDirectCard(ctx.store, ctx.caller.uid, toUser.toString(), QStringLiteral("Xin đổi ca trực"),
                                  QJsonObject{{s("kind"), s("duty_swap_request")},
                                              {s("roster_id"), r->value(s("id"))},
                                              {s("roster_title"), r->value(s("title"))},
                                              {s("swap_id"), stored.value(s("id"))},
                                              {s("to_user_id"), toUser},
                                              {s("from_user_name"), displayNameOf(ctx.store, ctx.caller.uid)},
                                              {s("from_date"), dayText(*from)},
                                              {s("to_date"), dayText(*to)},
                                              {s("status"), s("pending")}}))
        return err;
    tx.commit();
    answer(out, s("ok"), "swap_id", stored.value(s("id")));
    return std::nullopt;
}

MaybeError respondSwap(RpcContext &ctx, const QJsonObject &args, RpcResult &out, const Procedure &cardStandIn)
{
    const QJsonValue id = args.value(s("p_swap_id"));
    const QJsonObject *swap = id.isString() ? ctx.store.find(kSwaps, QJsonObject{{s("id"), id}}) : nullptr;
    if (!swap && cardStandIn.body)
        return cardStandIn.body(ctx, args, out);
    QString code;
    const QJsonObject *r = swap ? roster(ctx, swap->value(s("roster_id"))) : nullptr;
    const auto from = swap ? dateArg(swap->value(s("from_date"))) : std::nullopt;
    const auto to = swap ? dateArg(swap->value(s("to_date"))) : std::nullopt;
    if (!swap || !r)
        code = s("not_found");
    else if (swap->value(s("to_user")).toString() != ctx.caller.uid)
        code = s("not_recipient");
    else if (swap->value(s("status")).toString() != u"pending")
        code = s("already_decided");
    else if (!args.value(s("p_accept")).isBool())
        code = s("bad_arg");
    else if (args.value(s("p_accept")).toBool()
             && (r->value(s("status")).toString() != u"active" || !from || !to
                 || assigneeOn(ctx, *r, *from) != swap->value(s("from_user")).toString()
                 || assigneeOn(ctx, *r, *to) != ctx.caller.uid))
        code = s("stale");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const bool accept = args.value(s("p_accept")).toBool();
    Transaction tx(ctx.store);
    if (accept) {
        if (auto err = setOverride(ctx, r->value(s("id")), *from, ctx.caller.uid))
            return err;
        if (auto err = setOverride(ctx, r->value(s("id")), *to, swap->value(s("from_user"))))
            return err;
    }
    const QJsonObject asked = *swap;
    const QString title = r->value(s("title")).toString();
    const QJsonValue rosterId = r->value(s("id"));
    const QString decided = accept ? s("accepted") : s("declined");
    if (auto err = ctx.store.update(kSwaps, QJsonObject{{s("id"), id}}, QJsonObject{{s("status"), decided}}))
        return err;
    if (const QJsonObject *card = swapCard(ctx, id))
        if (auto err = patchCardMetadata(ctx.store, card->value(s("id")), QJsonObject{{s("status"), decided}}))
            return err;
    if (auto err = postDirectCard(ctx.store, ctx.caller.uid, asked.value(s("from_user")).toString(), QStringLiteral("Kết quả đổi ca"),
                                  QJsonObject{{s("kind"), s("duty_swap_result")},
                                              {s("roster_id"), rosterId},
                                              {s("roster_title"), title},
                                              {s("swap_id"), id},
                                              {s("from_date"), asked.value(s("from_date"))},
                                              {s("to_date"), asked.value(s("to_date"))},
                                              {s("status"), decided}}))
        return err;
    tx.commit();
    answer(out, s("ok"));
    return std::nullopt;
}

} // namespace

void installDutyRuleChecks(TableStore &store)
{
    // Active report viewers read every roster's logs.
    store.addRuleCheck(s("duty_report_viewer"), [](const TableStore &st, const AuthContext &caller, const QJsonObject &) {
        const QJsonObject *v = st.find(s("duty_report_viewers"), QJsonObject{{s("user_id"), caller.uid}});
        return v && v->value(s("active")).toBool();
    });
}

void addDutyProcedures(QHash<QString, Procedure> &procedures)
{
    const QStringList fields{s("p_title"), s("p_assignments"), s("p_start_date"), s("p_notify_time"), s("p_description"),
                             s("p_location")};
    const QStringList optionalTexts{s("p_description"), s("p_location")};
    procedures.insert(s("create_duty_roster"), {fields, optionalTexts, false, createRoster});
    procedures.insert(s("update_duty_roster"), {QStringList{s("p_roster_id")} + fields, optionalTexts, false, updateRoster});
    procedures.insert(s("cancel_duty_roster"), {{s("p_roster_id")}, {}, false, cancelRoster});
    procedures.insert(s("manager_restore_duty_shift"), {{s("p_roster_id"), s("p_duty_date")}, {}, false, restoreShift});
    procedures.insert(s("manager_cancel_duty_range"),
                      {{s("p_roster_id"), s("p_from_date"), s("p_to_date"), s("p_reason")}, {}, false, cancelRange});
    procedures.insert(s("request_duty_swap"),
                      {{s("p_roster_id"), s("p_from_date"), s("p_to_user"), s("p_to_date")}, {}, false, requestSwap});
    procedures.insert(s("excuse_duty_roster_missed"), {{s("p_log_id"), s("p_reason")}, {}, false, excuseMissed});
    // A card whose log or swap is not kept here is answered from its message alone.
    const Procedure reviewCard = procedures.value(s("review_duty_roster"));
    const Procedure reportCard = procedures.value(s("report_duty_done"));
    const Procedure swapCard = procedures.value(s("respond_duty_swap"));
    procedures.insert(s("review_duty_roster"),
                      {{s("p_log_id"), s("p_done"), s("p_message_id"), s("p_note")}, {s("p_message_id"), s("p_note")}, false,
                       [reviewCard](RpcContext &c, const QJsonObject &a, RpcResult &o) { return reviewLog(c, a, o, reviewCard); }});
    procedures.insert(s("report_duty_done"),
                      {{s("p_log_id"), s("p_message_id")}, {s("p_message_id")}, false,
                       [reportCard](RpcContext &c, const QJsonObject &a, RpcResult &o) { return reportDone(c, a, o, reportCard); }});
    procedures.insert(s("respond_duty_swap"),
                      {{s("p_swap_id"), s("p_accept")}, {}, false,
                       [swapCard](RpcContext &c, const QJsonObject &a, RpcResult &o) { return respondSwap(c, a, o, swapCard); }});
}

} // namespace kv::devbackend
