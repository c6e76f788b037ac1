/*
 * Keeps one live subscription to a message's edit history and flattens each of its async states
 * into the loading, failed and entries values, followed by a single `changed`.
 */
#include "features/chat/room_actions/edit_history_state.h"

#include "features/chat/providers/edit_history.h"
#include "utils/text/formatters.h"

#include <QPointer>
#include <QVariantMap>

namespace kv {

void EditHistoryState::watch(ProviderContainer *container, const QString &messageId)
{
    // Dropped before the check, so a null container or an empty id just ends the previous watch.
    m_sub = {};
    if (!container || messageId.isEmpty())
        return;
    QPointer<EditHistoryState> self(this);
    m_sub = container->listen<AsyncValue<QList<EditHistoryEntry>>>(
        editHistoryProvider(messageId), [self](const std::shared_ptr<AsyncValue<QList<EditHistoryEntry>>> &v) {
            if (!self || !v)
                return;
            self->m_loading = v->isLoading();
            self->m_failed = v->hasError();
            self->m_entries.clear();
            // A value still held during a reload or after an error is not shown.
            if (v->hasValue() && !v->isLoading() && !v->hasError()) {
                for (const EditHistoryEntry &e : v->value())
                    self->m_entries << QVariantMap{{QStringLiteral("time"), Formatters::messageTimestamp(e.editedAt())},
                                                   {QStringLiteral("text"), e.oldContent()}};
            }
            Q_EMIT self->changed();
        }, true);
}

} // namespace kv
