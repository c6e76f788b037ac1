#pragma once

#include "features/inbox/providers/inbox_runs_model.h"
#include "features/inbox/providers/system_notifs_notifier.h"
#include "models/app_notification.h"

#include <QtQml/qqml.h>

namespace kv {

// The inbox feature's provider objects as view types: views get them from the watches, never create them.

struct SystemNotifsNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SystemNotifsNotifier)
    QML_NAMED_ELEMENT(SystemNotifsNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct InboxRunsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::InboxRunsModel)
    QML_NAMED_ELEMENT(InboxRunsModel)
    QML_UNCREATABLE("Provided by its provider")
};

// One system notification as a view value (`appNotification`): rows are given one by their lists.
struct AppNotificationForeign
{
    Q_GADGET
    QML_FOREIGN(kv::AppNotification)
    QML_VALUE_TYPE(appNotification)
};

} // namespace kv
