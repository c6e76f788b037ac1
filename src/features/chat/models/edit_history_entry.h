#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

// One row of message_edit_history: the text a message had before one of its edits. The backend writes
// these rows when a message is edited.
class EditHistoryEntry
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString oldContent READ oldContent CONSTANT)
    Q_PROPERTY(QDateTime editedAt READ editedAt CONSTANT)

public:
    EditHistoryEntry() = default;
    EditHistoryEntry(QString id, QString oldContent, QDateTime editedAt);

    // None when id or old_content is not text, or edited_at is not a valid time (local time).
    static std::optional<EditHistoryEntry> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &oldContent() const { return m_oldContent; }
    const QDateTime &editedAt() const { return m_editedAt; }

    bool operator==(const EditHistoryEntry &other) const = default;

private:
    QString m_id;
    QString m_oldContent;
    QDateTime m_editedAt;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::EditHistoryEntry)
