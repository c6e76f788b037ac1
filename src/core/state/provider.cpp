/*
 * Keeps a graph of provider values, stored by key, and builds, rebuilds and disposes them as their
 * users come and go. A Ref or ProviderContainer call reaches ContainerCore, which finds or builds
 * the Element; a watch records the edge on both elements, as dependency and as dependent. A new
 * value goes through notify(), which calls the listeners and then rebuilds the dependents, and so
 * on down the graph. Callbacks may re-enter the container at nearly any point, so the code looks
 * elements up again by key and detaches state before running foreign code.
 */
#include "state/provider.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QStringList>

#include <map>
#include <vector>

namespace kv {

namespace detail {

// One build of one provider: what its Ref sees. `element` is cleared when the build is disposed.
struct RefState
{
    std::weak_ptr<ContainerCore> core;
    ProviderContainer *container = nullptr;
    ContainerCore::Element *element = nullptr;
    // The only lasting strong reference to the token is this one; Liveness holds it weakly, so
    // resetting it ends them all at once.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::vector<std::function<void()>> onDispose;
    // Key and id of each listener this build added through Ref::listen(), removed when the build
    // is disposed.
    std::vector<std::pair<QString, quint64>> ownedListeners;
};

struct ContainerCore::Element
{
    QString key;
    std::type_index type = std::type_index(typeid(void));
    ErasedBuild buildFn;
    ProviderLifetime lifetime = ProviderLifetime::AutoDispose;
    std::shared_ptr<void> value;
    std::shared_ptr<RefState> gen;       // the current build
    // Edges are stored as keys, not pointers, because the element at the other end may be disposed
    // and created again. Each entry here is mirrored in the other element's dependents.
    QSet<QString> dependencies;          // what the current build watches
    QSet<QString> dependents;            // who watches this one
    // Ordered by id, so listeners are called in the order they were added.
    std::map<quint64, Listener> listeners;
    bool building = false;
    // Kept apart from pending because null is itself a value that may be set.
    bool hasPending = false;
    std::shared_ptr<void> pending;       // a value set while still building
};

struct ContainerCore::Impl
{
    ProviderContainer *container = nullptr;
    std::map<QString, std::unique_ptr<Element>> elements;
    // Starts at 1 because id 0 means "no listener" to addListener()'s callers and to
    // ProviderSubscription.
    quint64 nextListener = 1;
    // While set, maybeDispose() also lets keep-alive elements go.
    bool disposingAll = false;
};

ContainerCore::ContainerCore() : d(std::make_unique<Impl>()) {}

ContainerCore::~ContainerCore()
{
    disposeAll();
}

ContainerCore::Element *ContainerCore::elementFor(const ProviderBase &p)
{
    auto it = d->elements.find(p.key());
    if (it != d->elements.end()) {
        // While an element exists, its first provider's builder and lifetime stay in force; a
        // later provider with the same key and type just shares it.
        if (it->second->type != p.valueType()) {
            logLine(u"[state] ", QStringLiteral("%1 đã có kiểu khác trong vùng chứa này (bỏ qua)").arg(p.key()));
            return nullptr;
        }
        return it->second.get();
    }
    auto e = std::make_unique<Element>();
    e->key = p.key();
    e->type = p.valueType();
    e->buildFn = p.erasedBuild();
    e->lifetime = p.lifetime();
    Element *raw = e.get();
    // The element enters the map before it is built, so that a read of the same key from inside
    // the builder finds it marked as building instead of starting a second build.
    d->elements.emplace(p.key(), std::move(e));
    build(*raw);
    return raw;
}

void ContainerCore::build(Element &e)
{
    auto gen = std::make_shared<RefState>();
    gen->core = weak_from_this();
    gen->container = d->container;
    gen->element = &e;
    // Set before the builder runs, since setValue() accepts a value only from the element's
    // current build.
    e.gen = gen;
    e.building = true;
    e.hasPending = false;
    e.pending.reset();
    Ref ref(gen);
    // If the builder throws, v stays null and the element remains with a null value; it is not
    // tried again until something rebuilds or recreates it.
    std::shared_ptr<void> v;
    try {
        v = e.buildFn(ref);
    } catch (const std::exception &ex) {
        logLine(u"[state] ", QStringLiteral("dựng %1 thất bại: %2").arg(e.key, QString::fromUtf8(ex.what())));
    } catch (...) {
        logLine(u"[state] ", QStringLiteral("dựng %1 thất bại").arg(e.key));
    }
    e.building = false;
    // A value set during the build wins over the returned one. If an async load finishes before
    // its builder returns, the data it set is kept and the returned "loading" is dropped.
    e.value = e.hasPending ? std::move(e.pending) : std::move(v);
    e.hasPending = false;
}

std::shared_ptr<void> ContainerCore::obtain(const ProviderBase &p, RefState *watcher)
{
    auto it = d->elements.find(p.key());
    // If A watches B and B watches A, building A builds B, whose read of A ends here with null. No
    // edge is recorded, so the cycle never enters the graph.
    if (it != d->elements.end() && it->second->building) {
        logLine(u"[state] ", QStringLiteral("vòng phụ thuộc tại %1 (bỏ qua)").arg(p.key()));
        return nullptr;
    }
    Element *e = elementFor(p);
    if (!e)
        return nullptr;
    if (watcher && watcher->element) {
        e->dependents.insert(watcher->element->key);
        watcher->element->dependencies.insert(e->key);
    } else if (e->lifetime == ProviderLifetime::AutoDispose) {
        // A plain read holds nothing, so the check is queued rather than run now: several reads in
        // one turn can then share the same value.
        scheduleDisposeCheck(e->key);
    }
    return e->value;
}

quint64 ContainerCore::addListener(const ProviderBase &p, Listener l, bool fireImmediately)
{
    Element *e = elementFor(p);
    if (!e)
        return 0;
    const quint64 id = d->nextListener++;
    e->listeners.emplace(id, l);
    // The local copy l is called, not the stored one, so the function object survives even if the
    // callback leads to its own removal.
    if (fireImmediately && l)
        l(e->value);
    return id;
}

void ContainerCore::removeListener(const QString &key, quint64 id)
{
    auto it = d->elements.find(key);
    if (it == d->elements.end())
        return;
    it->second->listeners.erase(id);
    maybeDispose(key);
}

bool ContainerCore::exists(const QString &key) const
{
    return d->elements.count(key) != 0;
}

void ContainerCore::invalidate(const QString &key)
{
    auto it = d->elements.find(key);
    if (it == d->elements.end() || it->second->building)
        return;
    Element &e = *it->second;
    // With no user left there is nothing to rebuild for, and the next read builds afresh. A
    // keep-alive provider is rebuilt at once even when unused.
    if (e.listeners.empty() && e.dependents.empty() && e.lifetime == ProviderLifetime::AutoDispose) {
        maybeDispose(key);
        return;
    }
    rebuild(e);
}

void ContainerCore::invalidateFamily(const QString &name)
{
    // The bracket ends the name, so "messages" does not match "messagesProvider(1)". Keys are
    // collected first because invalidating changes the map being walked.
    const QString prefix = name + QLatin1Char('(');
    QStringList keys;
    for (const auto &[key, element] : d->elements)
        if (key.startsWith(prefix))
            keys.append(key);
    for (const QString &key : std::as_const(keys))
        invalidate(key);
}

void ContainerCore::rebuild(Element &e)
{
    const QString key = e.key;
    // Old edges are released only after the new build has made its own, so a shared dependency is
    // never unwatched in between. Going from {a, b} to {b, c}, b keeps its state and only a may be
    // disposed.
    const QSet<QString> oldDeps = e.dependencies;
    disposeGeneration(e);
    e.dependencies.clear();
    build(e);
    // Dependencies the new build no longer watches may now be unwatched.
    for (const QString &dep : oldDeps) {
        if (e.dependencies.contains(dep))
            continue;
        auto it = d->elements.find(dep);
        if (it != d->elements.end()) {
            it->second->dependents.remove(key);
            maybeDispose(dep);
        }
    }
    notify(e);
}

void ContainerCore::setValue(RefState &self, std::shared_ptr<void> value)
{
    Element *e = self.element;
    // A disposed build has no element, and a replaced one is no longer gen; either way its late
    // value is ignored.
    if (!e || e->gen.get() != &self)
        return;
    if (e->building) {
        e->hasPending = true;
        e->pending = std::move(value);
        return;
    }
    // Values are not compared, so setting the same pointer again still notifies.
    e->value = std::move(value);
    notify(*e);
}

void ContainerCore::notify(Element &e)
{
    const QString key = e.key;
    // Listeners and dependants may close subscriptions or invalidate things: work on copies and
    // look the element up again after every call.
    std::vector<std::pair<quint64, Listener>> calls(e.listeners.begin(), e.listeners.end());
    const QSet<QString> dependents = e.dependents;
    for (auto &[id, l] : calls) {
        auto it = d->elements.find(key);
        if (it == d->elements.end())
            return;
        // Skips a listener closed by an earlier callback in this round.
        if (!it->second->listeners.count(id) || !l)
            continue;
        // Reads the current value, not the one that started the round: if a callback sets a newer
        // value, the remaining listeners receive that.
        l(it->second->value);
    }
    for (const QString &depKey : dependents) {
        auto it = d->elements.find(depKey);
        if (it == d->elements.end() || it->second->building)
            continue;
        auto self = d->elements.find(key);
        // An earlier step may have rebuilt this dependant so that it no longer watches the
        // provider; it then needs no rebuild.
        if (self == d->elements.end() || !self->second->dependents.contains(depKey))
            continue;
        rebuild(*it->second);
    }
}

void ContainerCore::disposeGeneration(Element &e)
{
    std::shared_ptr<RefState> gen = std::move(e.gen);
    e.gen.reset();
    if (!gen)
        return;
    // Cleared before the callbacks run, so this build's Ref is already unmounted and cannot set a
    // value from its own cleanup.
    gen->element = nullptr;
    gen->token.reset(); // liveness tokens handed out by this build now read false
    auto callbacks = std::move(gen->onDispose);
    // Last registered runs first, so a cleanup can still use what was set up before it. Each is
    // caught on its own, and the rest run even if one throws.
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            logLine(u"[state] ", QStringLiteral("dọn dẹp %1 thất bại (bỏ qua)").arg(e.key));
        }
    }
    for (const auto &[key, id] : gen->ownedListeners)
        removeListener(key, id);
    // Destroy the value last: its destructor may still read the container.
    std::shared_ptr<void> value = std::move(e.value);
    e.value.reset();
    value.reset();
}

void ContainerCore::scheduleDisposeCheck(const QString &key)
{
    // Without an application object there is no event loop to post to; the element then stays
    // until another release or disposeAll() reaches it.
    if (!QCoreApplication::instance())
        return;
    // The queued call may outlive the container, hence the weak pointer; it carries the key
    // because the element may be gone or in use again by then.
    std::weak_ptr<ContainerCore> weak = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, key] {
            if (auto core = weak.lock())
                core->maybeDispose(key);
        },
        Qt::QueuedConnection);
}

void ContainerCore::maybeDispose(const QString &key)
{
    auto it = d->elements.find(key);
    if (it == d->elements.end())
        return;
    Element &e = *it->second;
    if (e.building || !e.listeners.empty() || !e.dependents.empty())
        return;
    if (e.lifetime == ProviderLifetime::KeepAlive && !d->disposingAll)
        return;
    // Take the element out first so that nothing reaches it while it is disposed.
    std::unique_ptr<Element> owned = std::move(it->second);
    d->elements.erase(it);
    disposeGeneration(*owned);
    for (const QString &dep : owned->dependencies) {
        auto dit = d->elements.find(dep);
        if (dit != d->elements.end()) {
            dit->second->dependents.remove(key);
            // Releases chains: if C watches B and B watches A, closing C's last listener disposes
            // C, then B, then A, unless something else holds them.
            maybeDispose(dep);
        }
    }
}

void ContainerCore::disposeAll()
{
    d->disposingAll = true;
    while (!d->elements.empty()) {
        // Dispose dependants before what they depend on.
        QString victim;
        for (const auto &[key, e] : d->elements) {
            if (e->dependents.isEmpty()) {
                victim = key;
                break;
            }
        }
        // Every remaining element has a dependant, so any order breaks an edge; taking the first
        // key guarantees progress.
        if (victim.isEmpty())
            victim = d->elements.begin()->first;
        auto it = d->elements.find(victim);
        // Clearing both lets the element pass maybeDispose()'s checks. Subscriptions closed later
        // find no element and do nothing.
        it->second->listeners.clear();
        it->second->dependents.clear();
        maybeDispose(victim);
    }
    d->disposingAll = false;
}

} // namespace detail

// ---- ProviderSubscription ----

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&o) noexcept
{
    if (this != &o) {
        // Releases the registration held so far before taking over the other; zeroing the source's
        // id keeps its destructor from removing the moved listener.
        close();
        m_core = std::move(o.m_core);
        m_key = std::move(o.m_key);
        m_id = std::exchange(o.m_id, 0);
    }
    return *this;
}

void ProviderSubscription::close()
{
    if (m_id == 0)
        return;
    // The id is cleared first, because removing the listener may dispose the provider and run code
    // that closes this subscription again.
    const quint64 id = std::exchange(m_id, 0);
    if (auto core = m_core.lock())
        core->removeListener(m_key, id);
}

// ---- Ref ----

bool Ref::mounted() const
{
    // False for a default-made Ref, after the build was disposed, and once the container is gone.
    return m_state && m_state->element && !m_state->core.expired();
}

Liveness Ref::liveness() const
{
    Liveness l;
    if (m_state && m_state->element)
        l.m_token = m_state->token;
    return l;
}

ProviderContainer *Ref::container() const
{
    return mounted() ? m_state->container : nullptr;
}

std::shared_ptr<void> Ref::obtain(const ProviderBase &p, bool watch)
{
    if (!mounted())
        return nullptr;
    auto core = m_state->core.lock();
    return core->obtain(p, watch ? m_state.get() : nullptr);
}

void Ref::addOwnedListener(const ProviderBase &p, detail::Listener l, bool fireImmediately)
{
    if (!mounted())
        return;
    auto core = m_state->core.lock();
    const quint64 id = core->addListener(p, std::move(l), fireImmediately);
    if (id == 0)
        return;
    // With fireImmediately the callback may already have disposed this build. Its ownedListeners
    // were then already processed, so the new listener must be removed here or it would keep the
    // provider alive.
    if (mounted())
        m_state->ownedListeners.emplace_back(p.key(), id);
    else
        core->removeListener(p.key(), id);
}

void Ref::onDispose(std::function<void()> fn)
{
    if (mounted())
        m_state->onDispose.push_back(std::move(fn));
}

void Ref::setErased(std::shared_ptr<void> value)
{
    if (!mounted())
        return;
    // The type is not checked here, and readers cast the pointer back statically, so the value
    // must be of the provider's own type.
    m_state->core.lock()->setValue(*m_state, std::move(value));
}

void Ref::invalidateSelf()
{
    if (!mounted())
        return;
    auto core = m_state->core.lock();
    // After this the Ref is unmounted, as a rebuild hands out a new one. A call from inside the
    // builder has no effect.
    core->invalidate(m_state->element->key);
}

// ---- ProviderContainer ----

ProviderContainer::ProviderContainer() : m_core(std::make_shared<detail::ContainerCore>())
{
    // Each build copies this pointer into its RefState, so it must be set before the first one.
    m_core->d->container = this;
}

ProviderContainer::~ProviderContainer()
{
    // Runs while m_core is still held, so weak pointers to it still lock and cleanup code can
    // close subscriptions or read other providers.
    m_core->disposeAll();
}

} // namespace kv
