#pragma once

#include "state/provider.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace kv {

// Whether the user is looking at the main window now.
enum class AppVisibility { foreground, background, hidden };

// The app's visibility with the moments it last entered and left the foreground (local times).
struct AppVisibilityState
{
    AppVisibility visibility = AppVisibility::foreground;
    std::optional<QDateTime> foregroundSince;  // none only before the first foreground
    std::optional<QDateTime> lastBackgroundAt; // none until the app first leaves the foreground

    bool operator==(const AppVisibilityState &other) const = default;
};

// The application lifecycle states the visibility rules know.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The two inputs of the app's visibility, fed by the main window's code and the tray:
//  - the lifecycle state, derived from the main window (windowStateChanged);
//  - the tray's window-visible flag, false while closing the window has hidden it to the tray.
// Qt on Linux only tells active from inactive, so a minimised or unmapped window counts as hidden,
// and a window that merely lost the focus as inactive (still in the foreground).
class AppVisibilitySource : public QObject
{
    Q_OBJECT
public:
    // The lifecycle state a main window in this state stands for.
    static AppLifecycleState lifecycleFor(bool visible, bool minimized, bool active);

    // Called by the main window whenever it is shown, hidden, minimised, restored, focused or unfocused.
    Q_INVOKABLE void windowStateChanged(bool visible, bool minimized, bool active);
    void reportLifecycleState(AppLifecycleState state);
    // Called by the tray when it hides the window or shows it again.
    Q_INVOKABLE void setTrayWindowVisible(bool visible);

    // None until the window has reported a state.
    std::optional<AppLifecycleState> lifecycleState() const { return m_lifecycle; }
    bool trayWindowVisible() const { return m_trayVisible; }

Q_SIGNALS:
    void lifecycleStateChanged();
    void trayWindowVisibleChanged();

private:
    std::optional<AppLifecycleState> m_lifecycle;
    bool m_trayVisible = true;
};

// The process's source (one exists by default); tests install their own. Not owned; nullptr restores
// the default. The provider binds to the source in force when it is built.
AppVisibilitySource &appVisibilitySource();
void setAppVisibilitySource(AppVisibilitySource *source);

// The main window is resumed: shown and active. No report yet counts as resumed, as the app starts in the
// foreground. What a view shows counts as seen only while this holds.
bool appWindowResumed();

// The visibility the two inputs give: tray flag false → hidden; resumed or inactive → foreground;
// hidden → hidden; paused or detached → background; no state yet → foreground.
AppVisibility computeAppVisibility(std::optional<AppLifecycleState> lifecycle, bool trayWindowVisible);

// The app-wide visibility state. Lives as long as its container; a new value is published only when
// the visibility changes, and the two times change only when the foreground boundary is crossed.
extern const Provider<AppVisibilityState> appVisibilityProvider;

} // namespace kv
