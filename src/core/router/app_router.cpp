#include "router/app_router.h"

namespace kv {

namespace {

const QString &shellPageName()
{
    static const QString name = QStringLiteral("AppShell");
    return name;
}

QString layerName(RouteLayer layer)
{
    switch (layer) {
    case RouteLayer::Branch:
        return QStringLiteral("branch");
    case RouteLayer::Chrome:
        return QStringLiteral("chrome");
    case RouteLayer::Window:
        return QStringLiteral("window");
    }
    return {};
}

} // namespace

QVariantMap RouteEntry::toVariant() const
{
    return QVariantMap{
        {QStringLiteral("key"), key},
        {QStringLiteral("name"), name},
        {QStringLiteral("pattern"), pattern},
        {QStringLiteral("location"), location},
        {QStringLiteral("path"), path},
        {QStringLiteral("layer"), layerName(layer)},
        {QStringLiteral("pathParams"), pathParams},
        {QStringLiteral("queryParams"), queryParams},
        {QStringLiteral("args"), args},
        {QStringLiteral("extra"), extra},
    };
}

AppRouter::AppRouter(const QString &initialLocation, AdminCheck isAdmin, QObject *parent)
    : Navigator(parent), m_isAdmin(std::move(isAdmin))
{
    go(initialLocation);
}

AppRouter::Resolved AppRouter::resolve(const QString &location) const
{
    Resolved r;
    r.location = redirectLocation(location);
    r.match = matchLocation(r.location);
    if (r.match && r.match->route->adminOnly && !(m_isAdmin && m_isAdmin())) {
        r.location = QStringLiteral("/chat");
        r.match = matchLocation(r.location);
    }
    return r;
}

RouteEntry AppRouter::makeEntry(const Resolved &r, const QVariant &extra)
{
    RouteEntry e;
    e.key = m_nextKey++;
    e.location = r.location;
    e.extra = extra;
    if (!r.match) {
        e.name = QStringLiteral("RouterErrorPage");
        e.path = Location::parse(r.location).path;
        e.layer = RouteLayer::Window;
        e.args.insert(QStringLiteral("location"), r.location);
        return e;
    }
    e.name = r.match->route->page;
    e.pattern = r.match->route->pattern;
    e.path = r.match->path;
    e.layer = r.match->route->layer;
    e.pathParams = r.match->pathParams;
    e.queryParams = r.match->queryParams;
    e.args = r.match->args;
    if (e.layer == RouteLayer::Branch)
        e.args.insert(QStringLiteral("branch"), r.match->route->branch);
    return e;
}

qsizetype AppRouter::shellIndex() const
{
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        if (m_stack.at(i).name == shellPageName() && m_stack.at(i).layer == RouteLayer::Branch)
            return i;
    }
    return -1;
}

// Puts a branch page into the shell entry. A branch that already shows its route keeps its page
// (and its key, so the view keeps the page's state); only the location, parameters and extra change.
void AppRouter::showBranch(RouteEntry &shell, const RouteEntry &page)
{
    const int branch = page.args.value(QStringLiteral("branch")).toInt();
    RouteEntry kept = page;
    if (m_branches.at(branch))
        kept.key = m_branches.at(branch)->key;
    m_branches.at(branch) = kept;
    shell.location = kept.location;
    shell.path = kept.path;
    shell.pattern = kept.pattern;
    shell.queryParams = kept.queryParams;
    shell.extra = kept.extra;
    shell.args.insert(QStringLiteral("branch"), branch);
}

void AppRouter::setStack(QList<RouteEntry> stack)
{
    const int branchBefore = currentBranch();
    const QStringList locationsBefore = branchLocations();
    m_stack = std::move(stack);
    if (shellIndex() < 0)
        m_branches = {};
    Q_EMIT pagesChanged();
    if (currentBranch() != branchBefore || branchLocations() != locationsBefore)
        Q_EMIT branchChanged();
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    const RouteEntry page = makeEntry(resolve(location), extra);
    if (page.layer != RouteLayer::Branch) {
        setStack({page});
        return;
    }
    const qsizetype at = shellIndex();
    RouteEntry shell;
    if (at >= 0) {
        shell = m_stack.at(at);
    } else {
        m_branches = {};
        shell.key = m_nextKey++;
        shell.name = shellPageName();
        shell.layer = RouteLayer::Branch;
    }
    showBranch(shell, page);
    setStack({shell});
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    const RouteEntry page = makeEntry(resolve(location), extra);
    QList<RouteEntry> stack = m_stack;
    if (page.layer != RouteLayer::Branch) {
        stack.append(page);
        setStack(std::move(stack));
        return;
    }
    // The shell exists once: a branch location pushed while it is on the stack returns to it and
    // shows that branch.
    const qsizetype at = shellIndex();
    if (at >= 0) {
        stack.resize(at + 1);
        showBranch(stack[at], page);
    } else {
        m_branches = {};
        RouteEntry shell;
        shell.key = m_nextKey++;
        shell.name = shellPageName();
        shell.layer = RouteLayer::Branch;
        showBranch(shell, page);
        stack.append(shell);
    }
    setStack(std::move(stack));
}

bool AppRouter::pop()
{
    if (m_stack.size() <= 1)
        return false;
    QList<RouteEntry> stack = m_stack;
    stack.removeLast();
    setStack(std::move(stack));
    return true;
}

bool AppRouter::remove(const QString &location)
{
    if (m_stack.size() <= 1)
        return false;
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack.at(i).location != location)
            continue;
        QList<RouteEntry> stack = m_stack;
        stack.removeAt(i);
        setStack(std::move(stack));
        return true;
    }
    return false;
}

bool AppRouter::canGoBack() const
{
    return canPop() || (m_stack.size() == 1 && m_stack.constFirst().layer == RouteLayer::Chrome);
}

bool AppRouter::back()
{
    if (pop())
        return true;
    if (!canGoBack())
        return false;
    goBranch(int(ShellBranch::Settings));
    return true;
}

void AppRouter::goBranch(int index, bool initialLocation)
{
    if (index < 0 || index >= kShellBranchCount)
        return;
    const std::optional<RouteEntry> &last = m_branches.at(index);
    if (!initialLocation && last && shellIndex() >= 0)
        go(last->location, last->extra);
    else
        go(branchPath(index));
}

void AppRouter::recheckAccess()
{
    if (m_isAdmin && m_isAdmin())
        return;
    m_branches.at(int(ShellBranch::Admin)).reset();
    if (currentBranch() == int(ShellBranch::Admin))
        go(QStringLiteral("/chat"));
}

QVariantList AppRouter::pages() const
{
    QVariantList out;
    out.reserve(m_stack.size());
    for (const RouteEntry &e : m_stack) {
        QVariantMap map = e.toVariant();
        if (e.name == shellPageName() && e.layer == RouteLayer::Branch) {
            QVariantList branchPages;
            for (const auto &b : m_branches)
                branchPages.append(b ? QVariant(b->toVariant()) : QVariant());
            QVariantMap args = map.value(QStringLiteral("args")).toMap();
            args.insert(QStringLiteral("branchPages"), branchPages);
            map.insert(QStringLiteral("args"), args);
        }
        out.append(map);
    }
    return out;
}

QString AppRouter::currentLocation() const
{
    return m_stack.isEmpty() ? QString() : m_stack.constLast().location;
}

QString AppRouter::currentPath() const
{
    return m_stack.isEmpty() ? QString() : m_stack.constLast().path;
}

int AppRouter::currentBranch() const
{
    const qsizetype at = shellIndex();
    return at < 0 ? -1 : m_stack.at(at).args.value(QStringLiteral("branch"), -1).toInt();
}

QStringList AppRouter::branchLocations() const
{
    QStringList out;
    for (const auto &b : m_branches)
        out.append(b ? b->location : QString());
    return out;
}

} // namespace kv
