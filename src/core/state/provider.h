#pragma once

// The provider container: named providers and families keyed by argument, created on first read or
// watch, rebuilt when a provider they watch changes, and disposed when the last watcher lets go.
//
//   inline const Provider<QString> greetingProvider{u"greetingProvider"_s, [](Ref &ref) {
//       return std::make_shared<QString>(QStringLiteral("Xin chào"));
//   }};
//   inline const ProviderFamily<MessagesNotifier, QString> messagesProvider{
//       u"messagesProvider"_s, [](Ref &ref, const QString &groupId) {
//           return std::make_shared<MessagesNotifier>(ref, groupId);
//       }};
//
// Providers are identified by their name (and, for a family, the argument): a name belongs to one
// provider only. A container remembers the type of each name's value; a provider of another type under
// a taken name is refused (logged; reads give null, listeners are not added). Values are held by shared_ptr; a provider's value is replaced, never mutated in place,
// except for notifier objects, which own their state and announce it with their own signals.

#include "state/async_value.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace kv {

class ProviderContainer;
class Ref;

namespace detail {
class ContainerCore;
struct RefState;
using ErasedBuild = std::function<std::shared_ptr<void>(Ref &)>;
} // namespace detail

enum class ProviderLifetime {
    AutoDispose, // disposed when nothing watches or listens to it any more
    KeepAlive,   // lives as long as its container once created
};

// Whether the build of a provider that handed this token out is still the current one. Every
// continuation after a wait checks it and drops its result when it reads false.
class Liveness
{
public:
    Liveness() = default;
    explicit operator bool() const { return !m_token.expired(); }

private:
    friend class Ref;
    std::weak_ptr<void> m_token;
};

// Untyped provider identity, shared by Provider<T> and the providers a family makes.
class ProviderBase
{
public:
    const QString &key() const { return m_key; }
    ProviderLifetime lifetime() const { return m_lifetime; }
    const detail::ErasedBuild &erasedBuild() const { return m_build; }
    // The type of the provider's value: a container refuses a second provider of the same name whose
    // value has another type.
    std::type_index valueType() const { return m_type; }

protected:
    ProviderBase(QString key, detail::ErasedBuild build, ProviderLifetime lifetime, std::type_index type)
        : m_key(std::move(key)), m_build(std::move(build)), m_lifetime(lifetime), m_type(type)
    {
    }

private:
    QString m_key;
    detail::ErasedBuild m_build;
    ProviderLifetime m_lifetime;
    std::type_index m_type;
};

template<typename T>
class Provider : public ProviderBase
{
public:
    using Value = T;
    using Build = std::function<std::shared_ptr<T>(Ref &)>;

    Provider(QString name, Build build, ProviderLifetime lifetime = ProviderLifetime::AutoDispose)
        : ProviderBase(std::move(name), erase(std::move(build)), lifetime, std::type_index(typeid(T)))
    {
    }

private:
    static detail::ErasedBuild erase(Build build)
    {
        return [build = std::move(build)](Ref &ref) -> std::shared_ptr<void> { return build(ref); };
    }
};

// A listener registration; closing it (or destroying it) lets the provider go when nothing else
// holds it. Move-only.
class ProviderSubscription
{
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<detail::ContainerCore> core, QString key, quint64 id)
        : m_core(std::move(core)), m_key(std::move(key)), m_id(id)
    {
    }
    ProviderSubscription(ProviderSubscription &&o) noexcept { *this = std::move(o); }
    ProviderSubscription &operator=(ProviderSubscription &&o) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription() { close(); }

    void close();
    bool isActive() const { return m_id != 0 && !m_core.expired(); }

private:
    std::weak_ptr<detail::ContainerCore> m_core;
    QString m_key;
    quint64 m_id = 0;
};

namespace detail {

using Listener = std::function<void(const std::shared_ptr<void> &)>;

// Type-erased operations of the container; the typed front ends below cast the values.
class ContainerCore : public std::enable_shared_from_this<ContainerCore>
{
public:
    ContainerCore();
    ~ContainerCore();

    // Returns the provider's value, creating it if needed. `watcher` (may be null) becomes a dependant.
    std::shared_ptr<void> obtain(const ProviderBase &p, RefState *watcher);
    quint64 addListener(const ProviderBase &p, Listener l, bool fireImmediately);
    void removeListener(const QString &key, quint64 id);
    void invalidate(const QString &key);
    void invalidateFamily(const QString &name);
    bool exists(const QString &key) const;
    void setValue(RefState &self, std::shared_ptr<void> value);
    void disposeAll();

    struct Element;

private:
    friend class ::kv::Ref;
    friend class ::kv::ProviderContainer;
    Element *elementFor(const ProviderBase &p);
    void build(Element &e);
    void rebuild(Element &e);
    void disposeGeneration(Element &e);
    void notify(Element &e);
    void scheduleDisposeCheck(const QString &key);
    void maybeDispose(const QString &key);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace detail

// A provider's handle on the container, given to its builder. It stays usable after the build that
// received it was disposed, but then does nothing: mounted() is false, reads give null, setValue is
// ignored. Notifiers keep a copy.
class Ref
{
public:
    Ref() = default;

    bool mounted() const;
    Liveness liveness() const;
    ProviderContainer *container() const;

    // The dependency's value; when it changes, this provider is rebuilt.
    template<typename T>
    std::shared_ptr<T> watch(const Provider<T> &p)
    {
        return std::static_pointer_cast<T>(obtain(p, true));
    }
    // The dependency's value now, without rebuilding on change.
    template<typename T>
    std::shared_ptr<T> read(const Provider<T> &p)
    {
        return std::static_pointer_cast<T>(obtain(p, false));
    }
    // Calls `onChange` whenever the dependency gets a new value, until this build is disposed.
    template<typename T>
    void listen(const Provider<T> &p, std::function<void(const std::shared_ptr<T> &)> onChange,
                bool fireImmediately = false)
    {
        addOwnedListener(p,
                         [onChange = std::move(onChange)](const std::shared_ptr<void> &v) {
                             onChange(std::static_pointer_cast<T>(v));
                         },
                         fireImmediately);
    }

    // Runs when this build is disposed (rebuild, invalidation or last watcher gone), exactly once.
    void onDispose(std::function<void()> fn);
    // Replaces this provider's own value and tells its watchers; ignored once disposed.
    template<typename T>
    void setValue(std::shared_ptr<T> value)
    {
        setErased(std::move(value));
    }
    // Disposes this build and builds the provider anew.
    void invalidateSelf();

private:
    friend class detail::ContainerCore;
    explicit Ref(std::shared_ptr<detail::RefState> s) : m_state(std::move(s)) {}
    std::shared_ptr<void> obtain(const ProviderBase &p, bool watch);
    void addOwnedListener(const ProviderBase &p, detail::Listener l, bool fireImmediately);
    void setErased(std::shared_ptr<void> value);

    std::shared_ptr<detail::RefState> m_state;
};

// Holds providers' state. The root view owns one; each secondary window owns its own.
class ProviderContainer
{
public:
    ProviderContainer();
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // The value now. An auto-dispose provider that nothing watches is disposed again after the
    // current event-loop turn.
    template<typename T>
    std::shared_ptr<T> read(const Provider<T> &p)
    {
        return std::static_pointer_cast<T>(m_core->obtain(p, nullptr));
    }

    // Keeps the provider alive and calls `onChange` with each new value until the subscription closes.
    template<typename T>
    [[nodiscard]] ProviderSubscription listen(const Provider<T> &p,
                                              std::function<void(const std::shared_ptr<T> &)> onChange,
                                              bool fireImmediately = false)
    {
        const quint64 id = m_core->addListener(
            p,
            [onChange = std::move(onChange)](const std::shared_ptr<void> &v) {
                if (onChange)
                    onChange(std::static_pointer_cast<T>(v));
            },
            fireImmediately);
        return ProviderSubscription(m_core, p.key(), id);
    }

    // For views: the current value plus a subscription that keeps it alive.
    template<typename T>
    [[nodiscard]] std::pair<std::shared_ptr<T>, ProviderSubscription>
    watch(const Provider<T> &p, std::function<void(const std::shared_ptr<T> &)> onChange = {})
    {
        auto sub = listen(p, std::move(onChange));
        return {read(p), std::move(sub)};
    }

    // Disposes the provider's current build; it is built again now if anything watches it.
    void invalidate(const ProviderBase &p) { m_core->invalidate(p.key()); }
    // Invalidates every member of the family that exists now.
    template<typename F>
    void invalidateFamily(const F &family) { m_core->invalidateFamily(family.name()); }
    // Invalidates and returns the new value.
    template<typename T>
    std::shared_ptr<T> refresh(const Provider<T> &p)
    {
        invalidate(p);
        return read(p);
    }
    bool exists(const ProviderBase &p) const { return m_core->exists(p.key()); }

private:
    friend class Ref;
    std::shared_ptr<detail::ContainerCore> m_core;
};

// ---- families ----

// How a family argument becomes part of the provider key. Add an overload for new argument types.
inline QString providerArgKey(const QString &s)
{
    return s;
}
template<typename N>
    requires std::is_arithmetic_v<N>
QString providerArgKey(N n)
{
    return QString::number(n);
}
template<typename A, typename B>
QString providerArgKey(const std::pair<A, B> &p)
{
    return providerArgKey(p.first) + QChar(0x1f) + providerArgKey(p.second);
}

// Providers made per argument: one instance per distinct key, each disposed on its own.
template<typename T, typename Arg>
class ProviderFamily
{
public:
    using Build = std::function<std::shared_ptr<T>(Ref &, const Arg &)>;

    ProviderFamily(QString name, Build build, ProviderLifetime lifetime = ProviderLifetime::AutoDispose)
        : m_name(std::move(name)), m_build(std::make_shared<Build>(std::move(build))), m_lifetime(lifetime)
    {
    }

    Provider<T> operator()(const Arg &arg) const
    {
        auto build = m_build;
        return Provider<T>(m_name + QLatin1Char('(') + providerArgKey(arg) + QLatin1Char(')'),
                           [build, arg](Ref &ref) { return (*build)(ref, arg); }, m_lifetime);
    }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    std::shared_ptr<Build> m_build;
    ProviderLifetime m_lifetime;
};

// ---- asynchronous providers ----

namespace detail {
template<typename T>
QCoro::Task<> runAsyncLoad(Ref ref, std::function<QCoro::Task<Result<T>>(Ref &)> load,
                           std::optional<T> previous)
{
    const Liveness alive = ref.liveness();
    Result<T> result = co_await load(ref);
    if (!alive)
        co_return; // the build that asked was disposed: a late answer is dropped
    ref.setValue(std::make_shared<AsyncValue<T>>(AsyncValue<T>::fromResult(std::move(result), previous)));
}
} // namespace detail

// A provider whose value loads asynchronously: it starts as loading, then becomes data or error.
// `load` must not capture anything that may die before it finishes; it receives the Ref.
template<typename T>
Provider<AsyncValue<T>> asyncProvider(QString name, std::function<QCoro::Task<Result<T>>(Ref &)> load,
                                      ProviderLifetime lifetime = ProviderLifetime::AutoDispose)
{
    return Provider<AsyncValue<T>>(
        std::move(name),
        [load = std::move(load)](Ref &ref) {
            detail::runAsyncLoad<T>(ref, load, std::nullopt);
            return std::make_shared<AsyncValue<T>>(AsyncValue<T>::loading());
        },
        lifetime);
}

} // namespace kv
