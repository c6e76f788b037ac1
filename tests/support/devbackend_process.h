#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace kv::test {

// Starts the local backend stand-in (tools/devbackend) on a free loopback port with its test hooks, for one
// test; stops it in stop() or the destructor.
class DevBackendProcess
{
public:
    DevBackendProcess() = default;
    ~DevBackendProcess();
    DevBackendProcess(const DevBackendProcess &) = delete;
    DevBackendProcess &operator=(const DevBackendProcess &) = delete;

    // Starts the binary and waits (up to 15 s) for its "listening" line; port 0 takes a free one. A seed
    // file replaces the built-in seed data.
    bool start(int port = 0, const QString &seedFile = {});
    void stop();

    QUrl baseUrl() const;
    int port() const { return m_port; }
    // The public key from the deployment settings ([backend] anon_key).
    QString anonKey() const;

    // Password sign-in through GoTrue; a user name is first turned into its e-mail address. The access token,
    // or an empty text on failure.
    QString signIn(const QString &emailOrUser, const QString &password) const;
    // The access token of a seeded user (demo password), signed in once and then kept.
    QString tokenOf(const QString &user);
    // A GET as the service role: the answer read as JSON (undefined when none).
    QJsonValue getAsService(const QString &pathAndQuery) const;
    // Those of `users` (demo user names) whose read of the path answers at least one row, in the given order.
    QStringList readersOf(const QString &pathAndQuery, const QStringList &users);
    // Reloads the seed data (POST /__test/reset).
    bool resetData() const;

    // Text percent-encoded for a query value, every reserved character included.
    static QString encoded(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

    // A token the backend takes for the service role, signed with the settings' [devbackend] jwt_secret.
    QString serviceRoleToken() const;
    // A token of these claims signed with that secret.
    static QString signedToken(const QJsonObject &claims);

    // A JSON call as the holder of `token` (the anon role when empty): the status, with the answer read as
    // JSON (any value) into `answer`.
    int call(const QByteArray &method, const QString &pathAndQuery, const QString &token,
             const QJsonValue &body = QJsonValue::Undefined, QJsonValue *answer = nullptr,
             const QList<QPair<QByteArray, QByteArray>> &headers = {}) const;

    // Small blocking HTTP helper for tests: returns the status; body and headers go to the out-parameters.
    int request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                const QList<QPair<QByteArray, QByteArray>> &headers = {}, QByteArray *replyBody = nullptr,
                QList<QPair<QByteArray, QByteArray>> *replyHeaders = nullptr) const;

private:
    QProcess m_process;
    int m_port = 0;
    QHash<QString, QString> m_tokens;
};

} // namespace kv::test
