#pragma once

#include "state/provider_scope.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace kv {

// A window's provider scope as its views see it (the context property `providers`): views call
// `providers.watch(this, "name", arg)`. The objects handed out belong to their providers, so they are
// marked as owned by C++ here: the view engine treats a parentless object that reaches it as its own
// and would delete it when collecting garbage, while the container still holds it.
class ViewScope : public QObject
{
    Q_OBJECT
public:
    explicit ViewScope(ProviderScope *scope, QObject *parent = nullptr);

    ProviderScope *scope() const { return m_scope; }

    Q_INVOKABLE QVariant watch(QObject *owner, const QString &name, const QString &arg = {});

    // The core scope behind a `providers` value (a ViewScope or a ProviderScope), or null.
    static ProviderScope *scopeOf(QObject *object);

Q_SIGNALS:
    void providerRebuilt(const QString &name, const QString &arg);

private:
    QPointer<ProviderScope> m_scope;
};

} // namespace kv
