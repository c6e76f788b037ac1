#include "providers/current_user.h"

#include "features/auth/providers/auth_controller.h"

namespace kv {

namespace {

// A provider whose value is one part of the controller's state, replaced only when that part
// changes, so that the rest of the state can change without rebuilding the watchers.
template<typename T>
std::shared_ptr<T> followControllerState(Ref &ref, T (*part)(const AuthState &))
{
    const std::shared_ptr<AuthController> controller = ref.watch(authControllerProvider);
    if (!controller)
        return std::make_shared<T>();
    auto last = std::make_shared<T>(part(controller->state()));
    const QMetaObject::Connection conn = QObject::connect(
        controller.get(), &AuthController::stateChanged, controller.get(),
        [ref, part, last, c = controller.get()]() mutable {
            T now = part(c->state());
            if (now == *last)
                return;
            *last = now;
            ref.setValue(std::make_shared<T>(std::move(now)));
        });
    ref.onDispose([conn] { QObject::disconnect(conn); });
    return std::make_shared<T>(*last);
}

QString userIdOf(const AuthState &state)
{
    return state.userId();
}

std::optional<Profile> profileOf(const AuthState &state)
{
    return state.profile();
}

} // namespace

const Provider<QString> currentUserIdProvider{QStringLiteral("currentUserIdProvider"),
                                              [](Ref &ref) { return followControllerState<QString>(ref, &userIdOf); }};

const Provider<std::optional<Profile>> currentProfileProvider{
    QStringLiteral("currentProfileProvider"),
    [](Ref &ref) { return followControllerState<std::optional<Profile>>(ref, &profileOf); }};

} // namespace kv
