#pragma once

#include "auth_context.h"
#include "http_types.h"

#include <QHash>
#include <QJsonObject>

namespace kv::devbackend {

// Object storage under /storage/v1 (in memory) and Edge Functions under /functions/v1 (none deployed).
class StorageHandler
{
public:
    // Seed "storage": {"bucket/path": {"content_type": "...", "text": "..."} or {"json": ...}}.
    void load(const QJsonObject &seed);
    // Public objects need no key; everything else is checked by the caller first.
    static bool isPublicRead(const HttpRequest &request);
    HttpReply handle(const HttpRequest &request, const AuthContext &caller, const QString &subPath);
    HttpReply function(const HttpRequest &request, const AuthContext &caller, const QString &name);

private:
    struct Object
    {
        QByteArray data;
        QByteArray contentType;
        QString createdAt;
    };
    QHash<QString, Object> m_objects; // "bucket/path"
};

} // namespace kv::devbackend
