#pragma once

#include "auth_context.h"
#include "pg_error.h"
#include "schema.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <functional>

namespace kv::devbackend {

class GoTrueHandler;
class TableStore;

struct RpcContext
{
    TableStore &store;
    GoTrueHandler &auth;
    const AuthContext &caller;
};

// What a procedure answers: a JSON value, or rows of a table (which the caller may then select, filter, order
// and embed like a table read).
struct RpcResult
{
    QJsonValue value = QJsonValue::Null;
    QString table;
    QList<QJsonObject> rows;
};

struct Procedure
{
    QStringList params;   // every named parameter
    QStringList optional; // those that may be left out
    bool anonymous = false; // callable without a signed-in user
    std::function<MaybeError(RpcContext &ctx, const QJsonObject &args, RpcResult &out)> body;
    // For a procedure returning a set of its own rows (not a table's): their columns. The body puts the
    // rows in RpcResult::rows, and the caller selects, filters, orders and pages them like a table read.
    QList<ColumnDef> returns = {};
};

// The remote procedures, one entry each in rpc_procedures.cpp.
class RpcProcedures
{
public:
    RpcProcedures();
    const Procedure *find(const QString &name) const;
    QStringList names() const { return m_procedures.keys(); }

private:
    QHash<QString, Procedure> m_procedures;
};

// A procedure's own failure ("P0001" unless told otherwise) and its refusal of the caller ("42501").
PgError procedureError(const QString &message, const QString &code = QStringLiteral("P0001"));
PgError procedureRefusal(const QString &message);

// The procedures that make groups and add people to them, the only way rows reach group_members:
// create_group, create_dm_group and add_member_to_group.
void addGroupProcedures(QHash<QString, Procedure> &procedures);

// The direct chat of two people, made (by `me`) when they have none: its id in *groupId.
MaybeError directChat(TableStore &store, const QString &me, const QString &other, QString *groupId);
// A workflow card (a text message whose metadata names its kind) from `from` to `to` in their direct chat,
// made when missing; the stored message in *stored.
MaybeError postDirectCard(TableStore &store, const QString &from, const QString &to, const QString &content,
                          const QJsonObject &metadata, QJsonObject *stored = nullptr);
// Sets keys of a card's metadata, as the server's own write; a message that is gone is left alone.
MaybeError patchCardMetadata(TableStore &store, const QJsonValue &messageId, const QJsonObject &patch);
// A profile's display name, trimmed; empty for an unknown user.
QString displayNameOf(const TableStore &store, const QString &userId);

// The group info page's writes and the administrators' view of a person's groups
// (group_info_procedures.cpp).
void addGroupInfoProcedures(QHash<QString, Procedure> &procedures);

// The task, leave and duty answers that chat cards send (workflow_card_procedures.cpp).
void addWorkflowCardProcedures(QHash<QString, Procedure> &procedures);

// The task list's comment meta and read marks (task_procedures.cpp).
void addTaskProcedures(QHash<QString, Procedure> &procedures);

// The calendar's event writes and occurrence skips (calendar_procedures.cpp).
void addCalendarProcedures(QHash<QString, Procedure> &procedures);

// The tasks' deadline procedures and the task invitation (task_deadline_procedures.cpp); registered after the
// card answers and the group procedures, which they build on.
void addTaskDeadlineProcedures(QHash<QString, Procedure> &procedures);

// Leave requests filed, decided and withdrawn (leave_procedures.cpp); a decision on a card whose request
// is not kept falls back to the card's stand-in.
void addLeaveProcedures(QHash<QString, Procedure> &procedures);

// Duty rosters, their changed days, logs and shift swaps (duty_procedures.cpp); a card answer whose log or
// swap is not kept falls back to the card's stand-in. installDutyRuleChecks registers the report
// viewers' read of logs (check:duty_report_viewer).
void addDutyProcedures(QHash<QString, Procedure> &procedures);
void installDutyRuleChecks(TableStore &store);

// Who manages and who works on a subtask (check:subtask_manager, check:subtask_worker), the claim of an
// unassigned subtask, and the likes of task comments (check:own_likes and a change check): task_rules.cpp.
void installTaskRuleChecks(TableStore &store);

// Removes an account: its profile (cascading to what hangs off it; "23503" while messages or other
// restricting rows still point at it) and then its sign-in and sessions. Nothing changes on an error.
MaybeError deleteAccount(TableStore &store, GoTrueHandler &auth, const QString &userId);

// Server-side effects of writes (edit history, denormalised columns), the bounds on stored texts
// (text_bounds.cpp) and the named checks of row rules (message_rules.cpp): installed once on a store.
void installTriggers(TableStore &store);
void installTextBounds(TableStore &store);
void installRuleChecks(TableStore &store);

} // namespace kv::devbackend
