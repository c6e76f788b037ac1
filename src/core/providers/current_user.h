#pragma once

#include "models/profile.h"
#include "state/provider.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// Who is signed in, as the rest of the program sees it. The sign-in feature owns the state and feeds
// it here (setCurrentUserSource at start-up), so that nothing outside that feature depends on it.
class CurrentUserSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The signed-in user's id, or "" when nobody is signed in.
    virtual QString currentUserId() const = 0;
    // The signed-in user's profile, or none (signed out, or not loaded yet).
    virtual std::optional<Profile> currentProfile() const = 0;

Q_SIGNALS:
    // After any change that may have changed the id or the profile.
    void currentUserChanged();
};

// How a container obtains the source (the sign-in feature's controller, watched through `ref`).
using CurrentUserSourceBuild = std::function<std::shared_ptr<CurrentUserSource>(Ref &ref)>;
// Set once at start-up, before any provider reads the current user. Until then nobody is signed in.
void setCurrentUserSource(CurrentUserSourceBuild build);

// The signed-in user's id, or an empty string when nobody is signed in. Only a change of user gives
// watchers a new value (a token refresh rebuilds nothing).
extern const Provider<QString> currentUserIdProvider;

// The signed-in user's profile, or none (signed out, or not loaded yet). Watchers get a new value only
// when the profile changes.
extern const Provider<std::optional<Profile>> currentProfileProvider;

} // namespace kv
