/*
 * Gives QML typed access to two inbox providers. Each class passes its provider to the
 * ProviderWatch base and republishes the watched object as a `value` property, whose bindings read
 * again on the base's valueChanged.
 */
#pragma once

#include "features/inbox/providers/inbox_runs_model.h"
#include "features/inbox/providers/system_notifs_notifier.h"
#include "views/provider_watch.h"

namespace kv {

// Typed handles of the inbox feature's providers for views (see ProviderWatch).

class SystemNotifsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::SystemNotifsNotifier *value READ value NOTIFY valueChanged)
public:
    // The provider passed here and the type named in valueAs below belong together: change both or
    // neither.
    explicit SystemNotifsWatch(QObject *parent = nullptr) : ProviderWatch(systemNotifsProvider, parent) {}
    SystemNotifsNotifier *value() const { return valueAs<SystemNotifsNotifier>(); }
};

class InboxRunsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::InboxRunsModel *value READ value NOTIFY valueChanged)
public:
    explicit InboxRunsWatch(QObject *parent = nullptr) : ProviderWatch(inboxRunsProvider, parent) {}
    InboxRunsModel *value() const { return valueAs<InboxRunsModel>(); }
};

} // namespace kv
