#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"

namespace kv::devbackend {

void installTriggers(TableStore &store)
{
    installTextBounds(store);
    installRuleChecks(store);
    // An edit of a message's text keeps the previous text.
    store.addAfterTrigger(QStringLiteral("messages"),
                          [](TableStore &s, const QString &op, QJsonObject &row, const QJsonObject &old) -> MaybeError {
                              if (op != QLatin1String("UPDATE")
                                  || row.value(QStringLiteral("content")) == old.value(QStringLiteral("content")))
                                  return std::nullopt;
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
    // Reactions carry their message's group, so that change feeds can filter on it.
    store.addBeforeTrigger(QStringLiteral("message_reactions"),
                           [](TableStore &s, const QString &op, QJsonObject &row, const QJsonObject &) -> MaybeError {
                               if (op == QLatin1String("DELETE"))
                                   return std::nullopt;
                               const QJsonObject *message = s.find(QStringLiteral("messages"),
                                                                   QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("message_id"))}});
                               if (message)
                                   row.insert(QStringLiteral("group_id"), message->value(QStringLiteral("group_id")));
                               return std::nullopt;
                           });
}

} // namespace kv::devbackend
