#pragma once

#include "features/assistant/chat/agent_records.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv::assistant {

// The stored sessions of each user: one JSON list per key ("agent_sessions_v1_" and the user's id, or
// "local"), in a private file of its own beside the preferences. Encoding, decoding and the disk run on
// one background thread, in the order asked, so a save never holds up the screen and a later save
// always lands after an earlier one.
class AgentSessionStore
{
public:
    // `dir` holds the files (the app's config folder's "assistant" when empty).
    explicit AgentSessionStore(QString dir = {});

    static QString keyFor(const QString &userId);
    QString pathFor(const QString &key) const;

    // The stored list as it reads; none when nothing is stored or the value is unreadable.
    QCoro::Task<std::optional<QList<AgentSession>>> load(QString key, QDateTime now) const;
    // Stores the sessions that have messages (image URLs without their token), or removes the key
    // when none has. The future gives whether the disk took it.
    QFuture<bool> save(QString key, QList<AgentSession> sessions) const;

    // The stored text of a list: sessions with messages only; empty when none is left.
    static QByteArray encode(const QList<AgentSession> &sessions);
    // The sessions of a stored text, those with messages only; none when it does not read.
    static std::optional<QList<AgentSession>> decode(const QByteArray &text, const QDateTime &now);
    // Every image URL without its query parameter "t" (the others stay).
    static QString withoutToken(const QString &url);
    // The URL with "t" set to `token` when its scheme, host and port are those of `base`.
    static QString withToken(const QString &url, const QString &base, const QString &token);
    // Waits until every queued write has finished (tests and shut-down).
    static void waitForWrites();

private:
    QString m_dir;
};

} // namespace kv::assistant
