#pragma once

#include "supabase/service_context.h"

#include <QJsonArray>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace kv::supabase {

// Storage under "/storage/v1": public object URLs and object removal.
class StorageClient
{
public:
    explicit StorageClient(std::shared_ptr<const ServiceContext> context) : m_context(std::move(context)) {}

    // ".../storage/v1/object/public/<bucket>/<path>", each path segment percent-encoded.
    QUrl publicUrl(const QString &bucket, const QString &path) const;
    // Removes the objects; answers the removed objects' records.
    QCoro::Task<Result<QJsonArray>> remove(const QString &bucket, const QStringList &paths) const;

private:
    std::shared_ptr<const ServiceContext> m_context;
};

} // namespace kv::supabase
