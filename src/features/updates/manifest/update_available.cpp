/*
 * Asks the manifest for its latest entry once, at construction, and compares build codes. The flag
 * starts false and the signal fires only if the answer is true, so a failed fetch looks like no
 * update.
 */
#include "features/updates/manifest/update_available.h"

#include "features/updates/manifest/build_codes.h"
#include "features/updates/manifest/update_info_service.h"

#include <QPointer>

namespace kv {

UpdateAvailability::UpdateAvailability(QObject *parent) : QObject(parent)
{
    load();
}

QCoro::Task<> UpdateAvailability::load()
{
    // The object may be destroyed while the fetch is suspended, so this pointer is tested before a
    // member is touched.
    QPointer<UpdateAvailability> self(this);
    QCoro::Task<std::optional<AppUpdateInfo>> fetching = UpdateInfoService::fetchLatest();
    const std::optional<AppUpdateInfo> latest = co_await fetching;
    if (!self || !latest)
        co_return;
    const bool available = codeOf(*latest) > installedBuild();
    if (available != m_available) {
        m_available = available;
        Q_EMIT availableChanged();
    }
}

const Provider<UpdateAvailability> updateAvailableProvider{
    QStringLiteral("updateAvailableProvider"), [](Ref &) { return std::make_shared<UpdateAvailability>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
