/*
 * Carries out tag choices from views as coroutine flows over two notifiers, the tag list and the
 * group list, both read from the container through m_ref when a flow starts. Names are compared
 * through one folded key, and that check comes before a create or rename is sent. The view-facing
 * calls return at once; a create reports back later by signal, under the number it was given.
 */
#include "features/chat/tags/chat_tag_actions.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/tags/chat_tags_notifier.h"

#include "utils/async.h"

#include <QPointer>

namespace kv {

namespace {

std::optional<QString> tagOrNone(const QString &id)
{
    // The picker's "" becomes no value here, which is what setTag receives for a channel without a
    // tag.
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QString nameKey(const QString &name)
{
    // "  Work   Items " and "work items" both give the key "work items".
    return name.simplified().toCaseFolded();
}

} // namespace

ChatTagActions::ChatTagActions(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref)) {}

QCoro::Task<> ChatTagActions::choose(QString groupId, QString currentTagId, QString value)
{
    if (value == currentTagId || !m_ref.mounted())
        co_return;
    const std::shared_ptr<AllGroupsNotifier> groups = m_ref.read(allGroupsProvider);
    if (!groups)
        co_return;
    QCoro::Task<bool> write = groups->setTag(groupId, tagOrNone(value));
    co_await std::move(write); // a failure reloads the group list; the picker shows nothing
}

bool ChatTagActions::nameTaken(const QString &name, const QString &exceptTagId)
{
    const std::shared_ptr<ChatTagsNotifier> tags = m_ref.mounted() ? m_ref.read(chatTagsProvider) : nullptr;
    const QString key = nameKey(name);
    // False also covers a blank name and a tag list that can't be read; rename tests for blank
    // itself before asking.
    if (!tags || key.isEmpty())
        return false;
    for (const ChatTag &tag : tags->tags())
        if (tag.id() != exceptTagId && nameKey(tag.name()) == key)
            return true;
    return false;
}

QCoro::Task<std::optional<ChatTag>> ChatTagActions::createAndTag(QString groupId, QString name)
{
    if (!m_ref.mounted() || nameTaken(name))
        co_return std::nullopt;
    const std::shared_ptr<ChatTagsNotifier> tags = m_ref.read(chatTagsProvider);
    const std::shared_ptr<AllGroupsNotifier> groups = m_ref.read(allGroupsProvider);
    if (!tags || !groups)
        co_return std::nullopt;
    // The tag's id comes from the backend, so the channel can be tagged only once this has
    // answered. Past this point the flow uses its own locals and shared pointers, not members.
    QCoro::Task<Result<ChatTag>> create = tags->create(name);
    const Result<ChatTag> tag = co_await std::move(create);
    if (!tag.ok())
        co_return std::nullopt;
    QCoro::Task<bool> write = groups->setTag(groupId, tag.value().id());
    const bool tagged = co_await std::move(write);
    if (!tagged)
        co_return std::nullopt;
    co_return tag.value();
}

QCoro::Task<> ChatTagActions::rename(QString tagId, QString name)
{
    if (!m_ref.mounted())
        co_return;
    const std::shared_ptr<ChatTagsNotifier> tags = m_ref.read(chatTagsProvider);
    const std::optional<ChatTag> tag = tags ? tags->tagById(tagId) : std::nullopt;
    const QString trimmed = name.trimmed();
    // The tag's own id is left out of the check, so changing "work" to "Work" goes through.
    if (!tag || trimmed.isEmpty() || trimmed == tag->name() || nameTaken(trimmed, tagId))
        co_return;
    QCoro::Task<> write = tags->rename(tagId, trimmed);
    co_await std::move(write);
}

int ChatTagActions::createTagFor(const QString &groupId, const QString &name)
{
    const int request = m_nextRequest++;
    QPointer<ChatTagActions> self(this);
    // The lambda captures nothing because it is destroyed at the end of this statement while its
    // coroutine goes on; all it needs is passed by value and lives in the coroutine's frame.
    [](QPointer<ChatTagActions> self, int request, QString groupId, QString name) -> QCoro::Task<> {
        // The caller learns the request's number first, even when the outcome is known at once.
        co_await nextEventLoopTurn();
        if (!self)
            co_return;
        QCoro::Task<std::optional<ChatTag>> run = self->createAndTag(groupId, name);
        const std::optional<ChatTag> tag = co_await std::move(run);
        // A success reports the stored name, a failure the typed one trimmed. The pointer is
        // tested again because the object may have gone during the await.
        if (self)
            Q_EMIT self->createFinished(request, tag.has_value(), tag ? tag->name() : name.trimmed());
    }(self, request, groupId, name);
    return request;
}

void ChatTagActions::moveTag(const QString &tagId, int step)
{
    // The task isn't awaited; the notifier reloads its list itself when a write fails.
    if (const std::shared_ptr<ChatTagsNotifier> tags = m_ref.mounted() ? m_ref.read(chatTagsProvider) : nullptr)
        tags->move(tagId, step);
}

void ChatTagActions::deleteTag(const QString &tagId)
{
    if (const std::shared_ptr<ChatTagsNotifier> tags = m_ref.mounted() ? m_ref.read(chatTagsProvider) : nullptr)
        tags->remove(tagId);
}

const Provider<ChatTagActions> chatTagActionsProvider{
    QStringLiteral("chatTagActionsProvider"), [](Ref &ref) { return std::make_shared<ChatTagActions>(ref); },
    ProviderLifetime::KeepAlive}; // a flow goes on after the view that started it is gone

} // namespace kv
