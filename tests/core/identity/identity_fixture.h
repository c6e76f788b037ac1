#pragma once

// Shared set-up of the identity tests: a backend client over loopback made the process-wide one, a
// session file in a private folder, a fresh provider container, captured log lines, and a saved-account
// list of this run only in the real secret store.

#include "await_task.h"
#include "features/auth/providers/auth_controller.h"
#include "services/accounts/saved_accounts_service.h"
#include "services/backend/file_session_storage.h"
#include "supabase/counting_http_client.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace kv::test {

class IdentityFixture
{
public:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FileSessionStorage> store;
    supabase::RequestCounter counter;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<ProviderContainer> container;
    QStringList log;

    // Once per test binary.
    static void initProcess(const QString &runName)
    {
        useAuthAsCurrentUser(); // the signed-in user comes from the sign-in feature
        SavedAccountsService::setStoreServiceForTesting(
            QStringLiteral("kestrovane-%1-%2").arg(runName).arg(QCoreApplication::applicationPid()));
    }

    // `sessionStore` null: a file store in this fixture's private folder.
    bool connect(const QUrl &url, const QString &anonKey, supabase::SessionStore *sessionStore = nullptr)
    {
        log.clear();
        setLogSink([this](const QString &line) { log << line; });
        if (!sessionStore) {
            dir = std::make_unique<QTemporaryDir>(); // a fresh session folder for every test
            store = std::make_unique<FileSessionStorage>(dir->path(), url.toString());
            sessionStore = store.get();
        }
        counter.reset();
        auto http = std::make_shared<supabase::CountingHttpClient>(std::make_shared<supabase::PlainHttpClient>(),
                                                                   15000, &counter);
        client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{url, anonKey, sessionStore, http, true});
        const auto init = awaitTask(client->initialize());
        if (!init || !init->ok())
            return false;
        supabase::setSupabaseClient(client.get());
        container = std::make_unique<ProviderContainer>();
        return true;
    }

    void tearDown()
    {
        container.reset();
        supabase::setSupabaseClient(nullptr);
        client.reset();
        store.reset();
        dir.reset();
        setLogSink(nullptr);
    }

    AuthController *controller() { return container->read(authControllerProvider).get(); }

    qint64 requests(const char *endpoint) const
    {
        for (const auto &s : counter.snapshot())
            if (s.endpoint == QLatin1String(endpoint))
                return s.count;
        return 0;
    }

    int logLinesStartingWith(const QString &start) const
    {
        int n = 0;
        for (const QString &l : log)
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }

    static bool clearSavedAccounts()
    {
        const auto all = awaitTask(SavedAccountsService::list());
        if (!all)
            return false;
        for (const SavedAccount &a : *all)
            awaitTask(SavedAccountsService::remove(a.userId()));
        const auto after = awaitTask(SavedAccountsService::list());
        return after && after->isEmpty();
    }

    static QList<SavedAccount> savedAccounts() { return awaitTask(SavedAccountsService::list()).value_or(QList<SavedAccount>()); }
};

// Runs the event loop until the task is done; false on time-out.
inline bool awaitDone(QCoro::Task<> &&task, int timeoutMs = 20000)
{
    return awaitTask(
               [](QCoro::Task<> t) -> QCoro::Task<bool> {
                   co_await std::move(t);
                   co_return true;
               }(std::move(task)),
               timeoutMs)
        .value_or(false);
}

// Waits until the controller has settled (not loading) with or without a session.
inline bool waitSettled(AuthController *c, bool withSession, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!c->isLoading() && c->hasSession() == withSession)
            return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace kv::test
