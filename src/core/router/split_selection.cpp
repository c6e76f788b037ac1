#include "router/split_selection.h"

#include "router/app_router.h"

namespace kv {

SplitSelection::SplitSelection(QString itemRoute, QObject *parent) : QObject(parent), m_route(std::move(itemRoute))
{
    const qsizetype colon = m_route.lastIndexOf(QLatin1Char(':'));
    m_prefix = colon < 0 ? m_route : m_route.left(colon);
    m_param = colon < 0 ? QString() : m_route.mid(colon + 1);
}

QString SplitSelection::routeForNarrowWindow() const
{
    const std::optional<QString> id = selectedItem();
    return id && !id->isEmpty() ? m_prefix + *id : QString();
}

void SplitSelection::followWidth(QObject *routerObject, bool wide)
{
    auto *router = qobject_cast<AppRouter *>(routerObject);
    if (!router)
        return;
    if (!wide) {
        if (router->canPop())
            return;
        const QString route = routeForNarrowWindow();
        if (!route.isEmpty())
            router->push(route);
        return;
    }
    // Only an item's page straight over the branch shell: a page pushed from it (a post's thread, the
    // task's form) stays where it is.
    const QList<RouteEntry> &stack = router->stack();
    if (stack.size() != 2 || stack.last().pattern != m_route)
        return;
    const QString id = stack.last().pathParams.value(m_param).toString();
    if (id.isEmpty())
        return;
    selectItem(id);
    router->pop();
}

} // namespace kv
