#pragma once

#include <QString>

namespace kv::supabase {

// PKCE (RFC 7636) for GoTrue's code flow.
// A verifier of 56 characters from the unreserved alphabet, drawn from a secure random source.
QString generateCodeVerifier();
// base64url(SHA-256(verifier)) without padding.
QString codeChallenge(const QString &verifier);
// The method name GoTrue expects next to a SHA-256 challenge.
inline QString codeChallengeMethod()
{
    return QStringLiteral("s256");
}

} // namespace kv::supabase
