#include "router/route_table.h"

#include <QUrl>

namespace kv {

namespace {

RouteDef branchRoute(const char *path, const char *page, ShellBranch branch, bool adminOnly = false)
{
    return RouteDef{QString::fromLatin1(path), QString::fromLatin1(page), RouteLayer::Branch, int(branch), adminOnly};
}

RouteDef chromeRoute(const char *path, const char *page)
{
    return RouteDef{QString::fromLatin1(path), QString::fromLatin1(page), RouteLayer::Chrome, -1, false};
}

RouteDef windowRoute(const char *path, const char *page)
{
    return RouteDef{QString::fromLatin1(path), QString::fromLatin1(page), RouteLayer::Window, -1, false};
}

QList<RouteDef> buildTable()
{
    return {
        branchRoute("/notifications", "NotificationsPage", ShellBranch::Notifications),
        branchRoute("/chat", "ChatListPage", ShellBranch::Chat),
        branchRoute("/tasks", "TasksPage", ShellBranch::Tasks),
        branchRoute("/settings", "MoreTab", ShellBranch::Settings),
        branchRoute("/admin", "AdminPage", ShellBranch::Admin, true),
        branchRoute("/documents", "DocumentsPage", ShellBranch::Documents),
        branchRoute("/call-panel", "CallPanelPage", ShellBranch::CallPanel),

        chromeRoute("/chat/:groupId", "ChatRoomPage"),
        chromeRoute("/chat/:groupId/topic/:postId", "TopicDetailPage"),
        chromeRoute("/search", "SearchPage"),
        chromeRoute("/inbox", "SystemNotificationsPage"),
        chromeRoute("/create-group", "CreateGroupPage"),
        chromeRoute("/group-info/:groupId", "GroupInfoPage"),
        chromeRoute("/bot-stats/:groupId", "BotStatsPage"),
        chromeRoute("/chat-media/:groupId", "ChatMediaPage"),
        chromeRoute("/leaves", "LeavesPage"),
        chromeRoute("/leaves/new", "LeaveFormPage"),
        chromeRoute("/leaves/:id", "LeaveDetailPage"),
        chromeRoute("/calendar", "CalendarPage"),
        chromeRoute("/calendar/new", "EventFormPage"),
        chromeRoute("/calendar/:id/edit", "EventFormPage"),
        chromeRoute("/calendar/:id", "EventDetailPage"),
        chromeRoute("/duty-roster/:id/edit", "EventFormPage"),
        chromeRoute("/duty-roster/:id/report", "DutyRosterReportPage"),
        chromeRoute("/duty-roster/:id", "DutyRosterDetailPage"),
        chromeRoute("/tasks/new", "TaskFormPage"),
        chromeRoute("/tasks/:taskId/edit", "TaskFormPage"),
        chromeRoute("/tasks/:taskId", "TaskDetailPage"),
        chromeRoute("/tasks/:taskId/view-html", "TaskHtmlViewerPage"),
        chromeRoute("/view-html", "TaskHtmlViewerPage"),
        chromeRoute("/settings/all", "SettingsPage"),
        chromeRoute("/settings/profile", "ProfilePage"),
        chromeRoute("/settings/notifications", "NotificationSettingsPage"),
        chromeRoute("/settings/members", "MembersPage"),
        chromeRoute("/settings/network-debug", "NetworkDebugPage"),
        chromeRoute("/whats-new", "WhatsNewPage"),
        chromeRoute("/assistant/cai-dat", "AgentSettingsPage"),
        chromeRoute("/assistant", "TroLyAiPage"),

        windowRoute("/alarm", "AlarmScreen"),
        windowRoute("/buzz", "BuzzScreen"),
        windowRoute("/call", "CallPage"),
        windowRoute("/call/incoming/:callId", "IncomingCallPage"),
        windowRoute("/send-images", "SendImagePreviewPage"),
        windowRoute("/video-player", "VideoPlayerPage"),
    };
}

QString decodeQueryComponent(QStringView part)
{
    QString text = part.toString();
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The path without a trailing "/" (the root stays "/").
QString canonicalPath(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool matchPattern(const QString &pattern, const QString &path, QVariantMap &params)
{
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    if (want.size() != have.size())
        return false;
    QVariantMap found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString &w = want.at(i);
        const QString &h = have.at(i);
        if (w.startsWith(QLatin1Char(':'))) {
            if (h.isEmpty())
                return false;
            found.insert(w.mid(1), h);
        } else if (w != h) {
            return false;
        }
    }
    params = found;
    return true;
}

QVariant queryOrNull(const QVariantMap &query, const QString &name)
{
    return query.contains(name) ? query.value(name) : QVariant();
}

// The parameters each page receives, by the rules of its route.
QVariantMap pageArgs(const RouteDef &route, const QVariantMap &pathParams, const QVariantMap &query)
{
    QVariantMap args = pathParams;
    const QString &p = route.pattern;
    const auto q = [&](const char *name) { return queryOrNull(query, QString::fromLatin1(name)); };

    if (p == u"/chat/:groupId") {
        args.insert(QStringLiteral("jumpTo"), q("jumpTo"));
        args.insert(QStringLiteral("search"), q("search"));
        args.insert(QStringLiteral("embedded"), false);
    } else if (p == u"/group-info/:groupId" || p == u"/tasks/:taskId") {
        args.insert(QStringLiteral("embedded"), false);
    } else if (p == u"/search") {
        args.insert(QStringLiteral("groupId"), q("groupId"));
    } else if (p == u"/create-group") {
        const QString type = query.value(QStringLiteral("type")).toString();
        args.insert(QStringLiteral("type"), type == u"bot" || type == u"topic" ? type : QStringLiteral("normal"));
    } else if (p == u"/chat-media/:groupId") {
        bool ok = false;
        const int tab = query.value(QStringLiteral("tab")).toString().toInt(&ok);
        args.insert(QStringLiteral("tab"), ok ? tab : 0);
    } else if (p == u"/video-player") {
        args.insert(QStringLiteral("url"), query.value(QStringLiteral("url"), QString()).toString());
        args.insert(QStringLiteral("name"), query.value(QStringLiteral("name"), QString()).toString());
        args.insert(QStringLiteral("size"), query.value(QStringLiteral("size"), QString()).toString().toLongLong());
    } else if (p == u"/calendar/new") {
        args.insert(QStringLiteral("mode"), QStringLiteral("newEvent"));
    } else if (p == u"/calendar/:id/edit") {
        args.insert(QStringLiteral("mode"), QStringLiteral("editEvent"));
    } else if (p == u"/duty-roster/:id/edit") {
        args.insert(QStringLiteral("mode"), QStringLiteral("editDutyRoster"));
    } else if (p == u"/tasks/new") {
        args.insert(QStringLiteral("taskId"), QVariant());
    } else if (p == u"/tasks/:taskId/view-html" || p == u"/view-html") {
        if (!args.contains(QStringLiteral("taskId")))
            args.insert(QStringLiteral("taskId"), QVariant());
        args.insert(QStringLiteral("url"), query.value(QStringLiteral("url"), QString()).toString());
        args.insert(QStringLiteral("name"), q("name"));
    }
    return args;
}

} // namespace

Location Location::parse(const QString &location)
{
    Location out;
    QStringView rest(location);
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest = rest.left(hash);
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    out.path = (mark >= 0 ? rest.left(mark) : rest).toString();
    if (mark < 0)
        return out;
    for (QStringView pair : rest.mid(mark + 1).split(QLatin1Char('&'))) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = decodeQueryComponent(eq >= 0 ? pair.left(eq) : pair);
        const QString value = eq >= 0 ? decodeQueryComponent(pair.mid(eq + 1)) : QString();
        out.query.insert(name, value);
    }
    return out;
}

const QList<RouteDef> &routeTable()
{
    static const QList<RouteDef> table = buildTable();
    return table;
}

std::optional<RouteMatch> matchLocation(const QString &location)
{
    const Location loc = Location::parse(location);
    if (!loc.path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString path = canonicalPath(loc.path);
    for (const RouteDef &route : routeTable()) {
        QVariantMap params;
        if (!matchPattern(route.pattern, path, params))
            continue;
        RouteMatch m;
        m.route = &route;
        m.path = path;
        m.pathParams = params;
        m.queryParams = loc.query;
        m.args = pageArgs(route, params, loc.query);
        return m;
    }
    return std::nullopt;
}

QString redirectLocation(const QString &location)
{
    if (Location::parse(location).path == u"/")
        return QStringLiteral("/chat");
    return location;
}

QString branchPath(int branch)
{
    for (const RouteDef &route : routeTable()) {
        if (route.layer == RouteLayer::Branch && route.branch == branch)
            return route.pattern;
    }
    return {};
}

} // namespace kv
