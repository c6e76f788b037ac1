#include "services/push/push_service.h"

#include "services/navigation/navigator.h"
#include "services/push/desktop_notifications.h"
#include "services/sound/asset_directory.h"
#include "services/sound/sound_fx.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/responsive.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>

namespace kv {

namespace {

constexpr QStringView kLogPrefix = u"PushService: ";

struct PushState
{
    DesktopNotifications *plugin = nullptr;
    bool initialized = false;
    QPointer<Navigator> navigator;
    bool navigatorAttached = false; // a navigator was attached (it may have gone since)
    std::optional<QString> pendingPayload;
    std::optional<QString> pendingRoute;
    ProviderContainer *container = nullptr;
    QSet<QString> shownIncomingCallIds;
    std::function<void()> raiseWindow;
    std::function<std::optional<double>()> windowWidth;
    std::function<void(ProviderContainer &, const QString &)> selectTask;
};

PushState &state()
{
    static PushState s;
    return s;
}

QHash<QString, PushService::TapHandler> &tapHandlers()
{
    static QHash<QString, PushService::TapHandler> handlers;
    return handlers;
}

void deletePlugin()
{
    delete state().plugin;
    state().plugin = nullptr;
    state().initialized = false;
}

DesktopNotifications *plugin()
{
    PushState &s = state();
    if (!s.plugin) {
        static bool routineAdded = false;
        if (!routineAdded) {
            routineAdded = true;
            qAddPostRoutine(deletePlugin);
        }
        DesktopNotifications::Settings settings{PushService::kAppName, assetPath(PushService::kIconAsset),
                                                PushService::kDefaultActionLabel};
        s.plugin = new DesktopNotifications(QDBusConnection::sessionBus(), settings);
        QObject::connect(s.plugin, &DesktopNotifications::activated, s.plugin,
                         [](const QString &payload) { PushService::handleTap(payload); });
    }
    return s.plugin;
}

QCoro::Task<Result<void>> initLocalNotifications()
{
    if (state().initialized)
        co_return Result<void>();
    DesktopNotifications *p = plugin();
    const Result<void> r = co_await p->initialize();
    if (r.ok() && state().plugin == p)
        state().initialized = true;
    co_return r;
}

QString dingAsset(bool isMention)
{
    return isMention ? QStringLiteral("sounds/mention.mp3") : QStringLiteral("sounds/mess.mp3");
}

QString taskPayload(const QString &taskId)
{
    return QStringLiteral("task:") + taskId;
}

QString testTitle()
{
    return QStringLiteral("Kestrovane");
}

QString testBody()
{
    return QStringLiteral("Thông báo thử — nếu bạn thấy dòng này thì thông báo đã hoạt động.");
}

QString testHint()
{
    return QStringLiteral("Đã gửi thông báo thử. Nếu không thấy banner, kiểm tra Trung tâm thông báo (góc phải trên) "
                          "và chế độ Tập trung / Không làm phiền.");
}

bool isWideWindow()
{
    const auto &width = state().windowWidth;
    const std::optional<double> w = width ? width() : std::nullopt;
    return w && isWideLayout(*w);
}

void route(const QString &payload)
{
    PushState &s = state();
    Navigator *navigator = s.navigator;
    if (!navigator)
        return;
    // The longest registered prefix that the payload begins with; the empty prefix matches anything.
    const auto &handlers = tapHandlers();
    const PushService::TapHandler *best = nullptr;
    qsizetype bestLength = -1;
    for (auto it = handlers.cbegin(); it != handlers.cend(); ++it) {
        if (it.key().size() > bestLength && payload.startsWith(it.key())) {
            best = &it.value();
            bestLength = it.key().size();
        }
    }
    if (!best || !*best) {
        logLine(kLogPrefix, QStringLiteral("không có cách mở thông báo này (bỏ qua)"));
        return;
    }
    (*best)(PushService::TapTarget{*navigator, s.container, isWideWindow()}, payload.mid(bestLength));
}

// Routing never happens inside a build: it runs after the current turn, when a navigator is attached.
void navigate(const QString &payload)
{
    clock().schedule(0, [payload] { route(payload); });
}

void pushWhatsNewLater()
{
    clock().schedule(0, [] {
        if (Navigator *navigator = state().navigator)
            navigator->push(QStringLiteral("/whats-new"));
    });
}

void logInit()
{
    logLine(kLogPrefix, QStringLiteral("nền tảng không hỗ trợ FCM — chỉ dùng thông báo cục bộ."));
}

supabase::PostgrestQuery deleteTokensQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    supabase::PostgrestQuery q = c.from(QStringLiteral("device_tokens"));
    q.remove().eq(QStringLiteral("user_id"), userId).in(QStringLiteral("device_name"), {PushService::kDeviceName});
    return q;
}

void logUnregisterFailure(const QString &error)
{
    logLine(kLogPrefix, QStringLiteral("unregisterToken (xoá DB) lỗi: ") + error);
}

QString clientMissing()
{
    return QStringLiteral("máy chủ chưa được khởi tạo");
}

} // namespace

QCoro::Task<Result<void>> PushService::init()
{
    const Result<void> r = co_await initLocalNotifications();
    logInit();
    co_return r;
}

QCoro::Task<Result<void>> PushService::showLocalMessage(QString title, QString body, QString groupId, bool isMention)
{
    const Result<void> ready = co_await initLocalNotifications();
    if (!ready.ok())
        co_return ready;
    const int id = newNotificationId();
    const NotificationDetails details = NotificationDetails::inAppMessage();
    const Result<void> shown = co_await plugin()->show(id, title, body, details, groupId);
    if (!shown.ok())
        co_return shown;
    dingPlayer().play(dingAsset(isMention));
    co_return Result<void>();
}

QCoro::Task<Result<void>> PushService::showTaskNotification(QString title, QString body, QString taskId)
{
    const Result<void> ready = co_await initLocalNotifications();
    if (!ready.ok())
        co_return ready;
    const int id = newNotificationId();
    const NotificationDetails details = NotificationDetails::message();
    const QString payload = taskPayload(taskId);
    const Result<void> shown = co_await plugin()->show(id, title, body, details, payload);
    co_return shown;
}

QCoro::Task<Result<QString>> PushService::showTestNotification()
{
    const Result<void> ready = co_await initLocalNotifications();
    if (!ready.ok())
        co_return ready.error();
    const NotificationDetails details = NotificationDetails::message();
    const QString title = testTitle();
    const QString body = testBody();
    const Result<void> shown = co_await plugin()->show(kTestNotificationId, title, body, details, QString());
    if (!shown.ok())
        co_return shown.error();
    co_return testHint();
}

QCoro::Task<> PushService::cancelAlarm()
{
    if (DesktopNotifications *p = state().plugin)
        co_await p->cancel(kAlarmNotificationId);
}

QCoro::Task<> PushService::cancelCall()
{
    if (DesktopNotifications *p = state().plugin)
        co_await p->cancel(kIncomingCallNotificationId);
}

QCoro::Task<> PushService::unregisterToken(QString userId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c) {
        logUnregisterFailure(clientMissing());
        co_return;
    }
    const supabase::PostgrestQuery q = deleteTokensQuery(*c, userId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        logUnregisterFailure(r.error().toString());
}

void PushService::setTapHandler(const QString &prefix, TapHandler handler)
{
    tapHandlers().insert(prefix, std::move(handler));
}

void PushService::attachNavigator(Navigator *navigator)
{
    PushState &s = state();
    if (s.navigatorAttached && s.navigator == navigator)
        return;
    s.navigator = navigator;
    s.navigatorAttached = navigator != nullptr;
    if (!navigator)
        return;
    if (s.pendingPayload) {
        const QString payload = *std::exchange(s.pendingPayload, std::nullopt);
        navigate(payload);
    }
    if (s.pendingRoute) {
        s.pendingRoute.reset();
        pushWhatsNewLater();
    }
}

void PushService::openWhatsNew()
{
    PushState &s = state();
    if (!s.navigator) {
        s.pendingRoute = QStringLiteral("/whats-new");
        return;
    }
    pushWhatsNewLater();
}

QCoro::Task<std::optional<QString>> PushService::darwinPermissionStatus()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PushService::macosAuthorizationStatus()
{
    co_return std::nullopt;
}

void PushService::setContainer(ProviderContainer *container)
{
    state().container = container;
}

ProviderContainer *PushService::container()
{
    return state().container;
}

QSet<QString> &PushService::shownIncomingCallIds()
{
    return state().shownIncomingCallIds;
}

void PushService::handleTap(const QString &payload)
{
    PushState &s = state();
    if (s.raiseWindow)
        s.raiseWindow();
    if (payload.isEmpty())
        return;
    if (!s.navigator) {
        s.pendingPayload = payload;
        return;
    }
    navigate(payload);
}

int PushService::newNotificationId()
{
    return int(clock().nowMs() % (qint64(1) << 30));
}

SoundFx &PushService::dingPlayer()
{
    static SoundFx player;
    return player;
}

void PushService::setWindowRaiser(std::function<void()> raise)
{
    state().raiseWindow = std::move(raise);
}

void PushService::setWindowWidthSource(std::function<std::optional<double>()> width)
{
    state().windowWidth = std::move(width);
}

void PushService::setTaskSelector(std::function<void(ProviderContainer &, const QString &)> select)
{
    state().selectTask = std::move(select);
}

const std::function<void(ProviderContainer &, const QString &)> &PushService::taskSelector()
{
    return state().selectTask;
}

DesktopNotifications *PushService::notifications()
{
    return state().initialized ? state().plugin : nullptr;
}

void PushService::resetForTesting()
{
    deletePlugin();
    state() = PushState{};
}

} // namespace kv
