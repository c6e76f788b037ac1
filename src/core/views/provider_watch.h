#pragma once

#include "state/provider_scope.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;

namespace kv {

// A view's typed handle on a provider of its window: `value` is the provider's object, kept alive for
// as long as the watch lives, and replaced (valueChanged) when the provider is rebuilt, e.g. for a new
// user. Each feature module declares one small subclass per provider its views read, with a `value`
// property of the provider's own type, so that views and qmllint see typed objects (the subclass names
// its base `kv::ProviderWatch`: Qt 6.4's type registrar does not find a base named without namespace):
//
//     LoginFormWatch { id: form }
//     Text { text: form.value ? form.value.errorText : "" }
//
// A family's watch also has the argument as a property (MessagesWatch { groupId: "…" }).
class ProviderWatch : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)

public:
    ~ProviderWatch() override;

    void classBegin() override {}
    void componentComplete() override;

    // The window's provider scope for the views of `engine` (set by whoever loads them).
    static void setScope(QQmlEngine *engine, ProviderScope *scope);
    static ProviderScope *scopeOf(QQmlEngine *engine);

Q_SIGNALS:
    void valueChanged();
    void argChanged();

protected:
    using Attach = std::function<std::pair<QObject *, ProviderSubscription>(
        ProviderContainer &, const QString &arg, std::function<void(QObject *)> onRebuilt)>;

    template<typename T>
        requires std::is_base_of_v<QObject, T>
    ProviderWatch(const Provider<T> &p, QObject *parent)
        : QObject(parent), m_name(p.key()), m_attach([p](ProviderContainer &c, const QString &,
                                                         std::function<void(QObject *)> onRebuilt) {
              auto sub = c.listen<T>(p, [onRebuilt](const std::shared_ptr<T> &v) { onRebuilt(v.get()); });
              return std::pair<QObject *, ProviderSubscription>(c.read(p).get(), std::move(sub));
          })
    {
    }

    template<typename T>
        requires std::is_base_of_v<QObject, T>
    ProviderWatch(const ProviderFamily<T, QString> &f, QObject *parent)
        : QObject(parent), m_name(f.name()), m_family(true),
          m_attach([f](ProviderContainer &c, const QString &arg, std::function<void(QObject *)> onRebuilt) {
              auto sub = c.listen<T>(f(arg), [onRebuilt](const std::shared_ptr<T> &v) { onRebuilt(v.get()); });
              return std::pair<QObject *, ProviderSubscription>(c.read(f(arg)).get(), std::move(sub));
          })
    {
    }

    template<typename T>
    T *valueAs() const
    {
        return qobject_cast<T *>(m_object);
    }

    const QString &arg() const { return m_arg; }
    // A family's argument; a change watches the provider of the new argument.
    void setArg(const QString &arg);

private:
    void attach();
    void setObject(QObject *object);

    QString m_name;
    bool m_family = false;
    Attach m_attach;
    QString m_arg;
    bool m_complete = false;
    QObject *m_object = nullptr;
    ProviderSubscription m_subscription;
};

} // namespace kv
