#include "features/chat/providers/edit_history.h"

#include "features/chat/providers/messages_internal.h"

namespace kv {

using namespace messages_detail;

namespace {

const QString kHistorySelect = QStringLiteral("id, old_content, edited_at");
const QString kHistoryEditedAt = QStringLiteral("edited_at");

QCoro::Task<Result<QList<EditHistoryEntry>>> loadHistory(QString messageId)
{
    auto *client = supabase::supabaseClient();
    if (!client)
        co_return noClient();
    supabase::PostgrestQuery q = client->from(QStringLiteral("message_edit_history"));
    q.select(kHistorySelect).eq(kMessageId, messageId).order(kHistoryEditedAt, supabase::Order::Descending);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    QList<EditHistoryEntry> out;
    for (const QJsonValue &v : rowsOf(r.value().data))
        if (std::optional<EditHistoryEntry> e = EditHistoryEntry::fromJson(v.toObject()))
            out.append(*e);
    co_return out;
}

} // namespace

const ProviderFamily<AsyncValue<QList<EditHistoryEntry>>, QString> editHistoryProvider{
    QStringLiteral("editHistoryProvider"), [](Ref &ref, const QString &messageId) {
        detail::runAsyncLoad<QList<EditHistoryEntry>>(ref, [messageId](Ref &) { return loadHistory(messageId); },
                                                      std::nullopt);
        return std::make_shared<AsyncValue<QList<EditHistoryEntry>>>(AsyncValue<QList<EditHistoryEntry>>::loading());
    }};

} // namespace kv
