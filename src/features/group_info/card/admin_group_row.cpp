/*
 * Turns the JSON answer about a person's groups into rows and picks those a tab shows.
 * listFromJson reads each element through fromJson, and visibleAdminRows then filters and sorts
 * such a list. The functions share no state and leave their input unchanged.
 */
#include "features/group_info/card/admin_group_row.h"

#include "utils/text/vn_search.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace kv {

std::optional<AdminGroupRow> AdminGroupRow::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QJsonValue id = o.value(QStringLiteral("group_id"));
    if (!id.isString())
        return std::nullopt;
    AdminGroupRow row;
    row.groupId = id.toString();
    const QJsonValue name = o.value(QStringLiteral("group_name"));
    // Trimming serves only the blank test; a name that passes is stored with its own spaces.
    if (name.isString() && !name.toString().trimmed().isEmpty())
        row.groupName = name.toString();
    const QJsonValue type = o.value(QStringLiteral("group_type"));
    if (type.isString())
        row.groupType = type.toString();
    const QJsonValue count = o.value(QStringLiteral("member_count"));
    // Only a JSON number is accepted and its fraction is cut off; a count sent as text leaves 0.
    if (count.isDouble())
        row.memberCount = int(count.toDouble());
    row.joined = o.value(QStringLiteral("joined")).toBool(false);
    return row;
}

std::optional<QList<AdminGroupRow>> AdminGroupRow::listFromJson(const QJsonValue &json)
{
    if (!json.isArray())
        return std::nullopt;
    QList<AdminGroupRow> out;
    for (const QJsonValue &v : json.toArray()) {
        std::optional<AdminGroupRow> row = fromJson(v);
        if (!row)
            return std::nullopt;
        out.append(std::move(*row));
    }
    return out;
}

QList<AdminGroupRow> visibleAdminRows(const QList<AdminGroupRow> &rows, bool joined, const QString &searchText)
{
    const QString query = normalizeVn(searchText.trimmed());
    // Each row travels with its folded name, so the filter and the sort share one folding per row.
    QList<std::pair<QString, AdminGroupRow>> kept;
    for (const AdminGroupRow &r : rows) {
        if (r.joined != joined)
            continue;
        const QString folded = normalizeVn(r.groupName);
        if (!query.isEmpty() && !folded.contains(query))
            continue;
        kept.append({folded, r});
    }
    // Stable, so rows of the same kind and folded name keep their incoming order. Normal "b", bot
    // "c", normal "a" come out as c, a, b.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
        if (a.second.isBot() != b.second.isBot())
            return a.second.isBot();
        return a.first < b.first;
    });
    QList<AdminGroupRow> out;
    for (auto &k : kept)
        out.append(std::move(k.second));
    return out;
}

} // namespace kv
