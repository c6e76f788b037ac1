/*
 * Drives the group info page: it follows a group's data and carries out the actions on it.
 * subscribe listens to the group entry, members, people, current profile, media and mutes; the
 * entry, members and profile feed recompute, which derives the rights, hands them to the member
 * model and signals the views. Actions are coroutines that ask where needed, write, check that the
 * controller still exists and then report. Leaving and deleting share settleExit, which refreshes
 * the list and clears the display.
 */
#include "features/group_info/page/group_info_controller.h"

#include "features/chat/chat_list/chat_row_actions.h"
#include "features/chat/chat_list/direct_chat_resolver.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_media.h"
#include "features/chat/providers/chat_pane.h"
#include "features/chat/providers/group_member_mutes.h"
#include "features/group_info/members/member_mute.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/text/formatters.h"

#include <QHash>
#include <QPointer>

namespace kv {

namespace {

const QString kNoServer = QStringLiteral("chưa kết nối máy chủ");

// Runs a query to its end: empty on success, else the error's text.
QCoro::Task<QString> runWrite(supabase::PostgrestQuery query)
{
    // The query was taken by value, so it lives in this coroutine's frame until the request has
    // finished.
    QCoro::Task<Result<supabase::PostgrestResponse>> pending = query.execute();
    const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
    co_return r.ok() ? QString() : r.error().toString();
}

// Reloads the group list and waits for it.
QCoro::Task<> refreshGroups(ProviderContainer *container)
{
    if (!container)
        co_return;
    if (const std::shared_ptr<AllGroupsNotifier> groups = container->read(allGroupsProvider)) {
        QCoro::Task<> refresh = groups->refresh();
        co_await std::move(refresh);
    }
}

} // namespace

// The model is a child of the controller, which therefore deletes it.
GroupInfoController::GroupInfoController(QObject *parent) : QObject(parent), m_members(new MemberListModel(this)) {}

GroupInfoController::~GroupInfoController()
{
    // The notifier is shared and may outlive this object. Cutting the connection first keeps
    // refreshMuted from running while the members are being destroyed.
    QObject::disconnect(m_mutesConnection);
}

void GroupInfoController::attach(ProviderContainer *container)
{
    // The first container stays for good; later calls and null are ignored.
    if (m_container || !container)
        return;
    m_container = container;
    subscribe();
}

void GroupInfoController::setGroupId(const QString &groupId)
{
    if (groupId == m_groupId)
        return;
    m_groupId = groupId;
    Q_EMIT groupIdChanged();
    // The id and the container may arrive in either order, because subscribe sets up no listeners
    // until both are there.
    subscribe();
}

void GroupInfoController::setEmbedded(bool embedded)
{
    if (embedded == m_embedded)
        return;
    m_embedded = embedded;
    Q_EMIT embeddedChanged();
}

// Starts over for the current group. What belonged to the previous group is dropped before new
// listeners are added, so its entry, members or counts cannot show under the new id. m_me is kept,
// since the viewer does not depend on the group.
void GroupInfoController::subscribe()
{
    m_subs.clear();
    watchMutes(nullptr);
    m_entry.reset();
    m_memberState.reset();
    m_loadedMembers.reset();
    // -1 means not known, which differs from 0, a loaded but empty section.
    m_mediaCounts[0] = m_mediaCounts[1] = m_mediaCounts[2] = -1;
    if (!m_container || m_groupId.isEmpty()) {
        recompute();
        return;
    }
    // The callbacks hold a guarded pointer and test it first, so one that arrives after the
    // controller is gone does nothing.
    QPointer<GroupInfoController> self(this);
    m_subs.push_back(m_container->listen<std::optional<GroupWithPreview>>(
        groupByIdProvider(m_groupId), [self](const std::shared_ptr<std::optional<GroupWithPreview>> &v) {
            if (!self)
                return;
            self->m_entry = v ? *v : std::nullopt;
            self->recompute();
        }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(
        groupMembersProvider(m_groupId), [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            // A reload keeps the last list on screen until its answer comes.
            self->m_memberState = v ? std::optional(*v) : std::nullopt;
            // Overwritten just when a value is there. A state without one leaves the previous list
            // in place, and the model below is fed from that list.
            if (v && v->hasValue())
                self->m_loadedMembers = v->value();
            self->m_members->setMembers(self->m_loadedMembers.value_or(QList<Profile>()));
            self->recompute();
        }, true));
    // The member list embeds names and pictures as they were when it was read: people read again with
    // another face for a member read it again.
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            // Waits for a settled list of people; a value still marked as loading is passed over.
            if (self && v && v->hasValue() && !v->isLoading())
                self->onPeopleLoaded(v->value());
        }, false));
    m_subs.push_back(m_container->listen<std::optional<Profile>>(
        currentProfileProvider, [self](const std::shared_ptr<std::optional<Profile>> &v) {
            if (!self)
                return;
            self->m_me = v ? *v : std::nullopt;
            self->recompute();
        }, true));
    m_subs.push_back(m_container->listen<AsyncValue<ChatMediaBundle>>(
        chatMediaProvider(m_groupId), [self](const std::shared_ptr<AsyncValue<ChatMediaBundle>> &v) {
            if (!self)
                return;
            // Counts are shown for a settled result alone. While it loads or after an error, the
            // three go back to -1.
            const bool loaded = v && v->hasValue() && !v->isLoading() && !v->hasError();
            self->m_mediaCounts[0] = loaded ? int(v->value().media.size()) : -1;
            self->m_mediaCounts[1] = loaded ? int(v->value().files.size()) : -1;
            self->m_mediaCounts[2] = loaded ? int(v->value().links.size()) : -1;
            // Rights do not depend on media, so the views are signalled without a recompute.
            Q_EMIT self->changed();
        }, true));
    m_subs.push_back(m_container->listen<GroupMemberMutesNotifier>(
        groupMemberMutesProvider(m_groupId), [self](const std::shared_ptr<GroupMemberMutesNotifier> &v) {
            if (self)
                self->watchMutes(v);
        }, true));
}

void GroupInfoController::watchMutes(const std::shared_ptr<GroupMemberMutesNotifier> &mutes)
{
    // The old notifier is cut off before the new one is stored, so it cannot trigger refreshes for
    // a group no longer shown. A null notifier simply ends with nobody muted.
    QObject::disconnect(m_mutesConnection);
    m_mutes = mutes;
    if (m_mutes)
        m_mutesConnection = connect(m_mutes.get(), &GroupMemberMutesNotifier::stateChanged, this,
                                    &GroupInfoController::refreshMuted);
    refreshMuted();
}

void GroupInfoController::refreshMuted()
{
    QSet<QString> muted;
    // While the map loads or has failed, the set stays empty and no member is marked as muted.
    if (m_mutes && m_mutes->state().hasValue() && !m_mutes->isLoading() && !m_mutes->state().hasError()) {
        const auto &map = m_mutes->state().value();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.value().isMuted())
                muted.insert(it.key());
    }
    m_members->setMutedIds(std::move(muted));
}

// Compares the loaded members with freshly read people and reloads the members if a name or
// picture differs. Members absent from the people list are skipped, and other differences, such as
// the role, do not count.
void GroupInfoController::onPeopleLoaded(const QList<Profile> &people)
{
    if (!m_container || !m_loadedMembers || m_loadedMembers->isEmpty())
        return;
    // Holds pointers into people, so it must not outlive this call.
    QHash<QString, const Profile *> byId;
    byId.reserve(people.size());
    for (const Profile &p : people)
        byId.insert(p.id(), &p);
    for (const Profile &member : *m_loadedMembers) {
        const Profile *now = byId.value(member.id());
        if (now && (now->displayName() != member.displayName() || now->avatarUrl() != member.avatarUrl())) {
            // One reload renews the whole list, so the first difference is enough.
            reloadGroupMembers(*m_container, m_groupId);
            return;
        }
    }
}

void GroupInfoController::recompute()
{
    m_rights = GroupRights::derive(m_entry, m_loadedMembers, m_me);
    // The model gets the new rights before changed goes out, so views that react to the signal
    // find rows and rights in step.
    m_members->setRights(m_rights);
    Q_EMIT changed();
}

QString GroupInfoController::title() const
{
    if (m_rights.notification)
        return QStringLiteral("Thông tin thông báo");
    if (m_rights.dm)
        return QStringLiteral("Thông tin liên hệ");
    return QStringLiteral("Thông tin nhóm");
}

QString GroupInfoController::avatarUrl() const
{
    return m_entry ? m_entry->displayAvatar().value_or(QString()) : QString();
}

QString GroupInfoController::typeLine() const
{
    if (m_rights.dm)
        return {};
    if (m_rights.notification)
        return QStringLiteral("Nhóm thông báo");
    // An unknown count of -1 falls back to the general label, while 12 gives "12 thành viên".
    const int n = memberCount();
    return n < 0 ? QStringLiteral("Nhóm trò chuyện") : QString::number(n) + QStringLiteral(" thành viên");
}

bool GroupInfoController::muted() const
{
    return m_entry && m_entry->isMuted();
}

QString GroupInfoController::muteLine() const
{
    // Topics show no mute line even when they are muted.
    if (!muted() || m_rights.topic)
        return {};
    const std::optional<QDateTime> &until = m_entry->mutedUntil();
    // Muted without an end time means muted until switched back on, so no date is given.
    if (!until)
        return QStringLiteral("Đã tắt thông báo");
    const QDateTime local = until->toLocalTime();
    return QStringLiteral("Đã tắt đến ") + Formatters::clock(local) + QLatin1Char(' ') + Formatters::date(local);
}

QString GroupInfoController::description() const
{
    return m_entry ? m_entry->group().description().value_or(QString()) : QString();
}

GroupInfoController::MembersState GroupInfoController::membersState() const
{
    // A list once loaded wins over a later error: a failed reload still counts as Ready, and
    // Failed appears when there has been no list for this group.
    if (m_loadedMembers)
        return Ready;
    if (m_memberState && m_memberState->hasError())
        return Failed;
    return Loading;
}

int GroupInfoController::memberCount() const
{
    return m_loadedMembers ? int(m_loadedMembers->size()) : -1;
}

QString GroupInfoController::membersHeading() const
{
    QString label = m_rights.notification ? QStringLiteral("Người nhận thông báo") : QStringLiteral("Thành viên");
    const int n = memberCount();
    if (n >= 0)
        label += QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    return label;
}

// Without a confirmer the answer is no, so actions that need consent stop instead of going ahead
// unasked.
QCoro::Task<bool> GroupInfoController::ask(ConfirmRequest request)
{
    if (!m_confirm)
        co_return false;
    QCoro::Task<bool> question = m_confirm(std::move(request));
    co_return co_await std::move(question);
}

void GroupInfoController::closePane()
{
    if (m_container)
        if (const std::shared_ptr<ChatInfoOpenController> info = m_container->read(chatInfoOpenProvider))
            info->close();
}

// No duration means no end time. Otherwise the end is counted from the app's clock, so 3600
// seconds at 10:00 gives 11:00. Nothing happens until the group's entry has loaded.
QCoro::Task<> GroupInfoController::mute(std::optional<std::chrono::seconds> duration, QString label)
{
    const std::shared_ptr<AllGroupsNotifier> list = m_container ? m_container->read(allGroupsProvider) : nullptr;
    if (!list || !m_entry)
        co_return;
    std::optional<QDateTime> until;
    if (duration)
        until = clock().now().addSecs(duration->count());
    QCoro::Task<> reporting = reportWrite(list->setMute(m_groupId, true, until), ChatRowActions::mutedText(!duration, label));
    co_await std::move(reporting);
}

QCoro::Task<> GroupInfoController::unmute()
{
    const std::shared_ptr<AllGroupsNotifier> list = m_container ? m_container->read(allGroupsProvider) : nullptr;
    if (!list || !m_entry)
        co_return;
    QCoro::Task<> reporting = reportWrite(list->setMute(m_groupId, false), QStringLiteral("Đã bật lại thông báo"));
    co_await std::move(reporting);
}

QCoro::Task<> GroupInfoController::togglePin()
{
    const std::shared_ptr<AllGroupsNotifier> list = m_container ? m_container->read(allGroupsProvider) : nullptr;
    if (!list || !m_entry)
        co_return;
    // The target is fixed before the write, so the toast names what was asked for even if the
    // entry changes meanwhile.
    const bool next = !m_entry->pinned();
    QCoro::Task<> reporting = reportWrite(list->setPinned(m_groupId, next), ChatRowActions::pinnedText(next));
    co_await std::move(reporting);
}

// Awaits a write that the caller has already created and turns its result into a toast. If the
// controller goes away meanwhile, the write is still awaited but nothing is reported.
QCoro::Task<> GroupInfoController::reportWrite(QCoro::Task<Result<void>> write, QString success)
{
    QPointer<GroupInfoController> self(this);
    const Result<void> r = co_await std::move(write);
    if (!self)
        co_return;
    if (r.ok())
        report(Success, success);
    else
        report(Error, ChatRowActions::failureText(r.error().toString()));
}

ConfirmRequest GroupInfoController::leaveQuestion()
{
    return {QStringLiteral("Rời nhóm"),
            QStringLiteral("Bạn sẽ không còn nhận tin nhắn từ nhóm này. Thao tác không thể hoàn tác."),
            QStringLiteral("Rời nhóm"), true};
}

ConfirmRequest GroupInfoController::deleteQuestion()
{
    return {QStringLiteral("Xóa nhóm"),
            QStringLiteral("Toàn bộ tin nhắn, thành viên và dữ liệu của nhóm sẽ bị xóa vĩnh viễn. Thao tác không thể hoàn tác."),
            QStringLiteral("Xóa nhóm"), true};
}

ConfirmRequest GroupInfoController::kickQuestion(const QString &name)
{
    return {QStringLiteral("Xoá"), QStringLiteral("Bạn muốn xoá \"") + name + QStringLiteral("\" ra khỏi nhóm này?"),
            QStringLiteral("Xoá khỏi nhóm"), true};
}

QCoro::Task<> GroupInfoController::leave()
{
    QPointer<GroupInfoController> self(this);
    QCoro::Task<bool> question = ask(leaveQuestion());
    const bool yes = co_await std::move(question);
    // The question can stay open for long, so the controller is checked again, and the viewer's
    // profile is needed to name the row to delete.
    if (!yes || !self || !m_me)
        co_return;
    const QString groupId = m_groupId;
    supabase::SupabaseClient *client = supabase::supabaseClient();
    // Stands as the error unless a client exists and its answer replaces it.
    QString error = kNoServer;
    if (client) {
        supabase::PostgrestQuery q = client->from(QStringLiteral("group_members"));
        // Both filters matter: the group alone would match the rows of its other members too.
        q.remove().eq(QStringLiteral("group_id"), groupId).eq(QStringLiteral("user_id"), m_me->id());
        QCoro::Task<QString> write = runWrite(std::move(q));
        error = co_await std::move(write);
    }
    if (!self)
        co_return;
    QCoro::Task<bool> settling = settleExit(error, leaveFailure(error));
    // settleExit also answers false when the controller was destroyed during its refresh, so
    // m_embedded is read just while the object lives. The embedded pane has been closed by then
    // and needs no navigation.
    if (co_await std::move(settling) && !m_embedded)
        Q_EMIT goRequested(QStringLiteral("/chat"));
}

QCoro::Task<> GroupInfoController::deleteGroup()
{
    QPointer<GroupInfoController> self(this);
    QCoro::Task<bool> question = ask(deleteQuestion());
    const bool yes = co_await std::move(question);
    if (!yes || !self)
        co_return;
    const QString groupId = m_groupId;
    supabase::SupabaseClient *client = supabase::supabaseClient();
    QString error = kNoServer;
    if (client) {
        QCoro::Task<QString> write =
            runWrite(client->rpc(QStringLiteral("delete_group_by_member"), QJsonObject{{QStringLiteral("p_group_id"), groupId}}));
        error = co_await std::move(write);
    }
    if (!self)
        co_return;
    QCoro::Task<bool> settling = settleExit(error, deleteFailure(error));
    // Unlike leaving, deleting goes to the chat list from the embedded pane as well.
    if (co_await std::move(settling))
        Q_EMIT goRequested(QStringLiteral("/chat"));
}

// Finishes leaving or deleting: an empty error means the write succeeded. It returns true once the
// display has been cleared, and false after a failure or if the controller is gone. The failure
// text is used solely when there is an error.
QCoro::Task<bool> GroupInfoController::settleExit(QString error, QString failure)
{
    QPointer<GroupInfoController> self(this);
    if (error.isEmpty()) {
        // The list is reloaded before the pane closes and the selection is cleared, so the views
        // return to a list already read again.
        QCoro::Task<> refresh = refreshGroups(m_container);
        co_await std::move(refresh);
    }
    if (!self)
        co_return false;
    if (!error.isEmpty()) {
        report(Error, failure);
        co_return false;
    }
    if (m_embedded)
        closePane();
    // The chat is gone from this user's list: the wide pane stops showing it, on every branch.
    if (m_container)
        if (const std::shared_ptr<SelectedChatController> selection = m_container->read(selectedChatProvider);
            selection && selection->selectedId() == m_groupId)
            selection->select(std::nullopt);
    co_return true;
}

QCoro::Task<> GroupInfoController::kick(QString userId)
{
    // Copies the profile, so the name in the question does not depend on the model, which may be
    // rebuilt while the user decides.
    const std::optional<Profile> member = m_members->member(userId);
    if (!member)
        co_return;
    QPointer<GroupInfoController> self(this);
    QCoro::Task<bool> question = ask(kickQuestion(member->displayName()));
    const bool yes = co_await std::move(question);
    if (!yes || !self)
        co_return;
    const QString groupId = m_groupId;
    supabase::SupabaseClient *client = supabase::supabaseClient();
    QString error = kNoServer;
    if (client) {
        supabase::PostgrestQuery q = client->from(QStringLiteral("group_members"));
        q.remove().eq(QStringLiteral("group_id"), groupId).eq(QStringLiteral("user_id"), userId);
        QCoro::Task<QString> write = runWrite(std::move(q));
        error = co_await std::move(write);
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        report(Error, kickFailure(error));
        co_return;
    }
    // Success shows no toast; the reloaded list is the visible result. The copied id makes sure
    // the group written to is the one reloaded.
    if (m_container)
        reloadGroupMembers(*m_container, groupId);
}

// Finds the direct chat with a person, then selects it in the wide layout or pushes its page in
// the narrow one. The id of the person being resolved is exposed meanwhile, so a view can mark the
// row.
QCoro::Task<> GroupInfoController::openDirectChat(QString userId, bool wide)
{
    const std::shared_ptr<DirectChatResolver> resolver = m_container ? m_container->read(directChatResolverProvider) : nullptr;
    if (!resolver || userId.isEmpty())
        co_return;
    QPointer<GroupInfoController> self(this);
    m_dmPending = userId;
    Q_EMIT dmPendingChanged();
    QCoro::Task<std::optional<DirectChatOutcome>> resolving = resolver->resolve(userId);
    const std::optional<DirectChatOutcome> outcome = co_await std::move(resolving);
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so each of the exits below leaves nothing pending.
    m_dmPending.clear();
    Q_EMIT dmPendingChanged();
    // No outcome ends quietly, without a toast; a failed one is reported below.
    if (!outcome)
        co_return;
    if (!outcome->ok()) {
        report(Error, DirectChatResolver::failureText(outcome->error));
        co_return;
    }
    if (wide) {
        if (const std::shared_ptr<SelectedChatController> selection = m_container->read(selectedChatProvider))
            selection->select(outcome->groupId);
    } else {
        Q_EMIT pushRequested(QStringLiteral("/chat/") + outcome->groupId);
    }
}

QCoro::Task<> GroupInfoController::toggleMemberMute(QString userId)
{
    const std::optional<Profile> member = m_members->member(userId);
    // The right is checked here as well as in the row's role, so a call for a member the viewer
    // may not mute has no effect.
    if (!member || !m_rights.mayMuteMember(*member))
        co_return;
    const bool muted = m_members->isMuted(userId);
    QPointer<GroupInfoController> self(this);
    // The kv:: prefix is needed: inside the class, the method of the same name would hide the free
    // function.
    QCoro::Task<std::optional<MemberMuteOutcome>> toggle =
        kv::toggleMemberMute(m_container, m_confirm, muted, member->displayName(), m_groupId, userId);
    const std::optional<MemberMuteOutcome> outcome = co_await std::move(toggle);
    if (!self || !outcome)
        co_return;
    // Translates the helper's notice kind into this class's own enum. The helper produces just
    // Error and Success, so two branches are enough.
    report(outcome->kind == group_info::Notice::Error ? Error : Success, outcome->text);
}

// Starts a reload of the group list so the new picture reaches its rows. The task is left to run,
// and nothing here waits for it.
void GroupInfoController::avatarChanged()
{
    if (m_container)
        if (const std::shared_ptr<AllGroupsNotifier> groups = m_container->read(allGroupsProvider))
            groups->refresh();
}

} // namespace kv
