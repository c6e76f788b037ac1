#pragma once

// Set-up of the task writes' tests: the task list fixture signed in on the local backend, the task actions,
// and the stored rows as the service role reads them.

#include "devbackend_process.h"
#include "seed_ids.h"
#include "tasks_fixture.h"

#include "features/tasks/actions/task_actions.h"

#include <QJsonArray>

namespace kv::test {

inline QString taskId(int n)
{
    return QStringLiteral("d2000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}
inline QString subtaskId(int n)
{
    return QStringLiteral("d3000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}
inline QString userId(int n)
{
    return QStringLiteral("a0000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A result that ended well, or the backend's error text as the failure message.
#define KV_VERIFY_DONE(task)                                                                                    \
    do {                                                                                                       \
        const auto kvDone = kv::test::awaitTask(task);                                                        \
        QVERIFY2(kvDone.has_value(), "did not end");                                                           \
        QVERIFY2(kvDone->ok(), qPrintable(kvDone->ok() ? QString() : kvDone->error().toString()));             \
    } while (false)

class TaskActionsFixture
{
public:
    DevBackendProcess backend;
    TasksFixture fx;

    bool open(const QString &user = QStringLiteral("an.nguyen"))
    {
        return fx.start(backend.baseUrl(), backend.anonKey(), user) && fx.waitReady();
    }
    tasks::TaskActions &actions() { return *fx.container->read(taskActionsProvider); }

    QJsonArray stored(const QString &pathAndQuery) const
    {
        QJsonValue answer;
        backend.call("GET", pathAndQuery, backend.serviceRoleToken(), QJsonValue::Undefined, &answer);
        return answer.toArray();
    }
    QJsonObject storedTask(int n) const { return stored(QStringLiteral("/rest/v1/tasks?id=eq.") + taskId(n)).at(0).toObject(); }
    // The task's activity rows of one action, oldest first.
    QJsonArray activity(const QString &task, const QString &action) const
    {
        return stored(QStringLiteral("/rest/v1/task_activity_log?order=created_at.asc&task_id=eq.") + task
                      + QStringLiteral("&action=eq.") + action);
    }
    int serviceWrite(const QByteArray &method, const QString &pathAndQuery, const QJsonValue &body = QJsonValue::Undefined) const
    {
        return backend.call(method, pathAndQuery, backend.serviceRoleToken(), body);
    }
    int sent(const QString &key) const { return fx.http->count(key); }
};

} // namespace kv::test
