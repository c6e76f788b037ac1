#pragma once

#include "state/provider.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

namespace kv {

// What views may watch: notifier providers (values that are QObjects) registered by name, optionally as
// families keyed by a text argument. Registration happens once at start-up, before views load.
class ViewProviders
{
public:
    using Watch = std::function<std::pair<QObject *, ProviderSubscription>(ProviderContainer &, const QString &arg,
                                                                             std::function<void()> onRebuilt)>;

    template<typename T>
        requires std::is_base_of_v<QObject, T>
    static void add(const Provider<T> &p)
    {
        const Provider<T> copy = p;
        registry().insert(p.key(), [copy](ProviderContainer &c, const QString &, std::function<void()> onRebuilt) {
            auto sub = c.listen<T>(copy, [onRebuilt](const auto &) { onRebuilt(); });
            return std::pair<QObject *, ProviderSubscription>(c.read(copy).get(), std::move(sub));
        });
    }

    template<typename T>
        requires std::is_base_of_v<QObject, T>
    static void add(const ProviderFamily<T, QString> &f)
    {
        const ProviderFamily<T, QString> copy = f;
        registry().insert(f.name(), [copy](ProviderContainer &c, const QString &arg, std::function<void()> onRebuilt) {
            auto sub = c.listen<T>(copy(arg), [onRebuilt](const auto &) { onRebuilt(); });
            return std::pair<QObject *, ProviderSubscription>(c.read(copy(arg)).get(), std::move(sub));
        });
    }

    static const Watch *find(const QString &name)
    {
        auto it = registry().constFind(name);
        return it == registry().constEnd() ? nullptr : &it.value();
    }

private:
    static QHash<QString, Watch> &registry()
    {
        static QHash<QString, Watch> r;
        return r;
    }
};

// A window's provider container as views see it. `watch` hands a view the notifier object of a
// registered provider and keeps it alive until the watching view (owner) is destroyed; when the last
// owner goes, the provider is disposed as usual. A rebuilt provider is announced with providerRebuilt
// so views can fetch the new object.
class ProviderScope : public QObject
{
    Q_OBJECT

public:
    explicit ProviderScope(QObject *parent = nullptr);
    ~ProviderScope() override;

    ProviderContainer &container() { return m_container; }

    // The provider's current object, or null (logged) when no provider has that name. Views use their
    // feature's typed watches (views/provider_watch.h) instead of names.
    QObject *watchObject(QObject *owner, const QString &name, const QString &arg = {});

Q_SIGNALS:
    void providerRebuilt(const QString &name, const QString &arg);

private:
    struct Watcher
    {
        QPointer<QObject> owner;
        QMetaObject::Connection destroyed;
        ProviderSubscription subscription;
    };
    ProviderContainer m_container;
    std::vector<std::unique_ptr<Watcher>> m_watchers;
};

} // namespace kv
