#pragma once

#include "supabase/service_context.h"

#include <QJsonObject>
#include <QJsonValue>

#include <QCoro/QCoroTask>

#include <memory>

namespace kv::supabase {

// Edge Functions under "/functions/v1".
class FunctionsClient
{
public:
    explicit FunctionsClient(std::shared_ptr<const ServiceContext> context) : m_context(std::move(context)) {}

    // POST with the JSON body and the current access token. Answers the JSON body, or the text as
    // a string when the function does not answer JSON.
    QCoro::Task<Result<QJsonValue>> invoke(const QString &name, const QJsonObject &body = {}) const;

private:
    std::shared_ptr<const ServiceContext> m_context;
};

} // namespace kv::supabase
