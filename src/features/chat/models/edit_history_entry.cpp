/*
 * Converts one edit history row to and from JSON. Reading is all or nothing: a row with one bad
 * field gives no entry, so an entry from `fromJson` has every field set.
 */
#include "features/chat/models/edit_history_entry.h"

#include "models/wire_time.h"

namespace kv {

EditHistoryEntry::EditHistoryEntry(QString id, QString oldContent, QDateTime editedAt)
    : m_id(std::move(id)), m_oldContent(std::move(oldContent)), m_editedAt(std::move(editedAt))
{
}

std::optional<EditHistoryEntry> EditHistoryEntry::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue old = json.value(QLatin1String("old_content"));
    const std::optional<QDateTime> at = parseWireTime(json.value(QLatin1String("edited_at")));
    if (!id.isString() || !old.isString() || !at)
        return std::nullopt;
    return EditHistoryEntry(id.toString(), old.toString(), *at);
}

QJsonObject EditHistoryEntry::toJson() const
{
    QJsonObject o;
    // The keys must stay the same as those in `fromJson`, or written rows no longer read back.
    o.insert(QLatin1String("id"), m_id);
    o.insert(QLatin1String("old_content"), m_oldContent);
    o.insert(QLatin1String("edited_at"), wireTimeText(m_editedAt));
    return o;
}

} // namespace kv
