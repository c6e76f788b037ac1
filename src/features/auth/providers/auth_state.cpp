#include "features/auth/providers/auth_state.h"

namespace kv {

AuthState::AuthState(std::optional<supabase::Session> session, std::optional<Profile> profile, bool isLoading)
    : m_session(std::move(session)), m_profile(std::move(profile)), m_isLoading(isLoading)
{
}

AuthState AuthState::copyWith(std::optional<supabase::Session> session, std::optional<Profile> profile,
                              std::optional<bool> isLoading) const
{
    return AuthState(session ? std::move(session) : m_session, profile ? std::move(profile) : m_profile,
                     isLoading.value_or(m_isLoading));
}

} // namespace kv
