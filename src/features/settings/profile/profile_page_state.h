#pragma once

#include "models/profile.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

class AuthController;

// "Hồ sơ của tôi": the signed-in person's card, the login name, the avatar change and removal, and the
// account deletion. Writes go through the authentication controller and the uploader; the state keeps
// only what is in progress (busy, the picked picture while it uploads, the login-name dialog's saving
// and error, deleting). Toasts and the picture chooser are seams the view fills.
class ProfilePageState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool profileLoaded READ profileLoaded NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY profileChanged)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QUrl preview READ preview NOTIFY busyChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY busyChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(bool savingUsername READ savingUsername NOTIFY usernameFormChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY usernameFormChanged)

public:
    static constexpr int kUsernameMax = 30;
    static constexpr int kAvatarSide = 1024;

    // The view's seams: a message toast (error look chosen by its words), and the picture chooser
    // (answers a local file, or nothing when cancelled; `failed` when no chooser opens).
    std::function<void(const QString &message)> toast;
    std::function<void(std::function<void(QString path)> picked, std::function<void()> failed)> pickImage;

    explicit ProfilePageState(QObject *parent = nullptr);

    void attach(ProviderContainer *container);

    bool profileLoaded() const { return m_profile.has_value(); }
    QString displayName() const;
    QString avatarName() const;
    QString avatarUrl() const { return m_profile ? m_profile->avatarUrl().value_or(QString()) : QString(); }
    bool hasAvatar() const { return !avatarUrl().isEmpty(); }
    QString roleLabel() const;
    const QString &email() const { return m_email; }
    QString username() const { return m_profile ? m_profile->username().value_or(QString()) : QString(); }
    bool busy() const { return m_busy; }
    const QUrl &preview() const { return m_preview; }
    bool hasPreview() const { return !m_preview.isEmpty(); }
    bool deleting() const { return m_deleting; }
    bool savingUsername() const { return m_savingUsername; }
    const QString &usernameError() const { return m_usernameError; }

    // What the login-name field keeps of typed or pasted text: letters of any script, digits, ".", "_"
    // and "-", at most 30 of them.
    Q_INVOKABLE static QString filterUsername(const QString &typed);
    // Whether the deletion field confirms: trimmed, NFC, upper-cased, "XÓA" or "XOA".
    Q_INVOKABLE static bool deletionConfirmed(const QString &typed);
    // The file name an avatar is uploaded under.
    static QString avatarFileName(qint64 nowMs);

    // The login-name dialog: clears its error before it shows.
    Q_INVOKABLE void resetUsernameForm();
    // Unchanged (or empty without a name): closes without a write. Otherwise writes; `usernameSaved`
    // answers whether the dialog closes with success, and a refusal stays under the field.
    Q_INVOKABLE void saveUsername(const QString &text);
    QCoro::Task<> runSaveUsername(QString text);

    // "gallery" or "remove", as the avatar choice answered.
    Q_INVOKABLE void chooseAvatarSource(const QString &source);
    // Shrinks the picture to fit 1024 × 1024, encodes it as JPEG off the UI thread, uploads it into
    // "chat/avatars" and sets it. Nothing while busy.
    QCoro::Task<> uploadAvatar(QString path);
    QCoro::Task<> removeAvatar();
    Q_INVOKABLE void deleteAccount();
    QCoro::Task<> runDeleteAccount();

Q_SIGNALS:
    void profileChanged();
    void busyChanged();
    void deletingChanged();
    void usernameFormChanged();
    // The login-name dialog closes: `saved` when the name was written.
    void usernameSaved(bool saved);

private:
    void setBusy(bool busy, const QUrl &preview = {});
    void say(const QString &message);
    void readAuth();

    std::optional<Profile> m_profile;
    QString m_email;
    QPointer<AuthController> m_auth;
    bool m_busy = false;
    QUrl m_preview;
    bool m_deleting = false;
    bool m_savingUsername = false;
    QString m_usernameError;
};

} // namespace kv
