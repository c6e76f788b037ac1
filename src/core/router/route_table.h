#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kv {

// Where a route's page is shown.
enum class RouteLayer {
    Branch, // one of the seven branches of the shell, inside the desktop chrome
    Chrome, // a page inside the desktop chrome, mostly pushed above the shell
    Window, // a page covering the whole window, outside the chrome and the shell
};

// The branches of the shell, by index.
enum class ShellBranch {
    Notifications = 0,
    Chat = 1,
    Tasks = 2,
    Settings = 3,
    Admin = 4,
    Documents = 5,
    CallPanel = 6,
};
inline constexpr int kShellBranchCount = 7;

// A location split into its path and its query. Query names and values are decoded exactly once
// ("+" is a space, then percent escapes); the fragment is dropped.
struct Location
{
    QString path;
    QVariantMap query; // text values; for a repeated name the last one counts

    static Location parse(const QString &location);
};

// One route of the table.
struct RouteDef
{
    QString pattern; // "/chat/:groupId"
    QString page;    // the page the route shows, e.g. "ChatRoomPage"
    RouteLayer layer = RouteLayer::Chrome;
    int branch = -1; // branch index for RouteLayer::Branch
    bool adminOnly = false;
};

// A location matched against the route table.
struct RouteMatch
{
    const RouteDef *route = nullptr;
    QString path;
    QVariantMap pathParams;  // as they stand in the location
    QVariantMap queryParams; // decoded once
    QVariantMap args;        // what the page receives, by the route's rules (absent values are null)
};

// Every route in matching order: the seven branches, the routes inside the chrome, the full-window
// routes. A literal route ("/tasks/new") comes before the parameter route beside it ("/tasks/:taskId").
const QList<RouteDef> &routeTable();

// The route table's answer for a location, or nothing when no route matches it. The path must be
// absolute; a trailing "/" is ignored; matching is case-sensitive and a parameter never matches an
// empty segment.
std::optional<RouteMatch> matchLocation(const QString &location);

// The one redirect: a location whose path is exactly "/" goes to "/chat". Anything else is returned
// as it stands.
QString redirectLocation(const QString &location);

// The location of a branch's only route ("/chat" for ShellBranch::Chat).
QString branchPath(int branch);

} // namespace kv
