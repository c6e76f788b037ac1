#pragma once

#include "utils/clock.h"
#include "utils/result.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>

namespace kv {

class AllGroupsNotifier;

// The user's writes on the group list: read marks and the user's own settings of a group (mute, pin,
// tag). Each shows at once in the list; a failed settings write reloads the list.
class GroupActions : public QObject
{
    Q_OBJECT

public:
    GroupActions(AllGroupsNotifier &list, QString userId);
    ~GroupActions() override;

    // Pending trailing read marks cancelled; nothing more is written. Final.
    void dispose();

    // Clears the group's count at once; tells the backend at most once per group every 2 s (one trailing
    // call while the chat stays on screen) and the user's other devices. Never fails.
    QCoro::Task<> markRead(QString groupId);
    // `until` counts only when muted. The outcome of the write: an error without a user, and after a failed
    // write, which reloads the list first.
    QCoro::Task<Result<void>> setMute(QString groupId, bool muted, std::optional<QDateTime> until = std::nullopt);
    QCoro::Task<Result<void>> setPinned(QString groupId, bool pinned);
    // True when the membership row was written (false without a user, and after a failed write, which
    // reloads the list).
    QCoro::Task<bool> setTag(QString groupId, std::optional<QString> tagId);
    // A deleted tag disappears from every entry (memory only).
    void clearTagLocally(const QString &tagId);

    // The broadcast event on "read-sync:<user>" that tells the user's devices a group was read.
    static QString readSyncedEvent();

private:
    // Done when written; a failed write reloads the list first.
    QCoro::Task<Result<void>> writeOwnRow(QString groupId, QJsonObject values);

    AllGroupsNotifier &m_list;
    QString m_userId;
    bool m_disposed = false;
    QHash<QString, QDateTime> m_lastMarkReadAt;
    std::map<QString, std::unique_ptr<Timer>> m_markReadTimers;
};

} // namespace kv
