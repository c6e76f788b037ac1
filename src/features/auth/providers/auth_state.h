#pragma once

#include "models/profile.h"
#include "supabase/session.h"

#include <optional>

namespace kv {

// Who is signed in: the backend session, the user's profile, and whether that is still being worked
// out (restoring, re-login, loading the profile). The root view shows a splash while isLoading, the
// login page without a session, the application otherwise.
class AuthState
{
public:
    AuthState() = default; // signed out
    AuthState(std::optional<supabase::Session> session, std::optional<Profile> profile, bool isLoading);

    static AuthState signedOut() { return AuthState(); }

    const std::optional<supabase::Session> &session() const { return m_session; }
    const std::optional<Profile> &profile() const { return m_profile; }
    bool isLoading() const { return m_isLoading; }

    // The session user's id, or "" without a session.
    QString userId() const { return m_session ? m_session->userId() : QString(); }

    // An absent argument keeps the current value (so this cannot clear a field).
    AuthState copyWith(std::optional<supabase::Session> session = std::nullopt,
                       std::optional<Profile> profile = std::nullopt,
                       std::optional<bool> isLoading = std::nullopt) const;

private:
    std::optional<supabase::Session> m_session;
    std::optional<Profile> m_profile;
    bool m_isLoading = false;
};

} // namespace kv
