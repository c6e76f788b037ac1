#include "features/chat/providers/pinned_messages.h"

#include "features/chat/providers/messages_internal.h"

namespace kv {

using namespace messages_detail;

namespace {

QCoro::Task<Result<QList<Message>>> loadPinned(QString groupId)
{
    auto *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    supabase::PostgrestQuery q = client->from(kMessages);
    q.select(messageSelect).eq(kGroupId, groupId).eq(kPinned, true).order(kCreatedAt, supabase::Order::Descending).limit(50);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    co_return parseMessages(rowsOf(r.value().data));
}

} // namespace

const ProviderFamily<AsyncValue<QList<Message>>, QString> pinnedMessagesProvider{
    QStringLiteral("pinnedMessagesProvider"), [](Ref &ref, const QString &groupId) {
        detail::runAsyncLoad<QList<Message>>(ref, [groupId](Ref &) { return loadPinned(groupId); }, std::nullopt);
        return std::make_shared<AsyncValue<QList<Message>>>(AsyncValue<QList<Message>>::loading());
    }};

} // namespace kv
