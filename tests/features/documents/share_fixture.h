#pragma once

// Set-up of the sharing tests: the local backend's client, signed in, made the process-wide one on a
// fake clock, with the requests it sends recorded (and some failed or held by the test), and the stored
// rows as the service role reads them.

#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "recording_http_client.h"
#include "seed_ids.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QtTest>

namespace kv::test {

class ShareFixture
{
public:
    DevBackendProcess backend;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<MemorySessionStore> store;
    std::shared_ptr<RecordingHttpClient> http;
    std::unique_ptr<supabase::SupabaseClient> client;

    bool signIn(const QString &user)
    {
        setClock(&clock);
        store = std::make_unique<MemorySessionStore>();
        http = std::make_shared<RecordingHttpClient>();
        client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{backend.baseUrl(), backend.anonKey(), store.get(), http, false});
        const auto init = awaitTask(client->initialize());
        if (!init || !init->ok())
            return false;
        const auto r = awaitTask(client->auth()->signInWithPassword(user + QStringLiteral("@kestrovane.local"), seed::kPassword));
        if (!r || !r->ok())
            return false;
        supabase::setSupabaseClient(client.get());
        return true;
    }
    void tearDown()
    {
        supabase::setSupabaseClient(nullptr);
        client.reset();
        http.reset();
        setClock(nullptr);
    }
    QJsonArray stored(const QString &pathAndQuery) const
    {
        QJsonValue answer;
        backend.call("GET", pathAndQuery, backend.serviceRoleToken(), QJsonValue::Undefined, &answer);
        return answer.toArray();
    }
    // The "doc_share" messages sent by `sender`, oldest first.
    QJsonArray notices(const QString &sender = seed::kAdminId) const
    {
        QJsonArray out;
        for (const QJsonValue &v : stored(QStringLiteral("/rest/v1/messages?select=group_id,content,content_type,metadata&order=created_at.asc&sender_id=eq.") + sender))
            if (v.toObject().value(QStringLiteral("metadata")).toObject().value(QStringLiteral("kind")) == QStringLiteral("doc_share"))
                out.append(v);
        return out;
    }
    // The members of a group other than `except`.
    QStringList othersIn(const QString &group, const QString &except = seed::kAdminId) const
    {
        QStringList out;
        for (const QJsonValue &v : stored(QStringLiteral("/rest/v1/group_members?select=user_id&group_id=eq.") + group))
            if (v.toObject().value(QStringLiteral("user_id")).toString() != except)
                out << v.toObject().value(QStringLiteral("user_id")).toString();
        return out;
    }
    // The chat users that received a notice from `sender`.
    QStringList noticeRecipients(const QString &sender = seed::kAdminId) const
    {
        QStringList out;
        for (const QJsonValue &n : notices(sender))
            out << othersIn(n.toObject().value(QStringLiteral("group_id")).toString(), sender);
        return out;
    }
    bool link(const QString &employeeId, const QString &userId) const
    {
        const int status = backend.call("POST", QStringLiteral("/rest/v1/employee_chat_links"), backend.serviceRoleToken(),
                                        QJsonObject{{QStringLiteral("employee_id"), employeeId}, {QStringLiteral("user_id"), userId}});
        return status >= 200 && status < 300;
    }
};

} // namespace kv::test
