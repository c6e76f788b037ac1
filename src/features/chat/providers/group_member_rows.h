#pragma once

#include "state/async_value.h"
#include "supabase/supabase_client.h"
#include "utils/result.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

namespace detail {

inline Error noGroupMemberBackend()
{
    return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));
}

inline supabase::PostgrestQuery groupMemberRowsQuery(const supabase::SupabaseClient &c, const QString &groupId,
                                                     const QString &columns)
{
    supabase::PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.select(columns).eq(QStringLiteral("group_id"), groupId);
    return q;
}

} // namespace detail

// The loaded value of a per-group notifier built from one group's group_members rows (the read states,
// the member mutes), and the reload that fills it: one select of `columns` for the group, read into T.
// While it runs the state is loading with the current value kept; a failure keeps the value beside the
// error; only the newest reload publishes, and nothing is touched once the owner is gone.
template<typename T>
class GroupMemberRows
{
public:
    using State = AsyncValue<T>;
    using Read = std::function<T(const QJsonValue &rows)>;

    // `owner` holds this object as a member; `changed` runs after every new state (the owner's signal).
    GroupMemberRows(QObject *owner, QString groupId, QString columns, Read read, std::function<void()> changed)
        : m_owner(owner), m_groupId(std::move(groupId)), m_columns(std::move(columns)), m_read(std::move(read)),
          m_changed(std::move(changed))
    {
    }

    const State &state() const { return m_state; }
    void set(State state)
    {
        m_state = std::move(state);
        m_changed();
    }

    // Fails with the load's error (cancelled once the owner is gone); a reload overtaken by a newer
    // one counts as done, the newer one publishing in its place.
    QCoro::Task<Result<void>> reload()
    {
        const QPointer<QObject> owner(m_owner);
        const quint64 generation = ++m_generation;
        const supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c) {
            set(State::failure(detail::noGroupMemberBackend(), m_state.valueOrNull()));
            co_return detail::noGroupMemberBackend();
        }
        if (!m_state.isLoading())
            set(State::loading(m_state.valueOrNull()));
        const supabase::PostgrestQuery q = detail::groupMemberRowsQuery(*c, m_groupId, m_columns);
        const Result<supabase::PostgrestResponse> r = co_await q.execute();
        if (!owner)
            co_return Error::cancelled(); // `this` lives inside the owner: untouched once it is gone
        if (generation != m_generation)
            co_return Result<void>();
        if (!r.ok()) {
            set(State::failure(r.error(), m_state.valueOrNull()));
            co_return r.error();
        }
        set(State::data(m_read(r.value().data)));
        co_return Result<void>();
    }

private:
    QObject *m_owner;
    QString m_groupId;
    QString m_columns;
    Read m_read;
    std::function<void()> m_changed;
    State m_state = State::loading();
    quint64 m_generation = 0;
};

} // namespace kv
