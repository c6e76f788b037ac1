/*
 * Runs a development backend as a child process for tests and talks to it over HTTP on 127.0.0.1.
 * Starting it yields the port on which the base URL, and so every request, depends, so a
 * successful start has to come first. The helpers for JSON calls, sign-in and data reset all go
 * through one blocking request function. Tokens come either from a password sign-in, kept per
 * user, or are signed here with the secret from the deployment file that the backend is also
 * given.
 */
#include "devbackend_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

namespace kv::test {

DevBackendProcess::~DevBackendProcess()
{
    stop();
}

// Ends a process left from an earlier start, launches a new one and reads its output until it
// announces its port. True means that line was seen, so the server is already listening; the 15
// seconds cover the whole wait, not each line.
bool DevBackendProcess::start(int port, const QString &seedFile)
{
    stop();
    m_process.setProgram(QStringLiteral(KV_DEVBACKEND_PATH));
    QStringList arguments{QStringLiteral("--port"), QString::number(port), QStringLiteral("--test-hooks"),
                          QStringLiteral("--config"), QStringLiteral(KV_DEPLOYMENT_FILE)};
    if (!seedFile.isEmpty())
        arguments << QStringLiteral("--seed") << seedFile;
    m_process.setArguments(arguments);
    // Only stderr passes through to the test's own output; stdout stays readable here, where the
    // port line is looked for.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The backend ends with the test process, even when a test crashes.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    static const QRegularExpression line(QStringLiteral("devbackend listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // Lines already buffered are taken before waiting, since waitForReadyRead only reports new
        // data. A false return, from a timeout or an exited process, ends the search.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        while (m_process.canReadLine()) {
            const auto m = line.match(QString::fromUtf8(m_process.readLine()));
            if (m.hasMatch()) {
                m_port = m.captured(1).toInt();
                return true;
            }
        }
    }
    stop();
    return false;
}

// Asks the process to terminate, then kills it if it has not gone after 3 seconds. With nothing
// running it only resets the port, so repeated calls do no harm.
void DevBackendProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    m_port = 0;
}

QUrl DevBackendProcess::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QString DevBackendProcess::anonKey() const
{
    QSettings settings(QStringLiteral(KV_DEPLOYMENT_FILE), QSettings::IniFormat);
    return settings.value(QStringLiteral("backend/anon_key")).toString();
}

// Sends one request and spins a local event loop until it finishes or 15 seconds pass, so the
// caller sees a plain blocking call. The result is the HTTP status, or 0 when no HTTP answer
// arrived, because the missing attribute converts to 0.
int DevBackendProcess::request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                               const QList<QPair<QByteArray, QByteArray>> &headers, QByteArray *replyBody,
                               QList<QPair<QByteArray, QByteArray>> *replyHeaders) const
{
    QNetworkAccessManager nam;
    // Strict parsing does not repair bad characters, so callers pass the path and query already
    // percent-encoded.
    QNetworkRequest req(QUrl(baseUrl().toString() + pathAndQuery, QUrl::StrictMode));
    req.setRawHeader("apikey", anonKey().toUtf8());
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // setRawHeader replaces a header of the same name, so a caller can override the key and
    // content type set above.
    for (const auto &[name, value] : headers)
        req.setRawHeader(name, value);
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (replyBody)
        *replyBody = reply->readAll();
    if (replyHeaders)
        *replyHeaders = reply->rawHeaderPairs();
    reply->deleteLater();
    return status;
}

QString DevBackendProcess::serviceRoleToken() const
{
    return signedToken(QJsonObject{{QStringLiteral("role"), QStringLiteral("service_role")},
                                   {QStringLiteral("iss"), QStringLiteral("kestrovane-dev")},
                                   {QStringLiteral("exp"), 4102444800.0}});
}

// Builds a JWT as header.claims.signature, where the HMAC-SHA256 covers the first two parts in
// their encoded form, dot included. Base64url without padding is what the JWT format requires.
QString DevBackendProcess::signedToken(const QJsonObject &claims)
{
    const auto b64 = [](const QByteArray &b) { return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };
    QSettings settings(QStringLiteral(KV_DEPLOYMENT_FILE), QSettings::IniFormat);
    const QByteArray secret = settings.value(QStringLiteral("devbackend/jwt_secret")).toString().toUtf8();
    const QByteArray input = b64(R"({"alg":"HS256","typ":"JWT"})") + '.' + b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(input + '.' + b64(QMessageAuthenticationCode::hash(input, secret, QCryptographicHash::Sha256)));
}

// Only an object or array is sent as a body; any other value, such as Undefined for a GET, leaves
// the payload empty.
int DevBackendProcess::call(const QByteArray &method, const QString &pathAndQuery, const QString &token,
                            const QJsonValue &body, QJsonValue *answer,
                            const QList<QPair<QByteArray, QByteArray>> &headers) const
{
    QList<QPair<QByteArray, QByteArray>> all = headers;
    // Put first so that an Authorization entry in the caller's headers, applied later, wins over
    // the token.
    if (!token.isEmpty())
        all.prepend({"Authorization", "Bearer " + token.toUtf8()});
    QByteArray payload;
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    QByteArray reply;
    const int status = request(method, pathAndQuery, payload, all, &reply);
    // The brackets let a bare value parse as a document: "abc" in quotes becomes a one-element
    // array and comes back as a string. An empty reply becomes [], whose missing first element
    // reads as Undefined.
    if (answer)
        *answer = QJsonDocument::fromJson("[" + reply + "]").array().at(0);
    return status;
}

// Signs a user in at the first request and reuses the token afterwards. The key is the text as
// passed, so a user name and its email address are separate entries.
QString DevBackendProcess::tokenOf(const QString &user)
{
    if (!m_tokens.contains(user))
        m_tokens.insert(user, signIn(user, QStringLiteral("kestrovane-demo")));
    return m_tokens.value(user);
}

QJsonValue DevBackendProcess::getAsService(const QString &pathAndQuery) const
{
    QJsonValue answer;
    call("GET", pathAndQuery, serviceRoleToken(), QJsonValue::Undefined, &answer);
    return answer;
}

// Runs the same GET as each user and keeps, in the given order, those who get a non-empty array.
// An error object or an empty reply converts to an empty array, so that user is left out.
QStringList DevBackendProcess::readersOf(const QString &pathAndQuery, const QStringList &users)
{
    QStringList out;
    for (const QString &user : users) {
        QJsonValue rows;
        call("GET", pathAndQuery, tokenOf(user), QJsonValue::Undefined, &rows);
        if (!rows.toArray().isEmpty())
            out << user;
    }
    return out;
}

// A name without "@", such as an.nguyen, is first turned into an email address by the backend, as
// the password grant is sent an email. An empty result means that the lookup or the sign-in
// failed.
QString DevBackendProcess::signIn(const QString &emailOrUser, const QString &password) const
{
    QString email = emailOrUser;
    if (!email.contains(QLatin1Char('@'))) {
        QByteArray body;
        if (request("POST", QStringLiteral("/rest/v1/rpc/email_for_username"),
                    QJsonDocument(QJsonObject{{QStringLiteral("p_username"), emailOrUser}}).toJson(), {}, &body) != 200)
            return {};
        email = QJsonDocument::fromJson("[" + body + "]").array().at(0).toString();
        if (email.isEmpty())
            return {};
    }
    QByteArray body;
    const int status = request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                               QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                         {QStringLiteral("password"), password}})
                                   .toJson(),
                               {}, &body);
    if (status != 200)
        return {};
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("access_token")).toString();
}

bool DevBackendProcess::resetData() const
{
    return request("POST", QStringLiteral("/__test/reset")) == 204;
}

} // namespace kv::test
