#include "app/view_scope.h"

#include <QJSEngine>

namespace kv {

ViewScope::ViewScope(ProviderScope *scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    if (scope)
        connect(scope, &ProviderScope::providerRebuilt, this, &ViewScope::providerRebuilt);
}

QVariant ViewScope::watch(QObject *owner, const QString &name, const QString &arg)
{
    QObject *object = m_scope ? m_scope->watchObject(owner, name, arg) : nullptr;
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return QVariant::fromValue(object);
}

ProviderScope *ViewScope::scopeOf(QObject *object)
{
    if (auto *view = qobject_cast<ViewScope *>(object))
        return view->scope();
    return qobject_cast<ProviderScope *>(object);
}

} // namespace kv
