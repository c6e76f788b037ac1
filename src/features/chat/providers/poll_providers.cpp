#include "features/chat/providers/poll_providers.h"

#include "features/chat/providers/messages_internal.h"

#include <QPointer>

namespace kv {

using namespace messages_detail;
using supabase::PostgrestQuery;
using supabase::supabaseClient;

namespace {

const QString kVoteSelect = QStringLiteral("poll_id, user_id, option_index, profiles(display_name, avatar_url)");

template<typename T>
using Load = std::function<QCoro::Task<Result<T>>()>;

template<typename T>
struct LiveState
{
    quint64 generation = 0;
    std::optional<T> last;
};

// One load; its answer is dropped when the provider was disposed meanwhile or a later load started.
template<typename T>
QCoro::Task<> runLoad(Ref ref, std::shared_ptr<LiveState<T>> state, quint64 generation, Load<T> load)
{
    const Liveness alive = ref.liveness();
    Result<T> r = co_await load();
    if (!alive || generation != state->generation)
        co_return;
    if (r)
        state->last = r.value();
    ref.setValue(std::make_shared<AsyncValue<T>>(AsyncValue<T>::fromResult(std::move(r), state->last)));
}

// A value read from the backend and read again on every change event of its plain channel.
template<typename T>
std::shared_ptr<AsyncValue<T>> liveQuery(Ref &ref, const QString &channelName, const QString &table,
                                         const QString &filter, Load<T> load)
{
    auto *client = supabaseClient();
    if (!client)
        return std::make_shared<AsyncValue<T>>(AsyncValue<T>::failure(noClient()));
    auto state = std::make_shared<LiveState<T>>();
    auto reload = [ref, state, load]() mutable { runLoad<T>(ref, state, ++state->generation, load); };

    supabase::RealtimeChannel *channel = client->channel(channelName);
    supabase::PostgresChangeFilter f;
    f.table = table;
    f.filter = filter;
    channel->onPostgresChanges(f, [reload](const supabase::PostgresChangePayload &) mutable { reload(); });
    channel->subscribe();
    ref.onDispose([client = QPointer<supabase::SupabaseClient>(client),
                   channel = QPointer<supabase::RealtimeChannel>(channel)] {
        if (client && channel)
            client->removeChannel(channel);
    });
    reload();
    return std::make_shared<AsyncValue<T>>(AsyncValue<T>::loading());
}

QCoro::Task<Result<std::optional<Poll>>> loadPoll(QString messageId)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kPolls);
    q.select().eq(kMessageId, messageId).maybeSingle();
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    co_return Poll::fromJson(r.value().data.toObject());
}

QCoro::Task<Result<QList<PollVote>>> loadVotes(QString pollId)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kPollVotes);
    q.select(kVoteSelect).eq(kPollId, pollId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    QList<PollVote> votes;
    for (const QJsonValue &v : rowsOf(r.value().data))
        if (std::optional<PollVote> vote = PollVote::fromJson(v.toObject()))
            votes.append(*vote);
    co_return votes;
}

} // namespace

const ProviderFamily<AsyncValue<std::optional<Poll>>, QString> pollByMessageIdProvider{
    QStringLiteral("pollByMessageIdProvider"), [](Ref &ref, const QString &messageId) {
        return liveQuery<std::optional<Poll>>(ref, QStringLiteral("poll-") + messageId, kPolls,
                                              QStringLiteral("message_id=eq.") + messageId,
                                              [messageId] { return loadPoll(messageId); });
    }};

const ProviderFamily<AsyncValue<QList<PollVote>>, QString> pollVotesProvider{
    QStringLiteral("pollVotesProvider"), [](Ref &ref, const QString &pollId) {
        return liveQuery<QList<PollVote>>(ref, QStringLiteral("poll-votes-") + pollId, kPollVotes,
                                          QStringLiteral("poll_id=eq.") + pollId,
                                          [pollId] { return loadVotes(pollId); });
    }};

} // namespace kv
