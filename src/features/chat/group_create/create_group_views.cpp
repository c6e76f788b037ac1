/*
 * Connects the controller's notices to the shared toasts at construction, and attaches it to its
 * window's provider container once QML has completed the object.
 */
#include "create_group_views.h"

#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QQmlEngine>

namespace kv {

CreateGroupForm::CreateGroupForm(QObject *parent) : CreateGroupController(parent)
{
    connect(this, &CreateGroupController::infoToast, this,
            [](const QString &message) { ToastController::instance()->showAppInfo(message); });
    connect(this, &CreateGroupController::errorToast, this,
            [](const QString &message) { ToastController::instance()->showAppError(message); });
}

void CreateGroupForm::componentComplete()
{
    // Without a scope for this engine, `attach` is not called.
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
}

} // namespace kv
