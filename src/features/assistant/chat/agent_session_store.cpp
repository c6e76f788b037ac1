/*
 * Keeps each user's chat sessions as one JSON file and puts the access token back into image URLs.
 * load() and save() work out the path on the calling thread, then queue decode() or encode() with
 * the file work on one worker thread that every store instance shares. encode() strips the token
 * through withoutToken(), and withToken() adds one to a URL that belongs to the given bridge.
 * Shut-down has to call waitForWrites() if queued saves must reach the disk.
 */
#include "features/assistant/chat/agent_session_store.h"

#include "utils/log.h"
#include "utils/private_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace kv::assistant {

namespace {

// One thread, so that writes and reads of the same key keep their order.
QThreadPool &storePool()
{
    // The pool is never deleted, so no destructor waits for queued work at exit. The expiry of -1
    // keeps its single thread alive between jobs.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

const QString kTokenParam = QStringLiteral("t");

} // namespace

AgentSessionStore::AgentSessionStore(QString dir) : m_dir(std::move(dir))
{
    if (m_dir.isEmpty())
        m_dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/assistant");
}

QString AgentSessionStore::keyFor(const QString &userId)
{
    // An empty id shares the key "agent_sessions_v1_local", so sessions are also kept without a
    // user.
    return QStringLiteral("agent_sessions_v1_") + (userId.isEmpty() ? QStringLiteral("local") : userId);
}

QString AgentSessionStore::pathFor(const QString &key) const
{
    // The key is ours plus a user id: keep it one plain file name whatever the id holds.
    QString name = key;
    // Dots and slashes are replaced too, so a key cannot lead out of m_dir: "x/../y" becomes
    // "x____y.json".
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')))
            c = QLatin1Char('_');
    return m_dir + QLatin1Char('/') + name + QStringLiteral(".json");
}

QString AgentSessionStore::withoutToken(const QString &url)
{
    QUrl u(url);
    if (!u.isValid() || !u.hasQuery())
        return url;
    QUrlQuery q(u);
    if (!q.hasQueryItem(kTokenParam))
        return url;
    q.removeAllQueryItems(kTokenParam);
    // A null query also drops the "?", where an empty one would leave it. The query "t=a&id=7"
    // becomes "id=7", and "t=a" leaves no query at all.
    u.setQuery(q.isEmpty() ? QString() : q.query(QUrl::FullyEncoded));
    return u.toString(QUrl::FullyEncoded);
}

QString AgentSessionStore::withToken(const QString &url, const QString &base, const QString &token)
{
    const QUrl u(url);
    const QUrl b(base.trimmed());
    // A URL on another host comes back unchanged, so the token is not added to it. Ports are
    // compared as written: an explicit 443 differs from no port.
    if (!u.isValid() || !b.isValid() || u.scheme() != b.scheme() || u.host() != b.host()
        || u.port(-1) != b.port(-1))
        return url;
    QUrl out = u;
    QUrlQuery q(u);
    q.removeAllQueryItems(kTokenParam);
    // Encoded first, so that reserved characters stay part of the value: "a+b" goes in as "a%2Bb".
    q.addQueryItem(kTokenParam, QString::fromLatin1(QUrl::toPercentEncoding(token)));
    out.setQuery(q.query(QUrl::FullyEncoded));
    return out.toString(QUrl::FullyEncoded);
}

QByteArray AgentSessionStore::encode(const QList<AgentSession> &sessions)
{
    QJsonArray list;
    for (const AgentSession &s : sessions) {
        if (s.messages.isEmpty())
            continue;
        QJsonObject o = s.toJson();
        QJsonArray messages;
        for (const AgentMessage &m : s.messages) {
            AgentMessage stored = m;
            for (QString &u : stored.imageUrls)
                u = withoutToken(u);
            messages.append(stored.toJson());
        }
        o.insert(QStringLiteral("messages"), messages);
        list.append(o);
    }
    // Empty bytes, not "[]", tell save() to remove the file.
    if (list.isEmpty())
        return {};
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

std::optional<QList<AgentSession>> AgentSessionStore::decode(const QByteArray &text, const QDateTime &now)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<AgentSession> out;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            continue;
        // An entry that is no object is skipped, but one object that does not read rejects the
        // whole list. The text "[]" gives an empty list, which differs from none.
        auto session = AgentSession::fromJson(v.toObject(), now);
        if (!session)
            return std::nullopt;
        if (!session->messages.isEmpty())
            out.append(std::move(*session));
    }
    return out;
}

QCoro::Task<std::optional<QList<AgentSession>>> AgentSessionStore::load(QString key, QDateTime now) const
{
    const QString path = pathFor(key);
    // The job captures copies and not the store, so it does not depend on the store's lifetime.
    QFuture<std::optional<QList<AgentSession>>> read = QtConcurrent::run(&storePool(), [path, now] {
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return std::optional<QList<AgentSession>>();
        const QByteArray text = file.readAll();
        if (text.isEmpty())
            return std::optional<QList<AgentSession>>();
        auto sessions = decode(text, now);
        if (!sessions)
            logLine(u"[agent] ", QStringLiteral("phiên đã lưu không đọc được, bỏ qua"));
        return sessions;
    });
    co_return co_await read;
}

QFuture<bool> AgentSessionStore::save(QString key, QList<AgentSession> sessions) const
{
    const QString path = pathFor(key);
    const QString dir = m_dir;
    return QtConcurrent::run(&storePool(), [path, dir, sessions = std::move(sessions)] {
        const QByteArray text = encode(sessions);
        // Nothing to keep: a file that was never there counts as success, like one that was
        // removed.
        if (text.isEmpty())
            return !QFile::exists(path) || QFile::remove(path);
        QString error;
        if (!ensurePrivateDirectory(dir)
            || !writePrivateFileAtomically(path, path + QStringLiteral(".tmp"), text, &error)) {
            logLine(u"[agent] ", QStringLiteral("lưu phiên thất bại: ") + error);
            return false;
        }
        return true;
    });
}

void AgentSessionStore::waitForWrites()
{
    storePool().waitForDone();
}

} // namespace kv::assistant
