#pragma once

#include "utils/result.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

class DesktopNotifications;
class Navigator;
class ProviderContainer;
class SoundFx;

// The one place that puts notifications on the desktop (freedesktop notifications on the session bus;
// the remote push service is not started on this platform) and turns a click on one into navigation.
// Static members only; everything runs on the UI thread.
//
// What a click opens is decided by the features: each registers a handler for the payloads that begin
// with its prefix ("task:", "call:", …); a payload no prefix claims goes to the handler of the empty
// prefix (a group id: the chat). An empty payload only raises the window.
class PushService
{
public:
    PushService() = delete;

    static constexpr int kAlarmNotificationId = 911;
    static constexpr int kIncomingCallNotificationId = 912;
    static constexpr int kTestNotificationId = 914;

    // The device name this platform reports for its token rows.
    static inline const QString kDeviceName = QStringLiteral("Unknown");
    static inline const QString kAppName = QStringLiteral("Kestrovane");
    static inline const QString kDefaultActionLabel = QStringLiteral("Mở Kestrovane");
    static inline const QString kIconAsset = QStringLiteral("logo/app_logo.png");

    // Initialises the local notifications. A failure (no session bus) reaches the caller.
    static QCoro::Task<Result<void>> init();

    // A chat message: one notification (a new id, the group id as payload) and then the ding,
    // "sounds/mention.mp3" for a mention, else "sounds/mess.mp3". A failed show plays no ding.
    static QCoro::Task<Result<void>> showLocalMessage(QString title, QString body, QString groupId, bool isMention);
    // A task notification with the payload "task:" + the task id. No ding.
    static QCoro::Task<Result<void>> showTaskNotification(QString title, QString body, QString taskId);
    // Shows the test notification (id 914, empty payload) and answers the hint to show the user.
    static QCoro::Task<Result<QString>> showTestNotification();

    // Withdraw the urgent alarm (911) or the incoming-call notification (912). Never fail, also
    // before init.
    static QCoro::Task<> cancelAlarm();
    static QCoro::Task<> cancelCall();

    // Deletes the user's `device_tokens` rows of this device. Always completes normally: a failure
    // is only logged.
    static QCoro::Task<> unregisterToken(QString userId);

    // What a click handler gets: where to navigate, the routed app's container (may be null) and
    // whether the main window is wide.
    struct TapTarget
    {
        Navigator &navigator;
        ProviderContainer *container = nullptr;
        bool wideWindow = false;
    };
    // Handles the payload's rest after the prefix. Runs after the click's event-loop turn.
    using TapHandler = std::function<void(const TapTarget &target, const QString &rest)>;
    // Registers the handler of a payload prefix; the empty prefix takes what no other prefix claims.
    // The longest matching prefix wins.
    static void setTapHandler(const QString &prefix, TapHandler handler);

    // Gives the service the app's navigator and replays a click or a what's-new request that came while
    // none was attached (only the last click). Attaching the navigator already attached does nothing.
    static void attachNavigator(Navigator *navigator);
    // Opens "/whats-new" now, or once a router is attached.
    static void openWhatsNew();

    // The notification permission of Apple platforms: none here (not blocked).
    static QCoro::Task<std::optional<QString>> darwinPermissionStatus();
    static QCoro::Task<std::optional<QString>> macosAuthorizationStatus();

    // The provider container of the routed app (set by the root component on every build); read by
    // task clicks to select the task on a wide window.
    static void setContainer(ProviderContainer *container);
    static ProviderContainer *container();

    // Calls whose incoming-call page was opened from a click; the page removes its id when it closes.
    static QSet<QString> &shownIncomingCallIds();

    // A click on a notification with this payload: raises the main window, then routes.
    static void handleTap(const QString &payload);

    // Id of a new chat, task or buzz notification: milliseconds since the epoch modulo 2^30.
    static int newNotificationId();

    // The player of the message dings.
    static SoundFx &dingPlayer();

    // ---- what the app frame installs ----
    // Brings the main window to the front.
    static void setWindowRaiser(std::function<void()> raise);
    // The logical width of the main window, or none when there is no window.
    static void setWindowWidthSource(std::function<std::optional<double>()> width);
    // Selects a task in the task list's detail panel through the given container.
    static void setTaskSelector(std::function<void(ProviderContainer &, const QString &taskId)> select);
    static const std::function<void(ProviderContainer &, const QString &taskId)> &taskSelector();

    // The notification client, once initialised (null before).
    static DesktopNotifications *notifications();

    // Tests: forgets the notification client, the navigator, the pending items and the seams (the tap
    // handlers stay: they are the program's wiring, not state).
    static void resetForTesting();
};

// The native incoming-call screen of mobile platforms; nothing on this one.
class CallKitService
{
public:
    CallKitService() = delete;
    static void showIncomingFromData(const QVariantMap &data) { Q_UNUSED(data); }
    static void endIncoming() {}
};

} // namespace kv
