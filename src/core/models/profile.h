#pragma once

#include "utils/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

// What Profile::copyWith may change: the avatar and the user name.
struct ProfileChanges
{
    std::optional<QString> avatarUrl;
    bool clearAvatarUrl = false; // wins over avatarUrl
    std::optional<QString> username;
};

// One row of `profiles`: a person of the workspace. Immutable; QML reads it through its properties
// (optional texts read as "" there).
//
// Two profiles are equal when everything but updated_at and last_seen_at is equal, so a new
// last-seen time alone never counts as a change.
class Profile
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(QString role READ role CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString email READ emailText CONSTANT)
    Q_PROPERTY(QString username READ usernameText CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(QDateTime lastSeenAt READ lastSeenAtValue CONSTANT)
    Q_PROPERTY(bool isAdmin READ isAdmin CONSTANT)
    Q_PROPERTY(bool isBot READ isBot CONSTANT)
    Q_PROPERTY(bool isDisabled READ isDisabled CONSTANT)

public:
    static inline const QString kDefaultDisplayName = QStringLiteral("Người dùng");
    static inline const QString kRoleMember = QStringLiteral("member");
    static inline const QString kRoleAdmin = QStringLiteral("admin");
    static inline const QString kRoleBot = QStringLiteral("bot");
    static inline const QString kStatusActive = QStringLiteral("active");
    static inline const QString kStatusDisabled = QStringLiteral("disabled");

    // A profile with no id and every default (for QML's default value only).
    Profile() = default;

    // Fails when `id` is missing or not text, or when another text key holds something other than
    // text or null. Dates take any value: its text form is read as ISO-8601 and converted to local
    // time; what does not parse is none.
    static Result<Profile> fromJson(const QJsonObject &json);
    // id, display_name, avatar_url, role, status, fcm_token, in that order, nulls kept. The e-mail
    // address, user name and dates are not written.
    QJsonObject toJson() const;

    Profile copyWith(const ProfileChanges &changes) const;

    const QString &id() const { return m_id; }
    const QString &displayName() const { return m_displayName; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    const QString &role() const { return m_role; }
    const QString &status() const { return m_status; }
    const std::optional<QString> &email() const { return m_email; }
    const std::optional<QString> &username() const { return m_username; }
    const std::optional<QString> &fcmToken() const { return m_fcmToken; }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }
    const std::optional<QDateTime> &updatedAt() const { return m_updatedAt; }
    const std::optional<QDateTime> &lastSeenAt() const { return m_lastSeenAt; }

    bool isAdmin() const { return m_role == kRoleAdmin; }
    bool isBot() const { return m_role == kRoleBot; }
    bool isDisabled() const { return m_status == kStatusDisabled; }

    bool operator==(const Profile &other) const;
    bool operator!=(const Profile &other) const { return !(*this == other); }

private:
    QString avatarUrlText() const { return m_avatarUrl.value_or(QString()); }
    QString emailText() const { return m_email.value_or(QString()); }
    QString usernameText() const { return m_username.value_or(QString()); }
    QDateTime createdAtValue() const { return m_createdAt.value_or(QDateTime()); }
    QDateTime lastSeenAtValue() const { return m_lastSeenAt.value_or(QDateTime()); }

    QString m_id;
    QString m_displayName = kDefaultDisplayName;
    std::optional<QString> m_avatarUrl;
    QString m_role = kRoleMember;
    QString m_status = kStatusActive;
    std::optional<QString> m_email;
    std::optional<QString> m_username;
    std::optional<QString> m_fcmToken;
    std::optional<QDateTime> m_createdAt;
    std::optional<QDateTime> m_updatedAt;
    std::optional<QDateTime> m_lastSeenAt;
};

size_t qHash(const Profile &profile, size_t seed = 0);

// The few profile columns embedded in joined rows (a message's sender, task people, an event's
// creator, ...). A join that found no row reads as the fixed record without id, named "Người dùng".
class MiniProfile
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(QString role READ roleText CONSTANT)
    Q_PROPERTY(QString initials READ initials CONSTANT)

public:
    MiniProfile() = default;
    MiniProfile(std::optional<QString> id, QString displayName, std::optional<QString> avatarUrl = std::nullopt,
                std::optional<QString> role = std::nullopt);

    // The embedded value: an object is read (each of the four keys must hold text or null), null or
    // an absent value gives the fixed record, anything else fails.
    static Result<MiniProfile> fromJson(const QJsonValue &embedded);
    QJsonObject toJson() const;

    const std::optional<QString> &id() const { return m_id; }
    const QString &displayName() const { return m_displayName; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    const std::optional<QString> &role() const { return m_role; }

    // The first letters of the first and the last word of the display name, upper-cased; one letter
    // for a one-word name; "?" for a blank one.
    QString initials() const;

    bool operator==(const MiniProfile &other) const = default;

private:
    QString idText() const { return m_id.value_or(QString()); }
    QString avatarUrlText() const { return m_avatarUrl.value_or(QString()); }
    QString roleText() const { return m_role.value_or(QString()); }

    std::optional<QString> m_id;
    QString m_displayName = Profile::kDefaultDisplayName;
    std::optional<QString> m_avatarUrl;
    std::optional<QString> m_role;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::Profile)
Q_DECLARE_METATYPE(kv::MiniProfile)
