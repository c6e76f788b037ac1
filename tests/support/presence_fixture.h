/*
 * Runs the app's providers against a started local backend without the application around them.
 * connect() points the process-wide clock, visibility source and client at members of the fixture
 * and then builds the container; tearDown() clears those pointers again, so it belongs before the
 * fixture goes. signIn() and signOut() work through the container and need a successful connect()
 * first. The counters read what the recording client has logged since connect().
 */
#pragma once

// Shared set-up of the presence tests: the local backend as the process-wide client behind an HTTP
// client that records each request's path (and can make chosen paths fail), a fake clock, a visibility
// source driven by hand and a fresh provider container.

#include "await_task.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "providers/app_visibility.h"
#include "recording_http_client.h"
#include "providers/current_user.h"
#include "services/backend/file_session_storage.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace kv::test {

inline const QString kPassword = QStringLiteral("kestrovane-demo");
inline const QString kAnId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
inline const QString kBinhId = QStringLiteral("a0000000-0000-4000-8000-000000000002");
inline const QString kTouch = QStringLiteral("POST /rest/v1/rpc/touch_last_seen");
inline const QString kDeadlines = QStringLiteral("POST /rest/v1/rpc/run_deadline_reminders");
inline const QString kEvents = QStringLiteral("POST /rest/v1/rpc/run_event_reminders");
inline const QString kProfilesRead = QStringLiteral("GET /rest/v1/profiles");

class PresenceFixture
{
public:
    // Ten o'clock in the machine's own zone, stored as UTC: 03:00 UTC where local time is seven
    // hours ahead. The local hour at the start is thus the same on every machine.
    FakeClock fakeClock{QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime).toUTC()};
    AppVisibilitySource visibility;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FileSessionStorage> store;
    std::shared_ptr<RecordingHttpClient> http;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<ProviderContainer> container;

    bool connect(const DevBackendProcess &backend)
    {
        setClock(&fakeClock);
        setAppVisibilitySource(&visibility);
        dir = std::make_unique<QTemporaryDir>();
        store = std::make_unique<FileSessionStorage>(dir->path(), backend.baseUrl().toString());
        http = std::make_shared<RecordingHttpClient>();
        client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{backend.baseUrl(), backend.anonKey(), store.get(), http, false});
        // Fails both when the wait brings no result and when the result is an error. The clock and
        // visibility source stay installed then, so tearDown() is still due.
        const auto init = awaitTask(client->initialize());
        if (!init || !init->ok())
            return false;
        supabase::setSupabaseClient(client.get());
        container = std::make_unique<ProviderContainer>();
        return true;
    }

    void tearDown()
    {
        // Users go before what they use: the container before the client, the client before the
        // store it holds by raw pointer, the store before its folder. The global client pointer is
        // cleared while the client still exists.
        container.reset();
        supabase::setSupabaseClient(nullptr);
        client.reset();
        http.reset();
        store.reset();
        dir.reset();
        setAppVisibilitySource(nullptr);
        setClock(nullptr);
    }

    bool signIn(const QString &user)
    {
        AuthController *c = container->read(authControllerProvider).get();
        // Two layers: an empty `r` means the wait gave no result, while a value inside it is the
        // failure signIn() reported.
        const auto r = awaitTask(c->signIn(user, kPassword, false));
        return r && !r->has_value() && !container->read(currentUserIdProvider)->isEmpty();
    }

    bool signOut()
    {
        AuthController *c = container->read(authControllerProvider).get();
        // Wrapped to give awaitTask() a bool to return. `c` is a parameter because parameters are
        // copied into the coroutine's frame, while a capture would stay in the temporary lambda.
        awaitTask([](AuthController *c) -> QCoro::Task<bool> {
            co_await c->signOut();
            co_return true;
        }(c));
        return container->read(currentUserIdProvider)->isEmpty();
    }

    // Hides the window to the tray, or shows it again.
    void setForeground(bool fg) { visibility.setTrayWindowVisible(fg); }

    int count(const QString &key) const { return http->count(key); }
    // Counts just the profile reads whose query mentions last_seen_at; other reads of the same
    // path are left out.
    int lastSeenFetches() const { return http->count(kProfilesRead, QStringLiteral("last_seen_at")); }
};

} // namespace kv::test
