#pragma once

#include "auth_context.h"
#include "http_types.h"

#include <QHash>
#include <QJsonObject>

namespace kv::devbackend {

class TableStore;

// Object storage under /storage/v1 (in memory).
class StorageHandler
{
public:
    explicit StorageHandler(const TableStore &store) : m_store(store) {}

    // Seed "storage": {"bucket/path": {"content_type": "...", "text": "..."} or {"json": ...}}.
    void load(const QJsonObject &seed);
    // Public objects need no key; everything else is checked by the caller first.
    static bool isPublicRead(const HttpRequest &request);
    HttpReply handle(const HttpRequest &request, const AuthContext &caller, const QString &subPath);

private:
    // Who may write or delete an object: the "autoupdate" bucket only the service role; "chat-files" a
    // signed-in user inside "chat/<group id>/" of a group they are in; nothing else but the service role.
    bool mayWrite(const AuthContext &caller, const QString &bucket, const QString &name) const;

    const TableStore &m_store;
    struct Object
    {
        QByteArray data;
        QByteArray contentType;
        QString createdAt;
        QString owner; // the user who uploaded it; empty for the seed's and the service role's
    };
    QHash<QString, Object> m_objects; // "bucket/path"
};

} // namespace kv::devbackend
