#pragma once

#include "state/provider.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// The answer of one resolution: the direct chat's group id, or the error's text.
struct DirectChatOutcome
{
    QString groupId;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Finds the signed-in user's direct chat with one person: the first "dm" entry of the loaded group list
// whose peer is that person, else one made by `create_dm_group` {target_user_id}, given up after 10 s.
// After a made one, the group list is refreshed without waiting; the chat can be opened at once. One
// resolution runs at a time: a request for another person waits its turn, in order; a request for the
// person whose chat is being resolved or waits already is left to that one.
class DirectChatResolver : public QObject
{
    Q_OBJECT
    // The person whose chat is being resolved, or "".
    Q_PROPERTY(QString pendingUserId READ pendingUserId NOTIFY pendingChanged)

public:
    static constexpr qint64 kTimeoutMs = 10000;

    explicit DirectChatResolver(Ref ref, QObject *parent = nullptr);
    ~DirectChatResolver() override;

    const QString &pendingUserId() const { return m_pending; }
    bool isBusy() const { return !m_pending.isEmpty(); }

    // None for an empty id, when the same person's chat is already being resolved or waits, and when the
    // resolver goes away while this one waits (nothing else happens then).
    QCoro::Task<std::optional<DirectChatOutcome>> resolve(QString userId);

    // For views: starts a resolution (after the running one) and answers at its end with resolved() or
    // failed() (the text to show, "Không thể mở cuộc trò chuyện: " and the error). False when the same
    // person's chat is already being resolved or waits.
    Q_INVOKABLE bool start(const QString &userId);

    // The toast text of a failed resolution.
    static QString failureText(const QString &error);

Q_SIGNALS:
    void pendingChanged();
    void resolved(const QString &userId, const QString &groupId);
    void failed(const QString &userId, const QString &message);

private:
    QCoro::Task<> run(QString userId);
    QCoro::Task<> call(QString userId, PendingResult<DirectChatOutcome> done);
    std::optional<QString> existingChat(const QString &userId);
    void setPending(const QString &userId);

    bool isRequested(const QString &userId) const { return m_pending == userId || m_waiting.contains(userId); }

    Ref m_ref;
    QString m_pending;
    QStringList m_waiting;          // people whose requests wait for the running one, in order
    PendingResult<bool> m_turn;     // set when the running one ends (false: the resolver goes away)
};

// The resolver of the signed-in user; lives with the container, afresh for every user.
extern const Provider<DirectChatResolver> directChatResolverProvider;

} // namespace kv
