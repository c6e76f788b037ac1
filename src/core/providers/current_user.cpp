#include "providers/current_user.h"

namespace kv {

namespace {

CurrentUserSourceBuild &sourceBuild()
{
    static CurrentUserSourceBuild build;
    return build;
}

// The source as a provider, so that the current-user providers rebuild when it is replaced.
const Provider<CurrentUserSource> currentUserSourceProvider{
    QStringLiteral("currentUserSourceProvider"), [](Ref &ref) -> std::shared_ptr<CurrentUserSource> {
        const CurrentUserSourceBuild &build = sourceBuild();
        return build ? build(ref) : nullptr;
    }};

// A provider whose value is one part of the source's state, replaced only when that part changes, so
// that the rest of the state can change without rebuilding the watchers.
template<typename T>
std::shared_ptr<T> followSource(Ref &ref, T (*part)(const CurrentUserSource &))
{
    const std::shared_ptr<CurrentUserSource> source = ref.watch(currentUserSourceProvider);
    if (!source)
        return std::make_shared<T>();
    auto last = std::make_shared<T>(part(*source));
    const QMetaObject::Connection conn = QObject::connect(
        source.get(), &CurrentUserSource::currentUserChanged, source.get(),
        [ref, part, last, s = source.get()]() mutable {
            T now = part(*s);
            if (now == *last)
                return;
            *last = now;
            ref.setValue(std::make_shared<T>(std::move(now)));
        });
    ref.onDispose([conn] { QObject::disconnect(conn); });
    return std::make_shared<T>(*last);
}

QString userIdOf(const CurrentUserSource &source)
{
    return source.currentUserId();
}

std::optional<Profile> profileOf(const CurrentUserSource &source)
{
    return source.currentProfile();
}

} // namespace

void setCurrentUserSource(CurrentUserSourceBuild build)
{
    sourceBuild() = std::move(build);
}

const Provider<QString> currentUserIdProvider{QStringLiteral("currentUserIdProvider"),
                                              [](Ref &ref) { return followSource<QString>(ref, &userIdOf); }};

const Provider<std::optional<Profile>> currentProfileProvider{
    QStringLiteral("currentProfileProvider"),
    [](Ref &ref) { return followSource<std::optional<Profile>>(ref, &profileOf); }};

} // namespace kv
