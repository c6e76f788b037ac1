/*
 * Finds or creates the direct chat with a user and hands back its group id. start() launches
 * resolve() and reports its end by signal; resolve() takes its turn, looks through the loaded
 * group list, and otherwise asks the server while a timer races the answer. m_pending names the
 * running request and m_waiting the queued ones. Emptying m_pending through setPending() completes
 * m_turn, which moves the queue on, so a path that sets it must also clear it while the object
 * lives.
 */
#include "features/chat/chat_list/direct_chat_resolver.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace kv {

DirectChatResolver::DirectChatResolver(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref)) {}

DirectChatResolver::~DirectChatResolver()
{
    // The waiters need the value false to stop: a QPointer to this object is cleared only in
    // ~QObject, so it would still look alive to a waiter that resumes here.
    m_waiting.clear();
    std::exchange(m_turn, PendingResult<bool>()).set(false); // waiting requests end with nothing
}

QString DirectChatResolver::failureText(const QString &error)
{
    return QStringLiteral("Không thể mở cuộc trò chuyện: ") + error;
}

void DirectChatResolver::setPending(const QString &userId)
{
    if (m_pending == userId)
        return;
    m_pending = userId;
    Q_EMIT pendingChanged();
    // A fresh m_turn is in place before the old one completes, so a waiter that has to wait again
    // waits for the next end and not for one already reached.
    if (userId.isEmpty()) // the next waiting request takes its turn
        std::exchange(m_turn, PendingResult<bool>()).set(true);
}

// A list that is not loaded gives the same answer as a list without the chat; resolve() then goes
// to the server, which needs no list.
std::optional<QString> DirectChatResolver::existingChat(const QString &userId)
{
    if (!m_ref.mounted())
        return std::nullopt;
    const std::shared_ptr<AllGroupsNotifier> list = m_ref.read(allGroupsProvider);
    if (!list || !list->hasList())
        return std::nullopt;
    for (const GroupWithPreview &g : list->groups())
        if (g.type() == u"dm" && g.dmPeerId() == userId)
            return g.id();
    return std::nullopt;
}

// Uses no member, so it may run on after the resolver is gone. Every branch sets `done`; one that
// did not would leave the caller waiting for the timeout.
QCoro::Task<> DirectChatResolver::call(QString userId, PendingResult<DirectChatOutcome> done)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client) {
        done.set({{}, QStringLiteral("chưa kết nối máy chủ")});
        co_return;
    }
    QJsonObject params;
    params.insert(QStringLiteral("target_user_id"), userId);
    const supabase::PostgrestQuery q = client->rpc(QStringLiteral("create_dm_group"), params);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        done.set({{}, r.error().toString()});
    else if (!r.value().data.isString() || r.value().data.toString().isEmpty())
        done.set({{}, QStringLiteral("máy chủ không trả về mã cuộc trò chuyện")});
    else
        done.set({r.value().data.toString(), {}});
}

QCoro::Task<std::optional<DirectChatOutcome>> DirectChatResolver::resolve(QString userId)
{
    // Refusing a person already running or queued also keeps m_waiting free of duplicates, which
    // the comparison with its first entry below relies on.
    if (userId.isEmpty() || isRequested(userId))
        co_return std::nullopt;
    QPointer<DirectChatResolver> self(this);
    if (isBusy()) {
        m_waiting.append(userId);
        // Each end of a running resolution wakes every waiter; the first in line takes the turn.
        while (true) {
            // The wait is on a copy, because setPending() replaces the member when the running
            // request ends.
            const PendingResult<bool> turn = m_turn;
            const bool open = co_await turn.wait();
            if (!open || !self)
                co_return std::nullopt;
            // With A running and B, then C waiting, A's end wakes both. C finds B ahead of it and
            // waits again, while B leaves the loop and becomes the running one.
            if (!isBusy() && m_waiting.value(0) == userId)
                break;
        }
        m_waiting.removeFirst();
    }
    setPending(userId);
    if (const std::optional<QString> found = existingChat(userId)) {
        setPending({});
        co_return DirectChatOutcome{*found, {}};
    }
    PendingResult<DirectChatOutcome> done;
    Timer timeout;
    // The timer holds its own copy of `done` and not `this`, so firing late cannot touch a
    // destroyed resolver.
    timeout.start(kTimeoutMs, [done]() mutable {
        done.set({{}, QStringLiteral("Hết thời gian chờ phản hồi (10 giây)")});
    });
    call(userId, done); // runs on; a late answer finds the outcome already set
    const DirectChatOutcome outcome = co_await done.wait();
    timeout.stop();
    if (!self)
        co_return std::nullopt;
    if (outcome.ok()) {
        if (m_ref.mounted())
            if (const std::shared_ptr<AllGroupsNotifier> list = m_ref.read(allGroupsProvider))
                list->refresh(); // not awaited: the chat opens before it is listed
    } else {
        logLine(u"[chat] ", QStringLiteral("mở trò chuyện riêng lỗi: ") + outcome.error);
    }
    // Cleared before the outcome is returned, so by the time run() emits its signal this request
    // no longer blocks a new one for the same person.
    setPending({});
    co_return outcome;
}

bool DirectChatResolver::start(const QString &userId)
{
    if (userId.isEmpty() || isRequested(userId))
        return false;
    // The coroutine runs at once up to its first real wait. With nothing running and the chat
    // already listed, resolved() is therefore emitted before start() returns true.
    run(userId);
    return true;
}

QCoro::Task<> DirectChatResolver::run(QString userId)
{
    QPointer<DirectChatResolver> self(this);
    QCoro::Task<std::optional<DirectChatOutcome>> task = resolve(userId);
    const std::optional<DirectChatOutcome> outcome = co_await std::move(task);
    if (!self || !outcome)
        co_return;
    if (outcome->ok())
        Q_EMIT resolved(userId, outcome->groupId);
    else
        Q_EMIT failed(userId, failureText(outcome->error));
}

const Provider<DirectChatResolver> directChatResolverProvider{
    QStringLiteral("directChatResolverProvider"),
    [](Ref &ref) {
        // Watched for its effect, not its value: a change of user rebuilds the resolver, so
        // requests do not carry over to the next user.
        ref.watch(currentUserIdProvider);
        return std::make_shared<DirectChatResolver>(ref);
    },
    ProviderLifetime::KeepAlive};

} // namespace kv
