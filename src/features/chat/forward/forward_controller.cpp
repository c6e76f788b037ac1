/*
 * Lets the user pick groups and writes a copy of one message into each. attach() subscribes to the
 * user id, the profiles and the group list; changes to the last two run rebuild(), which filters
 * the groups into the target model. toggle() keeps the selection, and forward() freezes it into a
 * Job that run() works through without needing the dialog. The shared m_closed flag tells a
 * running job that its session was closed or reset.
 */
#include "features/chat/forward/forward_controller.h"

#include "features/chat/forward/forward_copy.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "supabase/postgrest.h"
#include "supabase/supabase_client.h"
#include "utils/text/vn_search.h"

namespace kv {

namespace {

const QString kMessagesTable = QStringLiteral("messages");

} // namespace

QVariant ForwardTargetsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ForwardTarget &t = items().at(index.row());
    switch (role) {
    case IdRole: return t.id;
    case NameRole: return t.name;
    case AvatarUrlRole: return t.avatarUrl;
    case TypeRole: return t.type;
    case SubtitleRole: return t.subtitle;
    case SelectedRole: return t.selected;
    default: return {};
    }
}

QHash<int, QByteArray> ForwardTargetsModel::roleNames() const
{
    return {{IdRole, "groupId"}, {NameRole, "name"},         {AvatarUrlRole, "avatarUrl"},
            {TypeRole, "type"},  {SubtitleRole, "subtitle"}, {SelectedRole, "selected"}};
}

// What a running forward needs, kept apart from the dialog so that it goes on after the dialog closed.
struct ForwardController::Job
{
    QPointer<ForwardController> owner;
    // The flag of the session the job started in; reset() gives the controller a new one and
    // leaves this one true.
    std::shared_ptr<bool> closed;
    QPointer<AllGroupsNotifier> groups;
    CopyWriter writer;
    QList<QJsonObject> rows;
    // Filled only when there is a single target, for the wording of the result.
    QString onlyName;
};

ForwardController::ForwardController(QObject *parent) : QObject(parent), m_writer(&ForwardController::insertCopy) {}

ForwardController::~ForwardController()
{
    *m_closed = true;
}

QCoro::Task<std::optional<QJsonObject>> ForwardController::insertCopy(QJsonObject row)
{
    auto *client = supabase::supabaseClient();
    if (!client)
        co_return std::nullopt;
    supabase::PostgrestQuery q = client->from(kMessagesTable);
    // Asks for the stored row back as one object, which run() passes to applyLocalInsert(). A
    // missing client, an error or a reply of another shape gives nullopt and counts as a failed
    // copy.
    q.insert(row).select(messageSelect).single();
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r || !r.value().data.isObject())
        co_return std::nullopt;
    co_return r.value().data.toObject();
}

void ForwardController::attach(ProviderContainer *container)
{
    if (!container)
        return;
    QPointer<ForwardController> self(this);
    m_subscriptions.push_back(container->listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (self)
            self->m_me = id ? *id : QString();
    }, true));
    m_subscriptions.push_back(container->listen<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            // Emptied first, so that a profile enabled again leaves the set; while the profiles
            // have no value, nobody counts as locked.
            self->m_locked.clear();
            if (v && v->hasValue())
                for (const Profile &p : v->value())
                    if (p.status() == u"disabled")
                        self->m_locked.insert(p.id());
            self->rebuild();
        }, true));
    m_subscriptions.push_back(container->listen<AllGroupsNotifier>(
        allGroupsProvider, [self](const std::shared_ptr<AllGroupsNotifier> &g) { if (self) self->watchGroups(g); }, true));
}

void ForwardController::watchGroups(const std::shared_ptr<AllGroupsNotifier> &groups)
{
    // Without this, a second call with the same notifier would connect rebuild() twice, and a
    // replaced one would go on triggering it.
    if (m_groups)
        disconnect(m_groups, nullptr, this, nullptr);
    m_groups = groups.get();
    if (m_groups) {
        connect(m_groups, &AllGroupsNotifier::stateChanged, this, &ForwardController::rebuild);
        connect(m_groups, &AllGroupsNotifier::entryChanged, this, &ForwardController::rebuild);
    }
    rebuild();
}

void ForwardController::setMessage(const Message &message)
{
    m_message = message;
    Q_EMIT messageChanged();
}

void ForwardController::reset(const Message &message, const QString &sourceGroupId)
{
    *m_closed = true;
    // A new flag rather than the old one set back to false, which would make jobs of the former
    // session report into this one.
    m_closed = std::make_shared<bool>(false);
    m_order.clear();
    m_selected.clear();
    m_query.clear();
    m_sending = false;
    m_sourceGroupId = sourceGroupId;
    // The other fields are set by now and setMessage() stores the message before it emits, so
    // handlers of the first signal already see the new session.
    setMessage(message);
    Q_EMIT sourceChanged();
    Q_EMIT queryChanged();
    Q_EMIT selectionChanged();
    Q_EMIT sendingChanged();
    rebuild();
}

void ForwardController::setSourceGroupId(const QString &id)
{
    if (id == m_sourceGroupId)
        return;
    m_sourceGroupId = id;
    Q_EMIT sourceChanged();
    rebuild();
}

QString ForwardController::previewText() const
{
    return forwardPreview(m_message).text;
}

QString ForwardController::previewThumbnail() const
{
    return forwardPreview(m_message).thumbnailUrl;
}

QString ForwardController::previewIcon() const
{
    return forwardPreview(m_message).icon;
}

void ForwardController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    rebuild();
}

QString ForwardController::buttonText() const
{
    return m_order.isEmpty() ? QStringLiteral("Chuyển tiếp") : QStringLiteral("Chuyển tiếp (%1)").arg(m_order.size());
}

void ForwardController::rebuild()
{
    // No notifier yet counts as loading, not as a failure. A list that is present is shown below
    // whatever these two flags say.
    m_loading = !m_groups || m_groups->isLoading();
    m_failed = m_groups && m_groups->hasError();
    const QString q = m_query.trimmed().toLower();
    QList<ForwardTarget> out;
    if (m_groups && m_groups->hasList()) {
        for (const GroupWithPreview &g : m_groups->groups()) {
            if (!isForwardTarget(g, m_sourceGroupId, m_locked))
                continue;
            const QString name = g.displayName();
            if (!q.isEmpty() && !vnContains(name, q))
                continue;
            out.append({g.id(), name, g.displayAvatar().value_or(QString()), g.type(), g.previewSource().contentText(),
                        m_selected.contains(g.id())});
        }
    }
    m_targets.setTargets(out);
    Q_EMIT targetsChanged();
}

void ForwardController::toggle(const QString &groupId)
{
    // The selection is fixed once sending has begun.
    if (m_sending)
        return;
    // Deselecting comes before the target check, so a group that has stopped being a valid target
    // can still be taken out.
    if (m_selected.contains(groupId)) {
        m_selected.remove(groupId);
        m_order.removeAll(groupId);
    } else {
        const GroupWithPreview *g = m_groups ? m_groups->find(groupId) : nullptr;
        if (!g || !isForwardTarget(*g, m_sourceGroupId, m_locked))
            return;
        // The group is stored with its id, so its name is at hand for the result even if it leaves
        // the list; m_order keeps the order of picking, in which the copies are written.
        m_selected.insert(groupId, *g);
        m_order.append(groupId);
    }
    Q_EMIT selectionChanged();
    Q_EMIT sendingChanged();
    // The selected flag is part of each row, so the rows are built anew.
    rebuild();
}

// Does not stop a running job: run() still writes the remaining copies, but no longer counts them,
// applies them locally or emits finished().
void ForwardController::dialogClosed()
{
    *m_closed = true;
}

void ForwardController::forward()
{
    if (m_order.isEmpty() || m_sending)
        return;
    // Neither this method nor run() sets it back; reset() does, so a second call in the same
    // session returns above.
    m_sending = true;
    Q_EMIT sendingChanged();
    // A recalled message is not copied: the empty text ends the session without a result to show.
    if (m_message.recalled()) {
        Q_EMIT finished(QString());
        return;
    }
    auto job = std::make_shared<Job>();
    job->owner = this;
    job->closed = m_closed;
    job->groups = m_groups;
    job->writer = m_writer;
    // Built once, as the metadata is the same for each target; only the group id differs between
    // rows.
    const QJsonObject metadata = forwardedMetadata(m_message);
    for (const QString &id : std::as_const(m_order))
        job->rows.append(forwardedRow(m_message, id, m_me, metadata));
    if (m_order.size() == 1)
        job->onlyName = m_selected.value(m_order.first()).displayName();
    // The returned task can be dropped, since the coroutine runs on without it and its frame
    // shares ownership of the Job.
    run(job);
}

QCoro::Task<> ForwardController::run(std::shared_ptr<Job> job)
{
    int succeeded = 0;
    for (const QJsonObject &row : std::as_const(job->rows)) {
        auto write = job->writer(row);
        // Each copy is awaited before the next is started, and a failed one does not hold back the
        // rest.
        const std::optional<QJsonObject> stored = co_await std::move(write);
        if (!stored || *job->closed)
            continue;
        ++succeeded;
        if (job->groups)
            job->groups->applyLocalInsert(*stored);
    }
    if (*job->closed || !job->owner)
        co_return;
    // With three targets and one failure the text is made from 3 and 2.
    Q_EMIT job->owner->finished(forwardToastText(int(job->rows.size()), succeeded, job->onlyName));
}

} // namespace kv
