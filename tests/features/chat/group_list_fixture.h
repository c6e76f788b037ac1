#pragma once

// Shared set-up of the group list tests: the local backend's client made the process-wide one on a fake
// clock, a fresh provider container, a visibility source the test drives, request counts per endpoint,
// and a second client ("another device" or "another person") that is not the process-wide one.

#include "await_task.h"
#include "memory_session_store.h"
#include "recording_http_client.h"
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/sync/group_list_sync.h"
#include "group_list_probe.h"
#include "providers/app_visibility.h"
#include "providers/profiles_providers.h"
#include "supabase/counting_http_client.h"
#include "supabase/session_store.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QtTest>

#include <memory>

namespace kv {

namespace test {

inline QString emailOf(const QString &user)
{
    return user + QStringLiteral("@kestrovane.local");
}

// One signed-in client of the backend.
struct Device
{
    kv::test::MemorySessionStore store;
    supabase::RequestCounter counter;
    std::shared_ptr<RecordingHttpClient> http; // fails the requests a test names
    std::unique_ptr<supabase::SupabaseClient> client;

    bool connect(const QUrl &url, const QString &anonKey, const QString &user)
    {
        counter.reset();
        http = std::make_shared<RecordingHttpClient>(std::make_shared<supabase::CountingHttpClient>(
            std::make_shared<supabase::PlainHttpClient>(), 15000, &counter));
        client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{url, anonKey, &store, http, false});
        const auto init = awaitTask(client->initialize());
        if (!init || !init->ok())
            return false;
        const auto r = awaitTask(client->auth()->signInWithPassword(emailOf(user), QStringLiteral("kestrovane-demo")));
        return r && r->ok();
    }
    QString userId() const
    {
        const auto s = client->auth()->currentSession();
        return s ? s->userId() : QString();
    }
    qint64 requests(const QString &endpoint) const
    {
        for (const auto &s : counter.snapshot())
            if (s.endpoint == endpoint)
                return s.count;
        return 0;
    }
    // Runs a query to its end; the answer's data, or an undefined value on failure.
    QJsonValue run(const supabase::PostgrestQuery &q)
    {
        const auto r = awaitTask(q.execute());
        return r && r->ok() ? r->value().data : QJsonValue(QJsonValue::Undefined);
    }
};

class GroupListFixture
{
public:
    FakeClock clock{QDateTime::currentDateTimeUtc()}; // near the backend's own now(), for read marks
    AppVisibilitySource visibility;
    Device me;
    std::unique_ptr<ProviderContainer> container;

    bool start(const QUrl &url, const QString &anonKey, const QString &user)
    {
        setClock(&clock);
        setAppVisibilitySource(&visibility);
        visibility.reportLifecycleState(AppLifecycleState::resumed);
        if (!me.connect(url, anonKey, user))
            return false;
        supabase::setSupabaseClient(me.client.get());
        container = std::make_unique<ProviderContainer>();
        return true;
    }

    void tearDown()
    {
        if (const auto id = activeChatGroupId())
            clearActiveChatGroupId(*id);
        container.reset();
        supabase::setSupabaseClient(nullptr);
        me.client.reset();
        setAppVisibilitySource(nullptr);
        setClock(nullptr);
        AllGroupsNotifier::setRejoinDelayForTesting(nullptr);
    }

    AllGroupsNotifier *groups() { return container->read(allGroupsProvider).get(); }

    // Waits for the first load and for both channels to be joined.
    bool waitReady(int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (groups()->hasList() && joined(QStringLiteral("groups-preview:")) && joined(QStringLiteral("read-sync:")))
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    bool joined(const QString &prefix) const
    {
        for (supabase::RealtimeChannel *ch : me.client->getChannels())
            if (ch->name().startsWith(prefix) && ch->state() == supabase::RealtimeChannel::State::Joined)
                return true;
        return false;
    }

    // Moves the fake clock forward in small steps, letting network answers arrive in between.
    void advance(qint64 ms, qint64 step = 250)
    {
        for (qint64 done = 0; done < ms; done += step) {
            clock.advance(std::min(step, ms - done));
            QTest::qWait(2);
        }
    }

    // Lets the event loop run (network answers, realtime frames) without moving the fake clock.
    static void settle(int ms = 300) { QTest::qWait(ms); }

    // Reads the people again and waits for the new answer; false when none came.
    bool rereadPeople()
    {
        const qint64 reads = me.requests(QStringLiteral("GET /rest/v1/profiles"));
        container->invalidate(allProfilesProvider);
        return QTest::qWaitFor([&] {
            return me.requests(QStringLiteral("GET /rest/v1/profiles")) > reads
                && container->read(allProfilesProvider)->hasValue();
        });
    }
    qint64 previewCalls() const { return me.requests(QStringLiteral("POST /rest/v1/rpc/get_groups_preview")); }
    qint64 markReadCalls() const { return me.requests(QStringLiteral("POST /rest/v1/rpc/mark_group_read")); }

    std::optional<GroupWithPreview> entry(const QString &groupId) { return groups()->groupById(groupId); }
};

} // namespace test
} // namespace kv
