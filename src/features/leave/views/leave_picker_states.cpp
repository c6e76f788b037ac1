/*
 * Backs the leave form's pickers with plain maps for QML. The type sheet only remembers the
 * current code and builds its groups anew on each read. The people sheet listens to nothing until
 * it has both a container and a kind, so whichever of attach and start comes second opens the
 * subscriptions. Their callbacks store the latest values and emit changed, and rows then derives
 * the list from what is stored.
 */
#include "features/leave/views/leave_picker_states.h"

#include "feature/leave_actions.h"
#include "features/leave/pickers/leave_type_icons.h"
#include "features/leave/providers/leave_providers.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/text/vn_search.h"
#include "views/provider_watch.h"

#include <QLocale>
#include <QPointer>
#include <QQmlEngine>

namespace kv {

void LeaveTypeSheetState::start(const QString &current)
{
    m_current = current;
    Q_EMIT changed();
}

QVariantList LeaveTypeSheetState::groups() const
{
    QVariantList out;
    const QLocale vi(QStringLiteral("vi"));
    for (const LeaveTypeGroup &g : leaveTypeGroups()) {
        QVariantList rows;
        for (const QString &code : g.codes)
            rows.append(QVariantMap{{QStringLiteral("code"), code},
                                    {QStringLiteral("label"), LeaveType::label(code)},
                                    {QStringLiteral("icon"), leaveTypeIcon(code)},
                                    {QStringLiteral("selected"), code == m_current}});
        out.append(QVariantMap{{QStringLiteral("title"), vi.toUpper(g.title)}, {QStringLiteral("rows"), rows}});
    }
    return out;
}

LeavePeopleSheetState::LeavePeopleSheetState(QObject *parent) : QObject(parent) {}

void LeavePeopleSheetState::componentComplete()
{
    // Outside a provider scope attach receives null and does nothing, so the sheet stays at
    // Loading until a container is attached.
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void LeavePeopleSheetState::attach(ProviderContainer *container)
{
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

void LeavePeopleSheetState::start(int kind, const QString &currentId)
{
    // The kind is -1 until the first start, so later calls are ignored: the sheet cannot switch
    // between approvers and handover, nor take another current id.
    if (m_kind >= 0)
        return;
    m_kind = kind;
    m_current = currentId;
    subscribe();
    Q_EMIT changed();
}

void LeavePeopleSheetState::subscribe()
{
    // Both attach and start end here, in either order; a non-empty m_subs keeps the listeners from
    // being added twice.
    if (!m_container || m_kind < 0 || !m_subs.empty())
        return;
    QPointer<LeavePeopleSheetState> self(this);
    const auto statusOf = [](const auto &v) {
        // Loading is tested before the error, so a value that is both counts as Loading, as does a
        // null one.
        return !v || v->isLoading() ? Loading : v->hasError() ? Failed : Ready;
    };
    if (m_kind == Approver) {
        m_subs.push_back(m_container->listen<AsyncValue<QList<MiniProfile>>>(leaveApproverPoolProvider, [self, statusOf](const auto &v) {
            if (!self)
                return;
            self->m_status = statusOf(v);
            const QList<MiniProfile> *pool = asyncData(v);
            // Choices are narrowed once per delivered value; without data the pool is emptied, so
            // old approvers do not linger.
            self->m_pool = pool ? leaveApproverChoices(*pool) : QList<MiniProfile>();
            Q_EMIT self->changed();
        }, true));
        return;
    }
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_me = v ? *v : QString();
        Q_EMIT self->changed();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self, statusOf](const auto &v) {
        if (!self)
            return;
        self->m_status = statusOf(v);
        const QList<Profile> *profiles = asyncData(v);
        self->m_profiles = profiles ? *profiles : QList<Profile>();
        Q_EMIT self->changed();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QHash<QString, QString>>>(userDepartmentsProvider, [self](const auto &v) {
        if (!self)
            return;
        // Departments keep their last value when a new one has none, and they never touch the
        // status, which follows the profiles alone.
        if (v && v->hasValue())
            self->m_departments = v->value();
        Q_EMIT self->changed();
    }, true));
}

void LeavePeopleSheetState::setQuery(const QString &text)
{
    // Comparing the normalised form means that typing a space after "an" changes nothing and emits
    // nothing.
    const QString query = normalizeVn(text.trimmed());
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT changed();
}

QVariantList LeavePeopleSheetState::rows() const
{
    QVariantList out;
    const auto person = [this](const QString &id, const QString &name, const QString &avatar, const QString &role,
                               const QString &subtitle) {
        // An approver without an id gets an empty string here, so without the isEmpty test such
        // rows would show as selected whenever nothing is chosen.
        return QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("displayName"), name},
                           {QStringLiteral("avatarUrl"), avatar},
                           {QStringLiteral("role"), role},
                           {QStringLiteral("subtitle"), subtitle},
                           {QStringLiteral("selected"), !m_current.isEmpty() && id == m_current}};
    };
    if (m_kind == Approver) {
        for (const MiniProfile &p : m_pool)
            out.append(person(p.id().value_or(QString()), p.displayName(), p.avatarUrl().value_or(QString()),
                              p.role().value_or(QString()), QString()));
    } else if (m_kind == Handover) {
        // The search runs on each read, which is why setQuery and the subscriptions only need to
        // store their value and emit changed.
        for (const HandoverCandidate &c : leaveHandoverCandidates(m_profiles, m_departments, m_me, m_query))
            out.append(person(c.profile.id(), c.profile.displayName(), c.profile.avatarUrl().value_or(QString()),
                              c.profile.role(), c.department));
    }
    return out;
}

} // namespace kv
