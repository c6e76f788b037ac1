/*
 * Runs the group creation form from live data to the finished chat. Three provider listeners store
 * the user id, departments and profiles, and each then calls rebuildCandidates(), which refreshes
 * the two row models. Picks live in a set for lookups and in a list for their order, and the two
 * must change together. create() checks the form, makes the server call and refreshes the group
 * list before it emits created(), checking after its waits that the controller still exists.
 */
#include "features/chat/group_create/create_group_controller.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"
#include "utils/text/vn_search.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace kv {

namespace {

supabase::PostgrestQuery createGroupCall(const supabase::SupabaseClient &client, const CreateGroupKind &kind,
                                         const QString &name, const QString &description, const QStringList &members)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_name"), name);
    params.insert(QStringLiteral("p_type"), kind.typeText());
    // An empty description is sent as JSON null, not as an empty string.
    params.insert(QStringLiteral("p_description"),
                  description.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(description));
    params.insert(QStringLiteral("p_member_ids"), QJsonArray::fromStringList(members));
    return client.rpc(QStringLiteral("create_group"), params);
}

} // namespace

CreateGroupController::CreateGroupController(QObject *parent)
    : QObject(parent), m_people(new CreateGroupPeopleModel(this)), m_selectedPeople(new CreateGroupPeopleModel(this))
{
}

CreateGroupController::~CreateGroupController() = default;

void CreateGroupController::attach(ProviderContainer *container)
{
    // The first container stays for good: a null or repeated call returns here, so the listeners
    // are registered only once.
    if (m_container || !container)
        return;
    m_container = container;
    // The callbacks capture this guarded pointer, which turns null when the controller is
    // destroyed, so a late call returns without touching it.
    QPointer<CreateGroupController> self(this);
    m_subs.push_back(container->listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (!self)
            return;
        self->m_me = id ? *id : QString();
        self->rebuildCandidates();
    }, true));
    m_subs.push_back(container->listen<AsyncValue<QHash<QString, QString>>>(
        userDepartmentsProvider, [self](const std::shared_ptr<AsyncValue<QHash<QString, QString>>> &v) {
            if (!self)
                return;
            self->m_departments = v && v->hasValue() ? v->value() : QHash<QString, QString>();
            self->rebuildCandidates();
        }, true));
    m_subs.push_back(container->listen<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            // A missing value is stored as nullopt, which peopleState() reports as Loading; an
            // error is kept so that it can report Failed.
            self->m_profiles = v ? std::optional(*v) : std::nullopt;
            self->rebuildCandidates();
        }, true));
}

void CreateGroupController::setType(const QString &type)
{
    const CreateGroupKind kind = CreateGroupKind::fromText(type);
    // Compares the parsed kind, not the text, so going from "normal" to an unknown word emits
    // nothing.
    if (kind.type == m_kind.type)
        return;
    m_kind = kind;
    Q_EMIT typeChanged();
}

void CreateGroupController::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void CreateGroupController::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT descriptionChanged();
}

void CreateGroupController::setSearchText(const QString &text)
{
    // The comparison below uses the normalised form, so typing a trailing space neither rebuilds
    // the rows nor emits a signal.
    const QString query = normalizeVn(text.trimmed());
    if (query == m_query)
        return;
    m_query = query;
    refreshRows();
    Q_EMIT queryChanged();
}

CreateGroupController::PeopleState CreateGroupController::peopleState() const
{
    // The value is tested before the error, so a state holding both still counts as Ready.
    if (m_profiles && m_profiles->hasValue())
        return Ready;
    if (m_profiles && m_profiles->hasError())
        return Failed;
    return Loading;
}

QString CreateGroupController::selectedHeading() const
{
    return QStringLiteral("ĐÃ CHỌN (") + QString::number(m_selected.size()) + QLatin1Char(')');
}

bool CreateGroupController::allSelected() const
{
    // Without this check the loop would find nothing unselected in an empty list and answer true.
    if (m_candidates.isEmpty())
        return false;
    // Looks up each candidate instead of comparing sizes, because the picks may include ids that
    // are not in the candidate list.
    for (const CreateGroupPerson &p : m_candidates.people())
        if (!m_selected.contains(p.profile.id()))
            return false;
    return true;
}

QString CreateGroupController::selectAllLabel() const
{
    return allSelected() ? QStringLiteral("Bỏ chọn") : QStringLiteral("Chọn tất cả");
}

QString CreateGroupController::selectAllIcon() const
{
    return allSelected() ? QStringLiteral("account-minus") : QStringLiteral("group");
}

void CreateGroupController::toggle(const QString &userId)
{
    setSelected(userId, !m_selected.contains(userId));
}

void CreateGroupController::setSelected(const QString &userId, bool selected)
{
    // Skipping calls that change nothing keeps each id in the order list once, which is why a
    // single removeOne() is enough to unpick it.
    if (userId.isEmpty() || selected == m_selected.contains(userId))
        return;
    if (selected) {
        m_selected.insert(userId);
        m_selectedOrder.append(userId);
    } else {
        m_selected.remove(userId);
        m_selectedOrder.removeOne(userId);
    }
    refreshRows();
    Q_EMIT selectionChanged();
}

void CreateGroupController::toggleAll()
{
    if (m_candidates.isEmpty())
        return;
    // Decided before the loop, which changes the set that allSelected() reads. With candidates A,
    // B, C and only B picked, this call makes the order B, A, C; the next call removes all three.
    const bool unselect = allSelected();
    for (const CreateGroupPerson &p : m_candidates.people()) {
        const QString &id = p.profile.id();
        if (unselect) {
            m_selected.remove(id);
            m_selectedOrder.removeOne(id);
        } else if (!m_selected.contains(id)) {
            m_selected.insert(id);
            m_selectedOrder.append(id);
        }
    }
    refreshRows();
    Q_EMIT selectionChanged();
}

void CreateGroupController::rebuildCandidates()
{
    // While profiles are loading or have failed, the candidates are built from an empty list. The
    // picks are not cleared here, so they survive a reload.
    const QList<Profile> profiles = m_profiles && m_profiles->hasValue() ? m_profiles->value() : QList<Profile>();
    m_candidates.reset(profiles, m_departments, m_me);
    refreshRows();
    Q_EMIT peopleChanged();
    Q_EMIT selectionChanged(); // what "select all" means follows the list
}

void CreateGroupController::refreshRows()
{
    m_people->setPeople(m_candidates.matching(m_query, m_selected));
    // The query is not applied to the picked people, so a search does not hide them.
    m_selectedPeople->setPeople(m_candidates.picked(m_selected));
    Q_EMIT peopleChanged();
}

QStringList CreateGroupController::memberIds() const
{
    QStringList ids;
    // The user id is compared when sending, so a pick of oneself made before that id arrived is
    // dropped too.
    for (const QString &id : m_selectedOrder)
        if (id != m_me)
            ids.append(id);
    return ids;
}

void CreateGroupController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CreateGroupController::submit()
{
    if (!m_busy)
        create();
}

QCoro::Task<> CreateGroupController::create()
{
    // create() is public and may be called without submit(), so it guards against a second run
    // itself.
    if (m_busy)
        co_return;
    const QString name = m_name.trimmed();
    if (name.isEmpty() || m_me.isEmpty()) {
        Q_EMIT infoToast(m_kind.emptyNameToast());
        co_return;
    }
    const QStringList members = memberIds();
    // The signed-in user is already left out of the list, so picking only oneself counts as
    // picking nobody.
    if (m_kind.needsMembers() && members.isEmpty()) {
        Q_EMIT infoToast(kNobodyPicked);
        co_return;
    }
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client) {
        Q_EMIT errorToast(m_kind.failureToast(QStringLiteral("Chưa kết nối máy chủ")));
        co_return;
    }
    // Set after the last early exit and before the first wait, so a refused form never stays busy
    // and a second submit during the call does nothing.
    setBusy(true);
    QPointer<CreateGroupController> self(this);
    // Copied because the type can change, or the controller can go away, during the wait; the
    // failure toast then still names the kind that was requested.
    const CreateGroupKind kind = m_kind;
    const supabase::PostgrestQuery call = createGroupCall(*client, kind, name, m_description.trimmed(), members);
    QCoro::Task<Result<supabase::PostgrestResponse>> pending = call.execute();
    const Result<supabase::PostgrestResponse> answer = co_await std::move(pending);
    QString error;
    QString groupId;
    if (!answer.ok()) {
        error = answer.error().toString();
    } else if (!answer.value().data.isString() || answer.value().data.toString().isEmpty()) {
        error = QStringLiteral("Máy chủ trả về kết quả không hợp lệ");
    } else {
        groupId = answer.value().data.toString();
    }
    if (error.isEmpty() && self && self->m_container) {
        // The new chat must be in the list before the page opens it.
        if (const std::shared_ptr<AllGroupsNotifier> groups = self->m_container->read(allGroupsProvider)) {
            QCoro::Task<> refresh = groups->refresh();
            co_await std::move(refresh);
        }
    }
    // The controller may have been destroyed during either wait. The server call is not undone
    // then; there is just nobody left to tell.
    if (!self)
        co_return;
    // Cleared before the signals below, so their handlers find the form ready for another submit.
    self->setBusy(false);
    if (!error.isEmpty()) {
        logLine(QStringLiteral("create-group"), QStringLiteral("create_group failed: ") + error);
        Q_EMIT self->errorToast(kind.failureToast(error));
        co_return;
    }
    Q_EMIT self->created(groupId);
}

} // namespace kv
