#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv {

// Fields a saved account may change in place (everything but the user id and the time it was saved).
struct SavedAccountChanges
{
    std::optional<QString> identifier;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    bool clearAvatarUrl = false; // wins over avatarUrl
    bool clearPassword = false;
};

// An account kept on this machine for the login page's tiles: the identifier as typed at sign-in
// (user name or e-mail address, trimmed), optionally the password, and the name and avatar shown.
class SavedAccount
{
public:
    SavedAccount(QString userId, QString identifier, std::optional<QString> password = std::nullopt,
                 QString displayName = {}, std::optional<QString> avatarUrl = std::nullopt,
                 QDateTime savedAt = {});

    // nullopt when user_id or identifier is missing or not text. Other fields take their defaults;
    // a missing or unparseable saved_at reads as the start of the epoch.
    static std::optional<SavedAccount> fromJson(const QJsonObject &json);
    // All six keys; absent values as null; saved_at as local time without a zone designator.
    QJsonObject toJson() const;

    const QString &userId() const { return m_userId; }
    const QString &identifier() const { return m_identifier; }
    const std::optional<QString> &password() const { return m_password; }
    const QString &displayName() const { return m_displayName; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    const QDateTime &savedAt() const { return m_savedAt; }

    bool hasPassword() const { return m_password && !m_password->isEmpty(); }

    SavedAccount copyWith(const SavedAccountChanges &changes) const;

    bool operator==(const SavedAccount &other) const = default;

private:
    QString m_userId;
    QString m_identifier;
    std::optional<QString> m_password;
    QString m_displayName;
    std::optional<QString> m_avatarUrl;
    QDateTime m_savedAt;
};

} // namespace kv
