#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// One group as an administrator sees it on a person's card: one element of `admin_groups_for_user`.
struct AdminGroupRow
{
    QString groupId;
    QString groupName = QStringLiteral("Nhóm không tên");
    QString groupType = QStringLiteral("normal");
    int memberCount = 0;
    bool joined = false;

    bool isBot() const { return groupType == QLatin1String("bot"); }

    // None without a text `group_id`. A missing or blank name reads "Nhóm không tên", a missing type
    // "normal", a missing count 0 and a missing flag false.
    static std::optional<AdminGroupRow> fromJson(const QJsonValue &json);
    // The whole answer, or none when it is not a list or one element does not read.
    static std::optional<QList<AdminGroupRow>> listFromJson(const QJsonValue &json);
};

// The rows the card shows for a tab (`joined`) and a search text: kept by the tab and by the folded name
// containing the folded query, notification channels first, then by folded name.
QList<AdminGroupRow> visibleAdminRows(const QList<AdminGroupRow> &rows, bool joined, const QString &searchText);

} // namespace kv
