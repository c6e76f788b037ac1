#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

// One of the user's own chat tags (a row of `chat_tags`): a named section of his notification channels
// with its place in his list and its folded state. Immutable; QML reads it through its properties.
class ChatTag
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int sortOrder READ sortOrderInt CONSTANT)
    Q_PROPERTY(bool collapsed READ collapsed CONSTANT)

public:
    // The columns every read selects.
    static QString columns();

    ChatTag() = default;
    // Lenient: name "", sort order 0 (any number cut to a whole one), not collapsed; created_at a time text
    // in local time, none for anything else.
    static ChatTag fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    qint64 sortOrder() const { return m_sortOrder; }
    bool collapsed() const { return m_collapsed; }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }

    ChatTag withName(const QString &name) const;
    ChatTag withSortOrder(qint64 sortOrder) const;
    ChatTag withCollapsed(bool collapsed) const;

    // The order of the user's list, a strict total order: sort order; then tags with a creation time before
    // those without; then the creation time; then the name code unit by code unit; then the id.
    static bool lessThan(const ChatTag &a, const ChatTag &b);

    bool operator==(const ChatTag &other) const = default;

private:
    int sortOrderInt() const { return int(m_sortOrder); }

    QString m_id;
    QString m_name;
    qint64 m_sortOrder = 0;
    bool m_collapsed = false;
    std::optional<QDateTime> m_createdAt;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::ChatTag)
