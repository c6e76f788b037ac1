/*
 * Answers the frame's layout and navigation questions from the arguments and the header's
 * constants alone, except pageTitle(), which looks in PageRegistry. Paths are compared as plain
 * text. A width that is not finite gives the starting width or a plain false, so a NaN from a view
 * does not spread into the layout.
 */
#include "frame_logic.h"

#include "app/app_features.h"
#include "app/frame.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kv::frame {

int railSelectedIndex(const QString &path)
{
    struct Prefix
    {
        const char *prefix;
        int index;
    };
    static constexpr Prefix prefixes[] = {
        {"/notifications", 0}, {"/tasks", 2},       {"/documents", 3}, {"/settings", 4},
        {"/admin", 5},         {"/call-panel", 6},  {"/chat", 1},      {"/group-info", 1},
        {"/search", 1},        {"/create-group", 1},
    };
    // No prefix here begins another, so the table's order does not affect the result.
    // "/call/incoming/7" misses "/call-panel" and gives -1.
    for (const Prefix &p : prefixes) {
        if (path.startsWith(QLatin1String(p.prefix)))
            return p.index;
    }
    return -1;
}

bool isTaskEdit(const QString &path)
{
    return path.startsWith(u"/tasks/") && path.endsWith(u"/edit");
}

bool showsTaskSaveSlot(const QString &path)
{
    return path == u"/tasks/new" || isTaskEdit(path);
}

bool hasBackAction(const QString &path)
{
    return path == u"/tasks/new" || path == u"/whats-new" || isTaskEdit(path);
}

bool chromeFramesPage(double width, const QString &path)
{
    return std::isfinite(width) && width >= 900.0 && path != u"/alarm";
}

int narrowTabForBranch(int branch)
{
    // Branch 5 sits at position 3 and gives tab 3; branch 4 is not in the array and gives 0.
    const auto it = std::find(kNarrowTabBranches.begin(), kNarrowTabBranches.end(), branch);
    return it == kNarrowTabBranches.end() ? 0 : int(it - kNarrowTabBranches.begin());
}

int branchForNarrowTab(int tab)
{
    return tab >= 0 && tab < int(kNarrowTabBranches.size()) ? kNarrowTabBranches[size_t(tab)] : -1;
}

double clampMasterWidth(double width)
{
    // The finite test is needed because std::clamp would hand a NaN back; infinity also becomes
    // 360, not 560.
    return std::clamp(std::isfinite(width) ? width : kMasterWidth, kMasterMin, kMasterMax);
}

bool isMasterAtMin(double width)
{
    return std::abs(width - kMasterMin) < 2.0;
}

double clampSidePanelWidth(double width)
{
    return std::clamp(std::isfinite(width) ? width : kSidePanelWidth, kSidePanelMin, kSidePanelMax);
}

QString lastWord(const QString &displayName)
{
    const QStringList words = displayName.split(QLatin1Char(' '));
    return words.isEmpty() ? QString() : words.constLast();
}

int launcherBadgeCount(int chatUnread, int taskCount)
{
    // Each count is raised to 0 before adding, so -3 and 5 give 5, not 2.
    return std::max(0, std::max(0, chatUnread) + std::max(0, taskCount));
}

QString appVersionText(const QString &version, const QString &buildNumber)
{
    if (version.isEmpty())
        return {};
    return QLatin1Char('v') + version + QLatin1Char('+') + (buildNumber.isEmpty() ? QStringLiteral("0") : buildNumber);
}

QString pageTitle(const QString &pageName)
{
    return PageRegistry::pageTitle(pageName).value_or(QStringLiteral("Kestrovane"));
}

} // namespace kv::frame
