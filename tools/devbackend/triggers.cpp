/*
 * Registers on a TableStore the side effects that a change to one row has on other data. An edited
 * message or task comment leaves its former text in a history table, the last open invitation of a
 * ringing call closes that call, a call that closes posts a system message to its chat, and a
 * reaction is stamped with a group id. The handlers keep no state of their own and work from the
 * new row, the old row and the store. An after trigger returns std::nullopt when there is nothing
 * to do and otherwise hands back the result of its write.
 */
#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"

namespace kv::devbackend {

namespace {

// The match is exact and case-sensitive, so an empty or unknown status counts as not final. The
// calls trigger tests both the new and the old row with it, and the difference between the two
// marks a call that has just finished.
bool isFinalCallStatus(const QString &status)
{
    return status == u"ended" || status == u"missed" || status == u"declined" || status == u"cancelled";
}

// The call log message a call leaves in its chat once it is over, from its caller: the call's kind and
// final status, and for an answered call when it began and how long it lasted.
MaybeError postCallLog(TableStore &s, const QJsonObject &call)
{
    // Anything but exactly "video" is logged as voice, in the metadata and in the message text
    // alike, so the two can't disagree.
    const bool video = call.value(QStringLiteral("call_type")).toString() == u"video";
    QJsonObject meta{{QStringLiteral("kind"), QStringLiteral("call")},
                     {QStringLiteral("call_id"), call.value(QStringLiteral("id"))},
                     {QStringLiteral("call_type"), video ? QStringLiteral("video") : QStringLiteral("voice")},
                     {QStringLiteral("status"), call.value(QStringLiteral("status"))}};
    // Without a started_at that parses, the log carries neither started_at nor duration.
    if (const auto started = parseTimestamp(call.value(QStringLiteral("started_at")).toString())) {
        // An end that is missing or doesn't parse is taken as the present moment.
        const qint64 ended = parseTimestamp(call.value(QStringLiteral("ended_at")).toString()).value_or(nowMicros());
        meta.insert(QStringLiteral("started_at"), formatTimestamp(*started));
        // Both times are in microseconds and the division drops the fraction: 2,500,000 between
        // start and end gives a duration of 2 seconds. An end that lies before the start gives 0
        // instead of a negative length.
        meta.insert(QStringLiteral("duration"), std::max<qint64>(0, (ended - *started) / 1000000));
    }
    return s.insert(QStringLiteral("messages"),
                    QJsonObject{{QStringLiteral("group_id"), call.value(QStringLiteral("group_id"))},
                                {QStringLiteral("sender_id"), call.value(QStringLiteral("caller_id"))},
                                {QStringLiteral("content"), video ? QStringLiteral("Cuộc gọi video") : QStringLiteral("Cuộc gọi thoại")},
                                {QStringLiteral("content_type"), QStringLiteral("system")},
                                {QStringLiteral("metadata"), meta}});
}

} // namespace

void installTriggers(TableStore &store)
{
    installTextBounds(store);
    installRuleChecks(store);
    // An edit of a message's text keeps the previous text.
    store.addAfterTrigger(QStringLiteral("messages"),
                          [](TableStore &s, const QString &op, QJsonObject &row, const QJsonObject &old) -> MaybeError {
                              // Updates that leave `content` equal, such as a change of metadata
                              // alone, add no history row.
                              if (op != QLatin1String("UPDATE")
                                  || row.value(QStringLiteral("content")) == old.value(QStringLiteral("content")))
                                  return std::nullopt;
                              // The handler is given no caller, so edited_by is taken from the
                              // message's sender_id. The old text comes from `old`, since `row`
                              // already holds the new one.
                              return s.insert(QStringLiteral("message_edit_history"),
                                              QJsonObject{{QStringLiteral("message_id"), row.value(QStringLiteral("id"))},
                                                          {QStringLiteral("old_content"), old.value(QStringLiteral("content"))},
                                                          {QStringLiteral("edited_by"), row.value(QStringLiteral("sender_id"))},
                                                          {QStringLiteral("edited_at"), nowTimestamp()}});
                          });
    // An edit of a task comment's text keeps the previous text.
    store.addAfterTrigger(QStringLiteral("task_comments"),
                          [](TableStore &s, const QString &op, QJsonObject &row, const QJsonObject &old) -> MaybeError {
                              if (op != QLatin1String("UPDATE")
                                  || row.value(QStringLiteral("content")) == old.value(QStringLiteral("content")))
                                  return std::nullopt;
                              return s.insert(QStringLiteral("task_comment_edit_history"),
                                              QJsonObject{{QStringLiteral("comment_id"), row.value(QStringLiteral("id"))},
                                                          {QStringLiteral("old_content"), old.value(QStringLiteral("content"))},
                                                          {QStringLiteral("edited_at"), nowTimestamp()}});
                          });
    // A call that becomes final is logged in its chat, once.
    store.addAfterTrigger(QStringLiteral("calls"), [](TableStore &s, const QString &op, QJsonObject &row, const QJsonObject &old) -> MaybeError {
        // Testing the old status too is what keeps the log to one message: ringing to missed posts
        // it, while a later update from missed to ended, or one that leaves the status alone, does
        // not.
        if (op != QLatin1String("UPDATE") || !isFinalCallStatus(row.value(QStringLiteral("status")).toString())
            || isFinalCallStatus(old.value(QStringLiteral("status")).toString()))
            return std::nullopt;
        return postCallLog(s, row);
    });
    // A ringing call that nobody invited answers any more (each missed or declined it) is missed, or
    // declined when everyone declined.
    store.addAfterTrigger(QStringLiteral("call_participants"),
                          [](TableStore &s, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
                              if (op != QLatin1String("UPDATE"))
                                  return std::nullopt;
                              const QJsonValue callId = row.value(QStringLiteral("call_id"));
                              const QJsonObject *call = s.find(QStringLiteral("calls"), QJsonObject{{QStringLiteral("id"), callId}});
                              // Once the call has left "ringing", later changes to its
                              // participants no longer affect it, so an answered or closed call
                              // keeps its status.
                              if (!call || call->value(QStringLiteral("status")).toString() != u"ringing")
                                  return std::nullopt;
                              const QString caller = call->value(QStringLiteral("caller_id")).toString();
                              bool invited = false, allDeclined = true;
                              // The caller's own row is skipped, as only the invited people decide
                              // the outcome. One invitee with any status other than missed or
                              // declined ends the check and leaves the call ringing. With one
                              // missed and one declined the call becomes missed; with two declined
                              // it becomes declined.
                              for (const QJsonObject &p : s.rows(QStringLiteral("call_participants"))) {
                                  if (p.value(QStringLiteral("call_id")) != callId || p.value(QStringLiteral("user_id")).toString() == caller)
                                      continue;
                                  const QString status = p.value(QStringLiteral("status")).toString();
                                  if (status != u"missed" && status != u"declined")
                                      return std::nullopt;
                                  invited = true;
                                  allDeclined = allDeclined && status == u"declined";
                              }
                              // With no row besides the caller's, allDeclined is still true from
                              // its start value, so without this test such a call would be closed
                              // as declined.
                              if (!invited)
                                  return std::nullopt;
                              // This moves the call from ringing to a final status, the very
                              // transition that the calls trigger above logs.
                              return s.update(QStringLiteral("calls"), QJsonObject{{QStringLiteral("id"), callId}},
                                              QJsonObject{{QStringLiteral("status"), allDeclined ? QStringLiteral("declined") : QStringLiteral("missed")},
                                                          {QStringLiteral("ended_at"), nowTimestamp()}});
                          });
    // Reactions carry their message's group, so that change feeds can filter on it.
    store.addBeforeTrigger(QStringLiteral("message_reactions"),
                           [](TableStore &s, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
                               // Inserts and updates both go on to the lookup, so a reaction whose
                               // message_id changes gets the group of its new message.
                               if (op == QLatin1String("DELETE"))
                                   return std::nullopt;
                               const QJsonObject *message = s.find(QStringLiteral("messages"),
                                                                   QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("message_id"))}});
                               // As a before trigger, this edits the row in place ahead of its
                               // being stored. When no message is found the row stays as it came
                               // and no error is raised here.
                               if (message)
                                   row.insert(QStringLiteral("group_id"), message->value(QStringLiteral("group_id")));
                               return std::nullopt;
                           });
}

} // namespace kv::devbackend
