#pragma once

#include <QString>

namespace kv::supabase {

// Where the authentication client keeps the signed-in session between runs. The session text is the
// whole session JSON the client produces (tokens, expiry, user). All calls run on the UI thread.
class SessionStore
{
public:
    virtual ~SessionStore() = default;

    // Called once while the client initialises, before anything else.
    virtual void initialize() = 0;
    // True when a session text is cached.
    virtual bool hasAccessToken() const = 0;
    // The cached session text (the whole JSON, not only the token), or an empty string.
    virtual QString accessToken() const = 0;
    // Called after every authentication event that carries a session (restore, sign-in, refresh).
    // Calls take effect in the order they were made.
    virtual void persistSession(const QString &sessionJson) = 0;
    // Called on sign-out.
    virtual void removePersistedSession() = 0;
};

} // namespace kv::supabase
