#pragma once

#include "models/profile.h"
#include "providers/theme_settings.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace kv {

class AuthController;
class UpdateAvailability;

// What the settings hub shows and changes: the signed-in profile's card, the theme and text size with
// their labels, the flags of the "Thông báo" and "Lịch sử cập nhật" rows, the version line, and
// sign-out. The theme and text size write through their app-wide controllers, so every screen follows.
class SettingsHub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool profileLoaded READ profileLoaded NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY profileChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY profileChanged)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeChanged)
    Q_PROPERTY(QString themeLabel READ themeLabel NOTIFY themeChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(int scaleIndex READ scaleIndex NOTIFY textScaleChanged)
    Q_PROPERTY(QString scaleLabel READ scaleLabel NOTIFY textScaleChanged)
    Q_PROPERTY(bool notificationsBlocked READ notificationsBlocked CONSTANT)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    explicit SettingsHub(Ref &ref, QObject *parent = nullptr);

    bool profileLoaded() const { return m_profile.has_value(); }
    QString displayName() const;
    QString avatarName() const;
    QString avatarUrl() const;
    QString roleLabel() const;
    bool isAdmin() const { return m_profile && m_profile->isAdmin(); }
    QString themeMode() const;
    QString themeLabel() const;
    double textScale() const;
    int scaleIndex() const;
    QString scaleLabel() const;
    // The desktop's notification service reports no blocking this program could read.
    bool notificationsBlocked() const { return false; }
    // The manifest names a release newer than the one installed.
    bool updateAvailable() const;
    // "Kestrovane • Phiên bản " followed by version+build ("1.4.2+57"), or nothing behind the prefix.
    QString versionText() const;

    // "system", "light" or "dark": applies at once to every screen, then is saved.
    Q_INVOKABLE void setThemeMode(const QString &mode);
    // Applies the step's factor (0 "Nhỏ" … 3 "Rất lớn"), then saves it.
    Q_INVOKABLE void applyScaleStep(int index);
    Q_INVOKABLE QString stepLabel(int index) const;
    Q_INVOKABLE double stepFactor(int index) const;
    Q_INVOKABLE void signOut();

    // "Phiên bản" label of a version and build number.
    static QString versionLine(const QString &version, const QString &build);

Q_SIGNALS:
    void profileChanged();
    void themeChanged();
    void textScaleChanged();
    void updateAvailableChanged();

private:
    std::optional<Profile> m_profile;
    QPointer<ThemeModeController> m_theme;
    QPointer<TextScaleController> m_scale;
    QPointer<AuthController> m_auth;
    QPointer<UpdateAvailability> m_updates;
};

// One hub state per window, alive while a hub page shows.
extern const Provider<SettingsHub> settingsHubProvider;

} // namespace kv
