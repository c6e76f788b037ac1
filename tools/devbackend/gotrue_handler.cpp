/*
 * Answers the sign-in side of a Supabase-style backend from memory: it checks credentials, issues
 * signed JWT access tokens with refresh tokens, and ends sessions. handle() picks the endpoint;
 * token() proves the caller by password, refresh token or auth code, and its three grants all
 * finish in session(), which builds the reply. Users, sessions, refresh tokens and auth codes live
 * in separate maps tied together by user id and session id, so whatever removes a user or a
 * session must tidy the others too. An access token counts only while its user, and the session it
 * names, are still in those maps.
 */
#include "gotrue_handler.h"

#include "iso_time.h"
#include "password_hash.h"
#include "table_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>

namespace kv::devbackend {

namespace {
// Returns `bytes` random bytes as URL-safe base64 without padding, so 16 bytes become 22
// characters that need no escaping in JSON or a URL.
QString randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // The buffer starts uninitialized, so every byte has to be written here; bounded(256) yields 0
    // to 255.
    for (auto &b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Takes the token out of the Authorization header, or returns empty when there is none or the
// scheme is another one. The scheme is matched without regard to case: "Bearer abc" gives "abc".
QByteArray bearer(const HttpRequest &request)
{
    const QByteArray auth = request.header("authorization");
    // "bearer " is 7 characters, so a header of 7 or fewer has no room for a token.
    if (auth.size() > 7 && auth.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return auth.mid(7).trimmed();
    return {};
}
} // namespace

// Builds the error body in one of two shapes. A client that sends the API version header gets the
// text code under "code"; one that does not gets the numeric HTTP status there, with the text in
// "error_code" and "msg". Code reading "code" must know which shape it asked for.
HttpReply gotrueError(const HttpRequest &request, int status, const QString &errorCode, const QString &message)
{
    if (!request.header("x-supabase-api-version").isEmpty())
        return HttpReply::json(status, QJsonObject{{QStringLiteral("code"), errorCode}, {QStringLiteral("message"), message}});
    return HttpReply::json(status, QJsonObject{{QStringLiteral("code"), status},
                                               {QStringLiteral("error_code"), errorCode},
                                               {QStringLiteral("msg"), message}});
}

// The store is held by reference and must outlive this handler; the secret both signs and verifies
// the tokens.
GoTrueHandler::GoTrueHandler(TableStore &store, QByteArray jwtSecret) : m_store(store), m_secret(std::move(jwtSecret)) {}

// Replaces all accounts with the given ones. Refresh tokens and pending auth codes are dropped,
// while sessions are filtered by user id once the new accounts are in. Passwords arrive already
// hashed, and when two entries share an id the later one wins.
void GoTrueHandler::loadUsers(const QJsonArray &users)
{
    m_users.clear();
    m_refreshTokens.clear();
    m_codes.clear();
    for (const auto &v : users) {
        const QJsonObject o = v.toObject();
        User u;
        u.id = o.value(QStringLiteral("id")).toString();
        // Stored addresses must be lower case, because findByEmail() and hasEmail() lower only the
        // address they look for.
        u.email = o.value(QStringLiteral("email")).toString().toLower();
        u.passwordHash = o.value(QStringLiteral("password_hash")).toString();
        u.userMetadata = o.value(QStringLiteral("user_metadata")).toObject();
        u.createdAt = o.value(QStringLiteral("created_at")).toString(nowTimestamp());
        u.updatedAt = u.createdAt;
        u.lastSignInAt = o.value(QStringLiteral("last_sign_in_at")).toString();
        m_users.insert(u.id, u);
    }
    // A reload of the data does not sign anyone out: the sessions of accounts that are still there stay, so a
    // token taken before it still passes where the session is asked for (the secret-handing functions).
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = m_users.contains(it.value()) ? std::next(it) : m_sessions.erase(it);
}

// Maps user id to last sign-in time; users who have never signed in are left out rather than given
// an empty value.
QHash<QString, QString> GoTrueHandler::lastSignIns() const
{
    QHash<QString, QString> out;
    for (const User &u : m_users) {
        if (!u.lastSignInAt.isEmpty())
            out.insert(u.id, u.lastSignInAt);
    }
    return out;
}

// Judges the token itself against the secret and the current time. Whether its session and user
// still exist is left to requireUser() and bearerUser().
JwtCheck GoTrueHandler::checkToken(const QByteArray &token) const
{
    return verifyJwt(token, m_secret, nowSecs());
}

// Turns verified claims into a context. A token without a role counts as "anon", and the uid is
// filled only for the role "authenticated", so a "sub" carried by a token of another role is
// ignored.
AuthContext GoTrueHandler::contextFrom(const QJsonObject &claims)
{
    AuthContext ctx;
    ctx.role = claims.value(QStringLiteral("role")).toString(QStringLiteral("anon"));
    ctx.uid = ctx.role == QLatin1String("authenticated") ? claims.value(QStringLiteral("sub")).toString() : QString();
    ctx.email = claims.value(QStringLiteral("email")).toString();
    ctx.sessionId = claims.value(QStringLiteral("session_id")).toString();
    return ctx;
}

// Words the 401 for a token that failed checkToken(). Expired and not-yet-valid tokens get their
// own text; any other failure is reported as an invalid signature.
HttpReply GoTrueHandler::tokenError(const HttpRequest &request, const JwtCheck &check)
{
    const QString why = check.failure == JwtFailure::Expired
                            ? QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired by %1s")
                                  .arg(check.expiredForSecs)
                            : check.failure == JwtFailure::NotYetValid
                                ? QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is not valid yet")
                                : QStringLiteral("invalid JWT: unable to parse or verify signature, token signature is invalid: signature is invalid");
    return gotrueError(request, 401, QStringLiteral("bad_jwt"), why);
}

// Dispatches on the exact sub-path, without a leading slash, and the method. A known path with the
// wrong method ends in the 404 as well; health and settings answer to any method.
HttpReply GoTrueHandler::handle(const HttpRequest &request, const QString &subPath)
{
    if (subPath == QLatin1String("token") && request.method == QLatin1String("POST"))
        return token(request);
    if (subPath == QLatin1String("logout") && request.method == QLatin1String("POST"))
        return logout(request);
    if (subPath == QLatin1String("user") && request.method == QLatin1String("GET"))
        return user(request);
    if (subPath == QLatin1String("user") && request.method == QLatin1String("PUT"))
        return updateUser(request);
    if (subPath == QLatin1String("health") || subPath == QLatin1String("settings"))
        return HttpReply::json(200, QJsonObject{{QStringLiteral("name"), QStringLiteral("GoTrue")}});
    return gotrueError(request, 404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
}

// Scans all users for the trimmed, lower-cased address. The result points into m_users, so don't
// keep it across an insert or removal there.
GoTrueHandler::User *GoTrueHandler::findByEmail(const QString &email)
{
    const QString wanted = email.trimmed().toLower();
    for (auto &u : m_users)
        if (u.email == wanted)
            return &u;
    return nullptr;
}

// The lock lives in the "profiles" table, not in the user entry, and is read anew on each call, so
// a changed status counts from the next check. A user without a profile row is not locked.
bool GoTrueHandler::isLocked(const QString &userId) const
{
    const QJsonObject *profile = m_store.find(QStringLiteral("profiles"), QJsonObject{{QStringLiteral("id"), userId}});
    return profile && profile->value(QStringLiteral("status")).toString() == QLatin1String("disabled");
}

// The body is parsed before the grant type is looked at, so a request without valid JSON gets
// bad_json whatever grant it names. Valid JSON that is not an object reads as an empty object and
// then fails as missing fields.
HttpReply GoTrueHandler::token(const HttpRequest &request)
{
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    QJsonParseError perr;
    const QJsonObject body = QJsonDocument::fromJson(request.body, &perr).object();
    if (perr.error != QJsonParseError::NoError)
        return gotrueError(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));

    if (grant == QLatin1String("password")) {
        const QString email = body.value(QStringLiteral("email")).toString();
        const QString password = body.value(QStringLiteral("password")).toString();
        if (email.isEmpty() || password.isEmpty())
            return gotrueError(request, 400, QStringLiteral("validation_failed"),
                               QStringLiteral("missing email or phone"));
        User *u = findByEmail(email);
        // An unknown address and a wrong password get the same answer, so the reply does not tell
        // which addresses have accounts.
        if (!u || !verifyPassword(password, u->passwordHash))
            return gotrueError(request, 400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        // Tested after the password, so only someone who knows the password learns that the
        // account is locked.
        if (isLocked(u->id))
            return gotrueError(request, 400, QStringLiteral("user_banned"), QStringLiteral("User is banned"));
        const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The session must be registered under the id that goes into the token, or requireUser()
        // would refuse that token as session_not_found.
        m_sessions.insert(sessionId, u->id);
        return session(*u, sessionId);
    }
    if (grant == QLatin1String("refresh_token")) {
        const QString rt = body.value(QStringLiteral("refresh_token")).toString();
        auto it = m_refreshTokens.find(rt);
        // A token whose session has ended counts as not found. The end() test has to come before
        // it->sessionId is read.
        if (rt.isEmpty() || it == m_refreshTokens.end() || !m_sessions.contains(it->sessionId))
            return gotrueError(request, 400, QStringLiteral("refresh_token_not_found"),
                               QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        // Used tokens stay in the map marked as revoked, which is what lets a second use be told
        // apart from an unknown token.
        if (it->revoked)
            return gotrueError(request, 400, QStringLiteral("refresh_token_already_used"),
                               QStringLiteral("Invalid Refresh Token: Already Used"));
        auto user = m_users.find(it->userId);
        if (user == m_users.end())
            return gotrueError(request, 400, QStringLiteral("refresh_token_not_found"),
                               QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        if (isLocked(user->id))
            return gotrueError(request, 400, QStringLiteral("user_banned"), QStringLiteral("User is banned"));
        // Each refresh token works once: it is spent here and session() issues a successor under
        // the same session id, so one logout ends the whole chain of refreshes.
        it->revoked = true;
        return session(*user, it->sessionId);
    }
    if (grant == QLatin1String("pkce")) {
        const QString code = body.value(QStringLiteral("auth_code")).toString();
        const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
        if (code.isEmpty() || verifier.isEmpty())
            return gotrueError(request, 400, QStringLiteral("validation_failed"),
                               QStringLiteral("invalid request: both auth code and code verifier should be non-empty"));
        // Codes come from issueAuthCode(), which stored the user, the challenge and the method
        // under the code.
        const auto it = m_codes.find(code);
        if (it == m_codes.end())
            return gotrueError(request, 404, QStringLiteral("flow_state_not_found"),
                               QStringLiteral("invalid flow state, no valid flow state found"));
        // With s256 the challenge is the unpadded URL-safe base64 of the verifier's SHA-256, so 32
        // bytes become 43 characters. With any other method the verifier itself is compared to the
        // challenge.
        QString computed = verifier;
        if (it->method.compare(QLatin1String("s256"), Qt::CaseInsensitive) == 0)
            computed = QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        if (computed != it->challenge)
            return gotrueError(request, 400, QStringLiteral("bad_code_verifier"),
                               QStringLiteral("code challenge does not match previously saved code verifier"));
        // Copied because erasing the entry invalidates the iterator. The code is gone before the
        // user is looked up, so once the verifier has matched it cannot be redeemed again.
        const AuthCode ac = *it;
        m_codes.erase(it);
        auto user = m_users.find(ac.userId);
        if (user == m_users.end())
            return gotrueError(request, 404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
        const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_sessions.insert(sessionId, user->id);
        return session(*user, sessionId);
    }
    return gotrueError(request, 400, QStringLiteral("unsupported_grant_type"),
                       QStringLiteral("unsupported_grant_type"));
}

// Common end of every grant: stamps the sign-in time, signs an access token and stores a new
// refresh token. The session id must already be in m_sessions.
HttpReply GoTrueHandler::session(User &user, const QString &sessionId)
{
    // One clock reading serves iat, exp and expires_at, so they agree: with now = 1000 and m_ttl =
    // 3600, both exp and expires_at are 4600.
    const qint64 now = nowSecs();
    // Set before userJson() runs below, so the reply already carries the new time; a refresh
    // updates it too.
    user.lastSignInAt = nowTimestamp();
    const QJsonObject claims{
        {QStringLiteral("iss"), m_issuer},
        {QStringLiteral("sub"), user.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), double(now + m_ttl)},
        {QStringLiteral("iat"), double(now)},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), user.userMetadata},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("password")},
                                                       {QStringLiteral("timestamp"), double(now)}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false},
    };
    const QString refresh = randomToken(16);
    // On a refresh, sessionId refers to a field of an entry in this same map, so don't read it
    // after the insert.
    m_refreshTokens.insert(refresh, RefreshToken{user.id, sessionId, false});
    return HttpReply::json(200, QJsonObject{
                                    {QStringLiteral("access_token"), QString::fromLatin1(signJwt(claims, m_secret))},
                                    {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                    {QStringLiteral("expires_in"), m_ttl},
                                    {QStringLiteral("expires_at"), double(now + m_ttl)},
                                    {QStringLiteral("refresh_token"), refresh},
                                    {QStringLiteral("user"), userJson(user)},
                                });
}

// The public view of a user, without the password hash. Confirmation times repeat the creation
// time, as accounts here have no separate confirmation step, and a user who never signed in gets
// null for last_sign_in_at.
QJsonObject GoTrueHandler::userJson(const User &user) const
{
    return QJsonObject{
        {QStringLiteral("id"), user.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("email_confirmed_at"), user.createdAt},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("confirmed_at"), user.createdAt},
        {QStringLiteral("last_sign_in_at"), user.lastSignInAt.isEmpty() ? QJsonValue() : QJsonValue(user.lastSignInAt)},
        {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), user.userMetadata},
        {QStringLiteral("identities"), QJsonArray{}},
        {QStringLiteral("created_at"), user.createdAt},
        {QStringLiteral("updated_at"), user.updatedAt},
        {QStringLiteral("is_anonymous"), false},
    };
}

// Resolves the bearer token to a live user, or returns null with `error` filled in; `error` is
// untouched on success, and claimsOut is written only then. A missing or invalid token gives 401;
// a valid one whose role, session or user does not hold gives 403.
GoTrueHandler::User *GoTrueHandler::requireUser(const HttpRequest &request, HttpReply &error, QJsonObject *claimsOut)
{
    const QByteArray token = bearer(request);
    if (token.isEmpty()) {
        error = gotrueError(request, 401, QStringLiteral("no_authorization"),
                            QStringLiteral("This endpoint requires a Bearer token"));
        return nullptr;
    }
    const JwtCheck check = checkToken(token);
    if (!check.claims) {
        error = tokenError(request, check);
        return nullptr;
    }
    const AuthContext ctx = contextFrom(*check.claims);
    if (!ctx.isUser()) {
        error = gotrueError(request, 403, QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
        return nullptr;
    }
    // A token without a session_id claim skips this test and depends on its user alone.
    if (!ctx.sessionId.isEmpty() && !m_sessions.contains(ctx.sessionId)) {
        error = gotrueError(request, 403, QStringLiteral("session_not_found"),
                            QStringLiteral("Session from session_id claim in JWT does not exist"));
        return nullptr;
    }
    auto it = m_users.find(ctx.uid);
    if (it == m_users.end()) {
        error = gotrueError(request, 403, QStringLiteral("user_not_found"),
                            QStringLiteral("User from sub claim in JWT does not exist"));
        return nullptr;
    }
    if (claimsOut)
        *claimsOut = *check.claims;
    return &*it;
}

// Ends sessions of the calling user by scope: "local" only the token's own, "others" all but that
// one, and anything else, including no scope, all of them. With sessions A, B and C and a token
// from A, "others" ends B and C.
HttpReply GoTrueHandler::logout(const HttpRequest &request)
{
    HttpReply error;
    QJsonObject claims;
    User *u = requireUser(request, error, &claims);
    if (!u)
        return error;
    const QString scope = request.queryValue(QStringLiteral("scope"));
    const QString current = claims.value(QStringLiteral("session_id")).toString();
    // Ids are collected first and removed afterwards, since removing from m_sessions inside the
    // loop would invalidate its iterator.
    QStringList ended;
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it.value() != u->id)
            continue;
        const bool isCurrent = it.key() == current;
        if (scope == QLatin1String("local") ? isCurrent : scope == QLatin1String("others") ? !isCurrent : true)
            ended << it.key();
    }
    for (const auto &id : ended)
        m_sessions.remove(id);
    // Refresh tokens of the ended sessions go as well; a later attempt to use one is answered with
    // refresh_token_not_found.
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();)
        it = ended.contains(it->sessionId) ? m_refreshTokens.erase(it) : std::next(it);
    return HttpReply::empty(204);
}

HttpReply GoTrueHandler::user(const HttpRequest &request)
{
    HttpReply error;
    User *u = requireUser(request, error);
    return u ? HttpReply::json(200, userJson(*u)) : error;
}

// Applies only the fields present in the body: password, email and metadata. The user's sessions
// and tokens are left alone, so a password change signs nobody out.
HttpReply GoTrueHandler::updateUser(const HttpRequest &request)
{
    HttpReply error;
    User *u = requireUser(request, error);
    if (!u)
        return error;
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.contains(QStringLiteral("password"))) {
        const QString password = body.value(QStringLiteral("password")).toString();
        if (password.size() < 6)
            return gotrueError(request, 422, QStringLiteral("weak_password"),
                               QStringLiteral("Password should be at least 6 characters."));
        // The new password is tested against the stored hash, so this must run before the hash is
        // replaced.
        if (verifyPassword(password, u->passwordHash))
            return gotrueError(request, 422, QStringLiteral("same_password"),
                               QStringLiteral("New password should be different from the old password."));
        u->passwordHash = hashPassword(password);
    }
    if (body.contains(QStringLiteral("email"))) {
        const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
        User *other = findByEmail(email);
        // Both pointers point into m_users, so comparing them tells whether the address belongs to
        // someone else; sending one's own address again is accepted.
        if (other && other != u)
            return gotrueError(request, 422, QStringLiteral("email_exists"),
                               QStringLiteral("A user with this email address has already been registered"));
        if (!email.isEmpty())
            u->email = email;
    }
    // Metadata is merged key by key: keys that are not sent keep their value, and a key sent as
    // null is stored as null, not removed.
    const QJsonObject data = body.value(QStringLiteral("data")).toObject();
    for (auto it = data.begin(); it != data.end(); ++it)
        u->userMetadata.insert(it.key(), it.value());
    u->updatedAt = nowTimestamp();
    return HttpReply::json(200, userJson(*u));
}

// Starts the flow that the pkce grant of token() finishes. Returns an empty string when no user
// has the address; an empty method is stored as s256. The code stays until it is redeemed or
// loadUsers() clears the map.
QString GoTrueHandler::issueAuthCode(const QString &email, const QString &challenge, const QString &method)
{
    User *u = findByEmail(email);
    if (!u)
        return {};
    const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_codes.insert(code, AuthCode{u->id, challenge, method.isEmpty() ? QStringLiteral("s256") : method});
    return code;
}

// Const counterpart of findByEmail(), with the same trimming and lower-casing; keep the two in
// step.
bool GoTrueHandler::hasEmail(const QString &email) const
{
    const QString wanted = email.trimmed().toLower();
    for (const auto &u : m_users)
        if (u.email == wanted)
            return true;
    return false;
}

// Adds an account from a plain password, which is stored only as a hash. Returns false and changes
// nothing when the address or id is taken; without the id test the insert would overwrite the
// existing user. No session is made, so the user still has to sign in.
bool GoTrueHandler::addUser(const QString &id, const QString &email, const QString &password,
                            const QJsonObject &userMetadata)
{
    if (hasEmail(email) || m_users.contains(id))
        return false;
    User u;
    u.id = id;
    u.email = email.trimmed().toLower();
    u.passwordHash = hashPassword(password);
    u.userMetadata = userMetadata;
    u.createdAt = nowTimestamp();
    u.updatedAt = u.createdAt;
    m_users.insert(id, u);
    return true;
}

// Makes the same checks as requireUser() but yields only the context or nothing, for callers that
// word their own refusal. A change to the rules of one belongs in the other too.
std::optional<AuthContext> GoTrueHandler::bearerUser(const HttpRequest &request) const
{
    const QByteArray token = bearer(request);
    if (token.isEmpty())
        return std::nullopt;
    const JwtCheck check = checkToken(token);
    if (!check.claims)
        return std::nullopt;
    const AuthContext ctx = contextFrom(*check.claims);
    if (!ctx.isUser() || !m_users.contains(ctx.uid)
        || (!ctx.sessionId.isEmpty() && !m_sessions.contains(ctx.sessionId)))
        return std::nullopt;
    return ctx;
}

// Removes the user with their sessions and refresh tokens; an unknown id changes nothing. Pending
// auth codes remain, but token() answers user_not_found when one is redeemed.
void GoTrueHandler::removeUser(const QString &id)
{
    m_users.remove(id);
    // erase() returns the next valid iterator, so the loop advances by hand only over entries it
    // keeps.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it.value() == id ? m_sessions.erase(it) : std::next(it);
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();)
        it = it->userId == id ? m_refreshTokens.erase(it) : std::next(it);
}

} // namespace kv::devbackend
