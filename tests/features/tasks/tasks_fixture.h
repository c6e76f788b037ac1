#pragma once

// Set-up of the task list tests: the local backend's client made the process-wide one on a fake clock, a
// fresh provider container, a visibility source the test drives, and the requests the client sent.

#include "await_task.h"
#include "memory_session_store.h"
#include "recording_http_client.h"
#include "features/auth/providers/auth_controller.h"
#include "features/tasks/providers/active_task.h"
#include "features/tasks/providers/task_providers.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QtTest>

namespace kv::test {

// A task without a value as one that answers true when it ends (for awaitTask).
inline QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

class TasksFixture
{
public:
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    AppVisibilitySource visibility;
    std::unique_ptr<MemorySessionStore> store;
    std::shared_ptr<RecordingHttpClient> http;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<ProviderContainer> container;

    // Signs `user` in (none: nobody) and makes its client the process-wide one.
    bool start(const QUrl &url, const QString &anonKey, const QString &user)
    {
        setClock(&clock);
        setAppVisibilitySource(&visibility);
        visibility.reportLifecycleState(AppLifecycleState::resumed);
        store = std::make_unique<MemorySessionStore>(); // no session left from an earlier test
        http = std::make_shared<RecordingHttpClient>();
        client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{url, anonKey, store.get(), http, false});
        const auto init = awaitTask(client->initialize());
        if (!init || !init->ok())
            return false;
        if (!user.isEmpty()) {
            const auto r = awaitTask(client->auth()->signInWithPassword(user + QStringLiteral("@kestrovane.local"),
                                                                        QStringLiteral("kestrovane-demo")));
            if (!r || !r->ok())
                return false;
        }
        supabase::setSupabaseClient(client.get());
        container = std::make_unique<ProviderContainer>();
        return true;
    }

    void tearDown()
    {
        if (const auto id = activeTaskId())
            clearActiveTaskId(*id);
        container.reset();
        supabase::setSupabaseClient(nullptr);
        client.reset();
        setAppVisibilitySource(nullptr);
        setClock(nullptr);
        TasksNotifier::setResyncDelaySource(nullptr);
    }

    TasksNotifier *tasks() { return container->read(tasksProvider).get(); }

    // Waits for a finished load with no reload after it, the joined channel and (unless told otherwise) the
    // user's profile, whose arrival reloads the list once.
    bool waitReady(bool needProfile = true, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            TasksNotifier *n = tasks();
            const bool signedIn = !n->me().isEmpty();
            const auto profile = container->read(currentProfileProvider);
            if (n->state() != TasksNotifier::LoadState::Loading && !n->isReloading()
                && (!signedIn || (joined() && (!needProfile || (profile && *profile)))))
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    bool joined() const
    {
        for (supabase::RealtimeChannel *ch : client->getChannels())
            if (ch->name() == QStringLiteral("tasks-realtime") && ch->state() == supabase::RealtimeChannel::State::Joined)
                return true;
        return false;
    }

    int taskReads() const { return http->count(QStringLiteral("GET /rest/v1/tasks")); }

    // Moves the fake clock forward in small steps, letting network answers arrive in between.
    void advance(qint64 ms, qint64 step = 250)
    {
        for (qint64 done = 0; done < ms; done += step) {
            clock.advance(std::min(step, ms - done));
            QTest::qWait(2);
        }
    }

    // Moves the fake clock forward (at most `maxMs`) while letting answers arrive, until `done` holds or the real
    // time is up: for waits whose timer a late change-feed event may push back within its debounce.
    template<typename F>
    bool advanceUntil(F done, qint64 maxMs, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        qint64 moved = 0;
        while (!deadline.hasExpired()) {
            if (done())
                return true;
            if (moved < maxMs) {
                clock.advance(250);
                moved += 250;
            }
            QTest::qWait(5);
        }
        return done();
    }

    // Lets answers arrive until `done` holds (or the time is up), without moving the fake clock.
    template<typename F>
    bool settleUntil(F done, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (done())
                return true;
            QTest::qWait(5);
        }
        return done();
    }
};

} // namespace kv::test
