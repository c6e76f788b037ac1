#pragma once

#include "models/profile.h"
#include "providers/app_visibility.h"
#include "services/backend/catch_up_retry.h"
#include "state/provider.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace kv {

class AllGroupsNotifier;
class RealtimeGuard;
namespace supabase {
class RealtimeChannel;
struct PostgresChangePayload;
} // namespace supabase

// Keeps the group list current: the full loads (folded while one runs), the "groups-preview" channel
// (new and changed messages, membership changes) and the "read-sync:<user>" channel (read marks from the
// user's other devices), reconcile reloads after changes the channels cannot explain, a reload after a
// rejoin and after a long absence, and one membership check per group the list does not know. The
// rows it publishes go through the list model; how a row changes an entry is in group_row_patches.h.
class GroupListSync : public QObject
{
    Q_OBJECT

public:
    // `ref`: the list provider's handle (profiles, member lists and the per-group notifiers of its own
    // container); a default one reaches none of them.
    GroupListSync(AllGroupsNotifier &list, Ref ref, QString userId);
    ~GroupListSync() override;

    // Opens the channels and starts the first load. Called once, for a signed-in user.
    void start();
    // Timers cancelled, channels closed. Final.
    void dispose();

    // Reloads the whole list. While a reload runs, calls fold into one more pass and share its end.
    QCoro::Task<> refresh();
    // The same, telling whether the last pass got the list.
    QCoro::Task<Result<void>> reload();
    // A reload in 2 s, pushed back by later requests but never past 10 s after the first.
    void scheduleReconcile();
    void onVisibilityChanged(const std::optional<AppVisibilityState> &previous, const AppVisibilityState &next);

    // The message lists' own writes, taken like the channel's rows.
    void applyLocalInsert(const QJsonObject &row);
    void applyLocalEdit(const QJsonObject &row);

    // While a reload is in flight, a change just applied to the list is kept and applied again on top of
    // the reload's answer, which may have been read before the change. `reapply` must be idempotent.
    void keepForReload(std::function<void()> reapply);

    // The read-sync channel while it exists (the read marks tell the other devices through it).
    supabase::RealtimeChannel *readSyncChannel() const;

    static void setRejoinDelayForTesting(std::function<int()> delayMs);

private:
    friend struct GroupListProbe; // tests reach the change handlers

    void subscribe();
    void onMessageInsert(const supabase::PostgresChangePayload &payload);
    void onMemberChange(const supabase::PostgresChangePayload &payload);
    void onReadSynced(const QJsonObject &message);
    void onRejoined();
    void onPeopleLoaded(const QList<Profile> &people);
    void catchUpAfterRejoin();
    void catchUpMemberRows();
    bool applyIncomingMessage(const QJsonObject &row, bool again = false);
    void applyMessageUpdate(const QJsonObject &row);
    void applyMyMemberUpdate(const QString &groupId, const QJsonObject &row);
    void applyPeerMemberUpdate(const QString &groupId, const QString &userId, const QJsonObject &row);
    void patchPeerRow(const QString &groupId, const QString &userId, const QJsonObject &row);
    void reapplyKept();
    QCoro::Task<> reconcileIfMember(QString groupId);
    QCoro::Task<> refreshLoop(PendingResult<bool> done);
    std::optional<QString> senderName(const std::optional<QString> &senderId) const;

    AllGroupsNotifier &m_list;
    Ref m_ref;
    QString m_userId;
    bool m_disposed = false;

    QPointer<RealtimeGuard> m_previewGuard;
    QPointer<RealtimeGuard> m_readSyncGuard;
    Timer m_reconcileTimer;
    std::optional<QDateTime> m_reconcileSince;
    std::optional<PendingResult<bool>> m_refreshing;
    CatchUp m_catchUp;
    std::map<QString, CatchUp> m_memberRowsCatchUps; // the live per-group lists', by what they hold
    bool m_refreshAgain = false;
    std::vector<std::function<void()>> m_keptForReload;
    bool m_reapplying = false;
    QHash<QString, QDateTime> m_membersInvalidatedAt;
    std::mt19937 m_random{std::random_device{}()};
    Timer m_rejoinTimer;
    QSet<QString> m_notMemberGroups;
    QSet<QString> m_memberChecks;
    // Display names by profile id, rebuilt when the profiles list is republished.
    mutable std::shared_ptr<const void> m_profilesSeen;
    mutable QHash<QString, QString> m_profileNames;
    // Each person's name and picture as the last loaded list of people gave them; none before it.
    std::optional<QHash<QString, QString>> m_peopleShown;
};

} // namespace kv
