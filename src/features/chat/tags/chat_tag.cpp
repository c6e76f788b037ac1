/*
 * Builds tag values from `chat_tags` rows, derives changed copies without touching the source, and
 * compares tags field by field for sorting.
 */
#include "features/chat/tags/chat_tag.h"

#include "models/json_fields.h"
#include "models/wire_time.h"

namespace kv {

QString ChatTag::columns()
{
    // fromJson looks up these same names, so a column dropped here would silently take its default
    // there.
    return QStringLiteral("id, name, sort_order, collapsed, created_at");
}

ChatTag ChatTag::fromJson(const QJsonObject &row)
{
    ChatTag t;
    t.m_id = json::text(row.value(QLatin1String("id")));
    t.m_name = json::text(row.value(QLatin1String("name")));
    t.m_sortOrder = json::optInt(row.value(QLatin1String("sort_order"))).value_or(0);
    t.m_collapsed = json::flag(row.value(QLatin1String("collapsed")));
    t.m_createdAt = parseWireTime(row.value(QLatin1String("created_at")));
    return t;
}

ChatTag ChatTag::withName(const QString &name) const
{
    // Copying the whole tag carries over the id, creation time and other fields.
    ChatTag copy = *this;
    copy.m_name = name;
    return copy;
}

ChatTag ChatTag::withSortOrder(qint64 sortOrder) const
{
    ChatTag copy = *this;
    copy.m_sortOrder = sortOrder;
    return copy;
}

ChatTag ChatTag::withCollapsed(bool collapsed) const
{
    ChatTag copy = *this;
    copy.m_collapsed = collapsed;
    return copy;
}

bool ChatTag::lessThan(const ChatTag &a, const ChatTag &b)
{
    if (a.m_sortOrder != b.m_sortOrder)
        return a.m_sortOrder < b.m_sortOrder;
    if (a.m_createdAt.has_value() != b.m_createdAt.has_value())
        return a.m_createdAt.has_value(); // a tag with a time before one without
    // Past the check above, both times are set or both are absent, so testing one makes both
    // dereferences valid.
    if (a.m_createdAt && *a.m_createdAt != *b.m_createdAt)
        return *a.m_createdAt < *b.m_createdAt;
    if (const int byName = QString::compare(a.m_name, b.m_name, Qt::CaseSensitive); byName != 0)
        return byName < 0;
    // Tags that tie on all else, even the name, still get a fixed order.
    return a.m_id < b.m_id;
}

} // namespace kv
