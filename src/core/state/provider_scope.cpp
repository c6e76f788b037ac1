#include "state/provider_scope.h"

#include "utils/log.h"

namespace kv {

ProviderScope::ProviderScope(QObject *parent) : QObject(parent) {}

ProviderScope::~ProviderScope()
{
    for (auto &w : m_watchers)
        QObject::disconnect(w->destroyed);
    m_watchers.clear();
}

QObject *ProviderScope::watchObject(QObject *owner, const QString &name, const QString &arg)
{
    const ViewProviders::Watch *watchFn = ViewProviders::find(name);
    if (!watchFn) {
        logLine(u"[state] ", QStringLiteral("không có nhà cung cấp tên %1 cho giao diện").arg(name));
        return nullptr;
    }
    if (!owner)
        return nullptr;
    QPointer<ProviderScope> self(this);
    auto [object, subscription] = (*watchFn)(m_container, arg, [self, name, arg] {
        if (self)
            Q_EMIT self->providerRebuilt(name, arg);
    });
    auto w = std::make_unique<Watcher>();
    w->owner = owner;
    w->subscription = std::move(subscription);
    Watcher *raw = w.get();
    w->destroyed = QObject::connect(owner, &QObject::destroyed, this, [this, raw] {
        std::erase_if(m_watchers, [raw](const auto &p) { return p.get() == raw; });
    });
    m_watchers.push_back(std::move(w));
    return object;
}

} // namespace kv
