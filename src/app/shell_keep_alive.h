#pragma once

#include "state/provider_scope.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kv {



// What the branch shell (and, with `rail` set, the navigation rail) keeps alive while it exists: the
// per-user services it watches, and the launcher badge, which it sets on every change and clears to 0
// when it goes. It works in its window's provider scope unless `scope` names another. In a shown window
// the services start after the next frame (at the latest after kFrameWaitMs).
class ShellKeepAlive : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject *scope READ scopeObject WRITE setScopeObject NOTIFY scopeChanged)
    Q_PROPERTY(bool rail MEMBER m_rail NOTIFY scopeChanged)
    Q_PROPERTY(int launcherBadge READ launcherBadge WRITE setLauncherBadge NOTIFY launcherBadgeChanged)

public:
    explicit ShellKeepAlive(QObject *parent = nullptr);
    ~ShellKeepAlive() override;

    ProviderScope *scope() const { return m_scope; }
    QObject *scopeObject() const;
    void setScopeObject(QObject *scope);
    void setScope(ProviderScope *scope);
    int launcherBadge() const { return m_badge; }
    void setLauncherBadge(int count);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void scopeChanged();
    void launcherBadgeChanged();

private:
    void subscribe();

    static constexpr int kFrameWaitMs = 500;

    QPointer<ProviderScope> m_scope;
    bool m_complete = false;
    bool m_rail = false;
    int m_badge = -1;
    bool m_badgeSet = false;
    bool m_waitingForFrame = false;
    QMetaObject::Connection m_frameConnection;
    std::vector<ProviderSubscription> m_subscriptions;
};

// The launcher badge of the application (a count of 0 clears it).
void setLauncherBadge(int count);

} // namespace kv
