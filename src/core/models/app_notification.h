#pragma once

#include "utils/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

// One row of `notifications`: a system notice to the user (task events, leave decisions, …), written
// by the backend. Immutable; unread while readAt is none. QML reads it through its properties
// (optional texts read as "", an unread notice's readAt as an invalid time).
class AppNotification
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString taskId READ taskIdText CONSTANT)
    Q_PROPERTY(QString groupId READ groupIdText CONSTANT)
    Q_PROPERTY(QString leaveRequestId READ leaveRequestIdText CONSTANT)
    Q_PROPERTY(QDateTime readAt READ readAtOrInvalid CONSTANT)
    Q_PROPERTY(bool isUnread READ isUnread CONSTANT)

public:
    AppNotification() = default;

    // An error when the row has no text `id`. Otherwise lenient: title and body "" when null, type
    // "task" when null; created_at a time text in local time, the current time for anything else;
    // read_at none when null or missing, a time text in local time, the current time for any other value.
    static Result<AppNotification> fromMap(const QJsonObject &row);
    // The row form (times as UTC ISO-8601 text, read_at null while unread).
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &body() const { return m_body; }
    const QDateTime &createdAt() const { return m_createdAt; }
    const QString &type() const { return m_type; }
    const std::optional<QString> &taskId() const { return m_taskId; }
    const std::optional<QString> &groupId() const { return m_groupId; }
    const std::optional<QString> &leaveRequestId() const { return m_leaveRequestId; }
    const std::optional<QDateTime> &readAt() const { return m_readAt; }
    bool isUnread() const { return !m_readAt.has_value(); }

    // A copy with readAt set (marking read uses the current time).
    AppNotification withReadAt(std::optional<QDateTime> readAt) const;

    bool operator==(const AppNotification &other) const = default;

private:
    QString taskIdText() const { return m_taskId.value_or(QString()); }
    QString groupIdText() const { return m_groupId.value_or(QString()); }
    QString leaveRequestIdText() const { return m_leaveRequestId.value_or(QString()); }
    QDateTime readAtOrInvalid() const { return m_readAt.value_or(QDateTime()); }

    QString m_id;
    QString m_title;
    QString m_body;
    QDateTime m_createdAt;
    QString m_type = QStringLiteral("task");
    std::optional<QString> m_taskId;
    std::optional<QString> m_groupId;
    std::optional<QString> m_leaveRequestId;
    std::optional<QDateTime> m_readAt;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::AppNotification)
