#include "views/provider_watch.h"

#include "utils/log.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace kv {

namespace {
constexpr const char *kScopeProperty = "kestrovaneProviderScope";
} // namespace

ProviderWatch::~ProviderWatch() = default;

void ProviderWatch::setScope(QQmlEngine *engine, ProviderScope *scope)
{
    if (engine)
        engine->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject *>(scope)));
}

ProviderScope *ProviderWatch::scopeOf(QQmlEngine *engine)
{
    return engine ? qobject_cast<ProviderScope *>(engine->property(kScopeProperty).value<QObject *>()) : nullptr;
}

void ProviderWatch::componentComplete()
{
    m_complete = true;
    attach();
}

void ProviderWatch::setArg(const QString &arg)
{
    if (arg == m_arg)
        return;
    m_arg = arg;
    Q_EMIT argChanged();
    if (m_complete)
        attach();
}

void ProviderWatch::attach()
{
    m_subscription.close();
    if (m_family && m_arg.isEmpty()) {
        setObject(nullptr);
        return;
    }
    ProviderScope *scope = scopeOf(qmlEngine(this));
    if (!scope) {
        logLine(u"[views] ", QStringLiteral("không có vùng chứa cho %1: giao diện không có dữ liệu").arg(m_name));
        setObject(nullptr);
        return;
    }
    QPointer<ProviderWatch> self(this);
    auto [object, subscription] = m_attach(scope->container(), m_arg, [self](QObject *rebuilt) {
        if (self)
            self->setObject(rebuilt);
    });
    m_subscription = std::move(subscription);
    if (!object)
        logLine(u"[views] ", QStringLiteral("%1 không cho đối tượng nào").arg(m_name));
    setObject(object);
}

void ProviderWatch::setObject(QObject *object)
{
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership); // the provider owns it
    // Always announced, even at an equal address: a rebuilt provider's new object often takes the place
    // the old one had in memory, and views must not keep bindings to the object that was destroyed.
    m_object = object;
    Q_EMIT valueChanged();
}

} // namespace kv
