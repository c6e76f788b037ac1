#pragma once

#include <QString>

#include <array>

namespace kv::frame {

// The decisions of the app frame (rail, top bar, shell, split view) as plain functions, so that they are
// tested without a scene. The QML views ask them through the `Frame` singleton.

// The navigation rail's selection number for a location path, or -1 for none. The numbers are the
// rail's own (0 bot notifications, 1 chat, 2 tasks, 3 documents, 4 settings, 5 admin, 6 call panel) and
// are found by the first matching prefix.
int railSelectedIndex(const QString &path);

// "/tasks/<id>/edit" (any path that begins with "/tasks/" and ends with "/edit").
bool isTaskEdit(const QString &path);
// Whether the top bar holds the task form's save slot: "/tasks/new" and task-edit paths.
bool showsTaskSaveSlot(const QString &path);
// Whether the top bar shows a back button: "/tasks/new", "/whats-new" and task-edit paths.
bool hasBackAction(const QString &path);
// Whether the desktop chrome frames the page: only on wide windows, and never for "/alarm".
bool chromeFramesPage(double width, const QString &path);

// The narrow bottom bar: five tabs mapped to the branches [0, 1, 2, 5, 3].
inline constexpr std::array<int, 5> kNarrowTabBranches{0, 1, 2, 5, 3};
// The tab of a branch; branches without a tab (admin, call panel) show tab 0 as selected.
int narrowTabForBranch(int branch);
// The branch of a tab, or -1 for a tab that does not exist.
int branchForNarrowTab(int tab);

// The list/detail split of the wide layout.
inline constexpr double kMasterWidth = 360;
inline constexpr double kMasterMin = 220;
inline constexpr double kMasterMax = 560;
inline constexpr double kSidePanelWidth = 340;
inline constexpr double kSidePanelMin = 260;
inline constexpr double kSidePanelMax = 560;
double clampMasterWidth(double width);
// Within 2 px of the minimum: an expand signal then restores the starting width.
bool isMasterAtMin(double width);
double clampSidePanelWidth(double width);

// The last word of a display name split at spaces ("Nguyễn Văn An" → "An"; "Đang tải…" → "tải…").
QString lastWord(const QString &displayName);

// The launcher badge: chat unread plus task count (never the notification channels), never negative.
int launcherBadgeCount(int chatUnread, int taskCount);

// "v" + version + "+" + build number, or empty when the version is unknown.
QString appVersionText(const QString &version, const QString &buildNumber);

// A page's Vietnamese title: the one its feature registered, else the one of the pages still to build,
// else the program's name.
QString pageTitle(const QString &pageName);

} // namespace kv::frame
