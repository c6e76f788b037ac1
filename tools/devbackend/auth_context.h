#pragma once

#include <QString>

namespace kv::devbackend {

// Who is asking: taken from the bearer token (or the anon key when there is none).
struct AuthContext
{
    QString uid;   // empty for the anon role
    QString role;  // "anon", "authenticated" or "service_role"
    QString email;
    QString sessionId;

    bool isUser() const { return !uid.isEmpty() && role == QLatin1String("authenticated"); }
    bool isService() const { return role == QLatin1String("service_role"); }
};

} // namespace kv::devbackend
