/*
 * Attaches each administration object to the provider container of its QML engine when its
 * component completes, or to null when the engine has no scope.
 */
#include "features/admin/views/admin_views.h"

#include "views/provider_watch.h"

#include <QQmlEngine>

namespace kv {

namespace {
ProviderContainer *containerOf(QObject *object)
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(object));
    return scope ? &scope->container() : nullptr;
}
} // namespace

void MembersPageModel::componentComplete()
{
    attach(containerOf(this));
}

void CreateAccountFormModel::componentComplete()
{
    attach(containerOf(this));
}

void HrAdminPageModel::componentComplete()
{
    attach(containerOf(this));
}

} // namespace kv
