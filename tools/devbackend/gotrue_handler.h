#pragma once

#include "auth_context.h"
#include "http_types.h"
#include "jwt.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace kv::devbackend {

class TableStore;

// GoTrue under /auth/v1: password, refresh-token and PKCE grants, logout, the current user.
class GoTrueHandler
{
public:
    GoTrueHandler(TableStore &store, QByteArray jwtSecret);

    // Replaces every account (seed "auth_users") and forgets all sessions.
    void loadUsers(const QJsonArray &users);
    void setIssuer(const QString &issuer) { m_issuer = issuer; }
    void setTokenTtl(int seconds) { m_ttl = seconds; }
    int tokenTtl() const { return m_ttl; }

    HttpReply handle(const HttpRequest &request, const QString &subPath);

    // A bearer token: the caller, or the failure.
    JwtCheck checkToken(const QByteArray &token) const;
    static AuthContext contextFrom(const QJsonObject &claims);
    // The 401 answer GoTrue gives for a bad token.
    static HttpReply tokenError(const HttpRequest &request, const JwtCheck &check);

    // Issues a PKCE authorisation code for an account (test hook; the hosted flow hands it out by e-mail or
    // redirect). Empty when there is no such account.
    QString issueAuthCode(const QString &email, const QString &challenge, const QString &method);
    // Removes an account and its sessions.
    void removeUser(const QString &id);
    bool hasUser(const QString &id) const { return m_users.contains(id); }
    // Adds an account with a hashed password; false when the e-mail address is already taken.
    bool addUser(const QString &id, const QString &email, const QString &password, const QJsonObject &userMetadata);
    bool hasEmail(const QString &email) const;
    // The account's e-mail address; empty for an unknown id.
    QString emailOf(const QString &id) const { return m_users.value(id).email; }
    // Each account's last sign-in time (ISO 8601) by id, for the accounts that ever signed in.
    QHash<QString, QString> lastSignIns() const;
    // The caller a request's bearer token names, when the token is good, its session is still open and its
    // account still exists.
    std::optional<AuthContext> bearerUser(const HttpRequest &request) const;

private:
    struct User
    {
        QString id;
        QString email;
        QString passwordHash;
        QJsonObject userMetadata;
        QString createdAt;
        QString updatedAt;
        QString lastSignInAt;
    };
    struct RefreshToken
    {
        QString userId;
        QString sessionId;
        bool revoked = false;
    };
    struct AuthCode
    {
        QString userId;
        QString challenge;
        QString method;
    };

    HttpReply token(const HttpRequest &request);
    HttpReply logout(const HttpRequest &request);
    HttpReply user(const HttpRequest &request);
    HttpReply updateUser(const HttpRequest &request);
    HttpReply session(User &user, const QString &sessionId);
    QJsonObject userJson(const User &user) const;
    User *findByEmail(const QString &email);
    bool isLocked(const QString &userId) const;
    // Checks the bearer token of a request: the user, or an error reply.
    User *requireUser(const HttpRequest &request, HttpReply &error, QJsonObject *claims = nullptr);

    TableStore &m_store;
    QByteArray m_secret;
    QString m_issuer = QStringLiteral("http://127.0.0.1/auth/v1");
    int m_ttl = 3600;
    QHash<QString, User> m_users;
    QHash<QString, RefreshToken> m_refreshTokens;
    QHash<QString, QString> m_sessions; // session id → user id
    QHash<QString, AuthCode> m_codes;
};

// GoTrue's error body: {"code", "error_code", "msg"}, or {"code", "message"} for clients that ask for the
// 2024-01-01 API version.
HttpReply gotrueError(const HttpRequest &request, int status, const QString &errorCode, const QString &message);

} // namespace kv::devbackend
