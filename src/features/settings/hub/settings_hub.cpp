/*
 * Gathers profile, theme, text scale, update and sign-in state behind one object for the settings
 * page. The constructor reads each source and passes its changes on as the hub's own signals,
 * except for sign-in, which is only called. The profile is cached, while the other getters ask
 * their source at each call. Setters just forward, so a new value reaches views through the
 * source's signal. Where a source is absent, getters return a fallback and actions do nothing.
 */
#include "features/settings/hub/settings_hub.h"

#include "features/auth/providers/auth_controller.h"
#include "features/settings/hub/text_scale_steps.h"
#include "features/updates/manifest/update_available.h"
#include "providers/current_user.h"
#include "utils/app_identity.h"

#include <QCoreApplication>

namespace kv {

SettingsHub::SettingsHub(Ref &ref, QObject *parent) : QObject(parent)
{
    // Becomes null when the hub is destroyed, so the profile listener below can return early if it
    // is called after that.
    QPointer<SettingsHub> self(this);
    if (const auto profile = ref.read(currentProfileProvider))
        m_profile = *profile;
    ref.listen<std::optional<Profile>>(currentProfileProvider, [self](const std::shared_ptr<std::optional<Profile>> &p) {
        if (!self)
            return;
        // A null pointer and an empty optional both end up as no profile, which brings back the
        // fallback texts.
        self->m_profile = p ? *p : std::nullopt;
        Q_EMIT self->profileChanged();
    });
    // Only plain pointers are taken out of the shared ones, so the hub does not share in owning
    // these objects. Each is tested before connecting, as a read may yield null.
    m_theme = ref.read(themeModeProvider).get();
    m_scale = ref.read(textScaleProvider).get();
    m_auth = ref.read(authControllerProvider).get();
    if (m_theme)
        connect(m_theme, &ThemeModeController::modeChanged, this, &SettingsHub::themeChanged);
    if (m_scale)
        connect(m_scale, &TextScaleController::scaleChanged, this, &SettingsHub::textScaleChanged);
    m_updates = ref.read(updateAvailableProvider).get();
    if (m_updates)
        connect(m_updates, &UpdateAvailability::availableChanged, this, &SettingsHub::updateAvailableChanged);
}

bool SettingsHub::updateAvailable() const
{
    return m_updates && m_updates->available();
}

QString SettingsHub::displayName() const
{
    return m_profile ? m_profile->displayName() : QStringLiteral("Đang tải…");
}

QString SettingsHub::avatarName() const
{
    // Differs from the fallback of displayName(), so that no initials are made from the loading
    // text.
    return m_profile ? m_profile->displayName() : QStringLiteral("?");
}

QString SettingsHub::avatarUrl() const
{
    return m_profile ? m_profile->avatarUrl().value_or(QString()) : QString();
}

QString SettingsHub::roleLabel() const
{
    // Admin is tested first and wins over bot. With no profile yet, the label is the plain member
    // one.
    if (m_profile && m_profile->isAdmin())
        return QStringLiteral("Quản trị viên");
    if (m_profile && m_profile->isBot())
        return QStringLiteral("Bot");
    return QStringLiteral("Thành viên");
}

QString SettingsHub::themeMode() const
{
    return m_theme ? m_theme->mode() : QStringLiteral("light");
}

QString SettingsHub::themeLabel() const
{
    const QString mode = themeMode();
    if (mode == u"system")
        return QStringLiteral("Hệ thống");
    if (mode == u"dark")
        return QStringLiteral("Tối");
    // Reached for "light" and for any mode not named above.
    return QStringLiteral("Sáng");
}

double SettingsHub::textScale() const
{
    return m_scale ? m_scale->scale() : 1.0;
}

int SettingsHub::scaleIndex() const
{
    // Worked out from the current scale at each call and not stored, so there is no second value
    // to keep in step.
    return settings::nearestStep(textScale());
}

QString SettingsHub::scaleLabel() const
{
    return settings::scaleLabel(textScale());
}

QString SettingsHub::versionLine(const QString &version, const QString &build)
{
    QString line = QStringLiteral("Kestrovane • Phiên bản ");
    // Version "1.2.0" with an empty build ends the line in "1.2.0+0". With an empty version the
    // build is left out too, and the line stops after its fixed part.
    if (!version.isEmpty())
        line += version + QLatin1Char('+') + (build.isEmpty() ? QStringLiteral("0") : build);
    return line;
}

QString SettingsHub::versionText() const
{
    return versionLine(QCoreApplication::applicationVersion(), applicationBuildCode());
}

void SettingsHub::setThemeMode(const QString &mode)
{
    if (m_theme)
        m_theme->setMode(mode);
}

void SettingsHub::applyScaleStep(int index)
{
    // The controller is given the factor, not the index, so the meaning of an index stays within
    // the step functions.
    if (m_scale)
        m_scale->setScale(settings::stepFactor(index));
}

QString SettingsHub::stepLabel(int index) const
{
    return settings::stepLabel(index);
}

double SettingsHub::stepFactor(int index) const
{
    return settings::stepFactor(index);
}

void SettingsHub::signOut()
{
    if (m_auth)
        m_auth->signOut();
}

// The hub is created without a parent, since the shared pointer owns it and a parent would delete
// it a second time.
const Provider<SettingsHub> settingsHubProvider{
    QStringLiteral("settingsHubProvider"), [](Ref &ref) { return std::make_shared<SettingsHub>(ref); }};

} // namespace kv
