#pragma once

#include "router/route_table.h"
#include "services/navigation/navigator.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

namespace kv {

// One page of the router's page stack.
struct RouteEntry
{
    quint64 key = 0;  // stable while the entry stays on the stack; views keep their page by it
    QString name;     // the page to show ("ChatRoomPage"; "AppShell" for the branch shell;
                      // "RouterErrorPage" for a location that matches no route)
    QString pattern;  // the matched route ("/chat/:groupId"); empty for the error page
    QString location; // the location as navigated to (after redirects)
    QString path;
    RouteLayer layer = RouteLayer::Chrome;
    QVariantMap pathParams;
    QVariantMap queryParams;
    QVariantMap args;
    QVariant extra; // in-memory value handed with the navigation; never part of the location

    QVariantMap toVariant() const;
};

// The program's router: maps locations to pages and keeps the page stack.
//
// "go to" a location replaces the whole stack with what the route tree gives for it; "push" puts the
// location's page on top and "pop" returns to what lay below. The seven branches of the shell share
// one stack entry ("AppShell"), which keeps each branch's last location while another branch is shown,
// for as long as the entry stays on the stack. A location that matches no route shows the error page
// ("RouterErrorPage", with the location in its args), whose home button goes to "/".
//
// Every location first passes the redirects: "/" goes to "/chat", and an administrator-only location
// reached by someone who is not an administrator goes to "/chat" as well.
class AppRouter : public kv::Navigator
{
    Q_OBJECT
    Q_PROPERTY(QVariantList pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(QString currentLocation READ currentLocation NOTIFY pagesChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY pagesChanged)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY branchChanged)
    Q_PROPERTY(QStringList branchLocations READ branchLocations NOTIFY branchChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY pagesChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pagesChanged)

public:
    // Whether the signed-in user is an administrator, asked at every navigation. No check means no.
    using AdminCheck = std::function<bool()>;

    explicit AppRouter(const QString &initialLocation, AdminCheck isAdmin = {}, QObject *parent = nullptr);

    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {}) override;
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {}) override;
    // Returns false (and does nothing) when only one page is left.
    Q_INVOKABLE bool pop();
    // Takes the topmost page at `location` off the stack, on top or covered since by another page (a page
    // that closes by itself must not close the one over it). False (nothing done) when no page is there
    // or it is the only page.
    Q_INVOKABLE bool remove(const QString &location);
    // The back action of a narrow window, where no rail or bottom bar shows beside a page inside the
    // chrome: pops, or, for such a page with nothing under it (opened with go(), from the wide window's
    // rail, before the window narrowed), shows the "Khác" branch, where the narrow layout lists it.
    // False (nothing done) when there is no way back: the shell's own pages, a lone full-window page.
    Q_INVOKABLE bool back();
    // Shows a branch of the shell at its last location (or at its route when initialLocation is set
    // or the branch was never shown), keeping the other branches' state.
    Q_INVOKABLE void goBranch(int index, bool initialLocation = false);
    // Applies the access rules again, e.g. after the user's role changed: administrator-only pages are
    // left for "/chat" when the user is no longer an administrator.
    Q_INVOKABLE void recheckAccess();

    const QList<RouteEntry> &stack() const { return m_stack; }
    QVariantList pages() const;
    QString currentLocation() const;
    QString currentPath() const override;
    bool canPop() const { return m_stack.size() > 1; }
    bool canGoBack() const;
    // The shell's current branch, or -1 when the shell is not on the stack.
    int currentBranch() const;
    // Each branch's last location; empty for a branch not shown since the shell entry was made.
    QStringList branchLocations() const;

Q_SIGNALS:
    void pagesChanged();
    void branchChanged();

private:
    struct Resolved
    {
        QString location;
        std::optional<RouteMatch> match;
    };
    Resolved resolve(const QString &location) const;
    RouteEntry makeEntry(const Resolved &r, const QVariant &extra);
    qsizetype shellIndex() const;
    void setStack(QList<RouteEntry> stack);
    void showBranch(RouteEntry &shell, const RouteEntry &page);

    QList<RouteEntry> m_stack;
    // Branch state of the shell entry on the stack: the page each branch shows.
    std::array<std::optional<RouteEntry>, kShellBranchCount> m_branches;
    AdminCheck m_isAdmin;
    quint64 m_nextKey = 1;
};

} // namespace kv
