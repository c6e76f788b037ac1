/*
 * Serves objects from an in-memory map keyed by "bucket/path". handle() answers public reads
 * first, then turns away callers who are neither a user nor the service role, and goes on to bulk
 * deletes and uploads. Both kinds of write ask mayWrite() about the place and then compare the
 * object's owner with the caller, so being in a group is not enough to replace or delete another
 * member's file.
 */
#include "storage_handler.h"

#include "iso_time.h"
#include "table_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace kv::devbackend {

namespace {
HttpReply storageError(int status, const QString &error, const QString &message)
{
    return HttpReply::json(status, QJsonObject{{QStringLiteral("statusCode"), QString::number(status)},
                                               {QStringLiteral("error"), error},
                                               {QStringLiteral("message"), message}});
}

// Each part between slashes must be a real name: "a//b", "a/" and "a/../b" are all refused.
bool safeKey(const QString &key)
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('/')))
        return false;
    for (const auto &part : key.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}
} // namespace

// Replaces everything stored so far. Seeded objects get no owner, so the owner checks in handle()
// leave them to the service role.
void StorageHandler::load(const QJsonObject &seed)
{
    m_objects.clear();
    for (auto it = seed.begin(); it != seed.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Object obj;
        obj.contentType = o.value(QStringLiteral("content_type")).toString(QStringLiteral("application/octet-stream")).toUtf8();
        // "json" wins when both forms are given, and is stored as compact text.
        obj.data = o.contains(QStringLiteral("json"))
                       ? QJsonDocument::fromVariant(o.value(QStringLiteral("json")).toVariant()).toJson(QJsonDocument::Compact)
                       : o.value(QStringLiteral("text")).toString().toUtf8();
        obj.createdAt = nowTimestamp();
        m_objects.insert(it.key(), obj);
    }
}

// Looks at the full request path, while handle() tests the same prefix without the leading
// "/storage/v1/".
bool StorageHandler::isPublicRead(const HttpRequest &request)
{
    return request.method == QLatin1String("GET") && request.path.startsWith(QLatin1String("/storage/v1/object/public/"));
}

HttpReply StorageHandler::handle(const HttpRequest &request, const AuthContext &caller, const QString &subPath)
{
    static const QString publicPrefix = QStringLiteral("object/public/");
    if (request.method == QLatin1String("GET") && subPath.startsWith(publicPrefix)) {
        // The key keeps its bucket: "object/public/chat-files/chat/g1/a.png" looks up
        // "chat-files/chat/g1/a.png".
        const QString key = subPath.mid(publicPrefix.size());
        const auto it = m_objects.constFind(key);
        if (!safeKey(key) || it == m_objects.cend())
            return storageError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
        HttpReply r;
        r.headers.append({QByteArrayLiteral("Content-Type"), it->contentType});
        r.body = it->data;
        return r;
    }
    if (!caller.isUser() && !caller.isService())
        return storageError(403, QStringLiteral("Unauthorized"), QStringLiteral("new row violates row-level security policy"));
    static const QString objectPrefix = QStringLiteral("object/");
    if (!subPath.startsWith(objectPrefix))
        return storageError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    // What remains is a bucket alone or "bucket/path". The bulk delete takes the first form and
    // uploads take the second; a DELETE on a single object's path ends in the 400 at the bottom.
    const QString rest = subPath.mid(objectPrefix.size());
    if (request.method == QLatin1String("DELETE") && !rest.contains(QLatin1Char('/'))) {
        // Remove several objects of one bucket: {"prefixes": ["path", ...]}.
        const QJsonArray prefixes = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prefixes")).toArray();
        QJsonArray removed;
        for (const auto &p : prefixes) {
            const QString key = rest + QLatin1Char('/') + p.toString();
            const auto it = m_objects.constFind(key);
            // Objects the caller may not delete (anyone's but their own uploads) stay, unlisted, as rows a
            // row rule hides.
            if (it == m_objects.cend() || !mayWrite(caller, rest, p.toString()) || !(caller.isService() || it->owner == caller.uid))
                continue;
            // The entry is described before it is removed, because `it` must not be read
            // afterwards. A path listed twice is reported once, since the second lookup finds
            // nothing.
            removed.append(QJsonObject{{QStringLiteral("name"), p.toString()},
                                       {QStringLiteral("bucket_id"), rest},
                                       {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                       {QStringLiteral("created_at"), it->createdAt},
                                       {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("size"), double(it->data.size())},
                                                                                {QStringLiteral("mimetype"), QString::fromUtf8(it->contentType)}}}});
            m_objects.remove(key);
        }
        return HttpReply::json(200, removed);
    }
    if ((request.method == QLatin1String("POST") || request.method == QLatin1String("PUT")) && safeKey(rest)
        && rest.contains(QLatin1Char('/'))) {
        // The first slash ends the bucket: "chat-files/chat/g1/a.png" splits at 10 into
        // "chat-files" and "chat/g1/a.png".
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (!mayWrite(caller, rest.left(slash), rest.mid(slash + 1)))
            return storageError(403, QStringLiteral("Unauthorized"), QStringLiteral("new row violates row-level security policy"));
        const auto existing = m_objects.constFind(rest);
        // PUT, or POST with "x-upsert" set to exactly "true", goes on to the owner check instead
        // of stopping at this conflict.
        if (existing != m_objects.cend() && request.method == QLatin1String("POST") && request.header("x-upsert") != "true")
            return storageError(409, QStringLiteral("Duplicate"), QStringLiteral("The resource already exists"));
        // Replacing is deleting: only the uploader replaces an object (and so becomes no one else's owner of it).
        if (existing != m_objects.cend() && !caller.isService() && existing->owner != caller.uid)
            return storageError(403, QStringLiteral("Unauthorized"), QStringLiteral("new row violates row-level security policy"));
        QByteArray type = request.header("content-type");
        // Replacing renews the creation time and the owner. Once the service role has overwritten
        // a user's object, the owner is empty and that user can no longer replace or delete it.
        m_objects.insert(rest, Object{request.body, type.isEmpty() ? QByteArrayLiteral("application/octet-stream") : type,
                                      nowTimestamp(), caller.isService() ? QString() : caller.uid});
        return HttpReply::json(200, QJsonObject{{QStringLiteral("Key"), rest},
                                                {QStringLiteral("Id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    }
    return storageError(400, QStringLiteral("invalid_request"), QStringLiteral("Unsupported storage request"));
}

// A user's path needs at least three parts, the second being the group: "chat/g1/a.png" passes for
// a member of g1, "chat/g1" does not, and deeper paths are fine. Membership is read from the table
// store on each call, so leaving a group takes effect at once.
bool StorageHandler::mayWrite(const AuthContext &caller, const QString &bucket, const QString &name) const
{
    if (caller.isService())
        return true;
    if (!caller.isUser() || bucket != QLatin1String("chat-files"))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return parts.size() >= 3 && parts[0] == QLatin1String("chat") && m_store.isMember(QJsonValue(parts[1]), caller.uid);
}

} // namespace kv::devbackend
