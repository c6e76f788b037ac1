#pragma once

#include "services/backend/realtime_guard.h"
#include "state/provider.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

class AppRouter;

// The decisions of the in-app notifier that depend on the row alone.
namespace notifier {

// The one-line preview of a message row: a label for media, poll and file messages, the text of an
// HTML message with its tags blanked, the trimmed content otherwise; "Tin nhắn mới" when that is
// empty; cut to 147 characters and "…" beyond 150 (never inside a character).
QString previewOf(const QJsonObject &row);

// Whether a text or HTML message (or one without a content type) mentions the user: "@all" followed
// by U+200B or standing as a word, or a mention token ("@", a name, U+200B) whose name matches
// `myDisplayName` (both trimmed) apart from letter case.
bool mentionsMe(const QJsonObject &row, const QString &myDisplayName);

// The notification body: "<name> đã nhắc tới bạn" for a mention, "<name>: <preview>" in a group of
// type "normal", the preview alone in every other group.
QString messageBody(const QString &senderName, const QString &preview, bool mentioned, const QString &groupType);

// What became of a new message.
enum class MessageOutcome {
    MissingIds,     // no group_id or sender_id
    OwnMessage,     // sent by the signed-in user (from any device)
    BuzzShown,      // a buzz: the buzz screen was pushed
    BuzzSkipped,    // a buzz while this notifier's buzz screen is still open
    SystemMessage,  // content type "system"
    ViewingChat,    // the chat is open and the app in the foreground
    GroupNotListed, // the group is not in the loaded group list (or none is loaded)
    GroupMuted,
    Notified,       // a desktop notification was shown
    NotifyFailed,   // the desktop notification could not be shown
};

// What became of an urgent alert.
enum class AlertOutcome {
    NotForMe,      // no target, or another user's
    AlarmRinging,  // an alarm already rings: dropped
    NoRouter,      // nothing to show it on
    AlarmShown,
};

} // namespace notifier

// Turns database changes into what the user notices while the program runs: a desktop notification
// with a ding for a new chat message from someone else, the buzz screen for a buzz, the urgent alarm
// for an urgent alert to the user, the incoming-call notification for a call ringing for the user, and
// the withdrawal of a ringing call that ended or was answered on
// another device. Listens on its own realtime channel ("in-app-notify"), rebuilt by its guard when it
// drops; changes during an outage are not caught up.
class InAppNotifier : public QObject
{
    Q_OBJECT
public:
    // `ref` reads the signed-in user, the profile, the group list, the router and the call state.
    explicit InAppNotifier(Ref ref, QObject *parent = nullptr);
    ~InAppNotifier() override;

    // Opens the channel.
    void start();
    // Closes the channel and forgets its guard.
    void stop();

    RealtimeGuard *guard() const { return m_guard; }
    bool isBuzzShowing() const { return m_buzzShowing; }

    // The channel's handlers, one per change feed (the rows are the changes' new records).
    QCoro::Task<notifier::MessageOutcome> onInsert(QJsonObject row);
    notifier::AlertOutcome onUrgentAlert(const QJsonObject &row);
    // A new `calls` row: when it rings for the signed-in user (a "ringing" participant row of theirs, and
    // not their own call), its ring time-out starts, and it is announced: with the window in front of the
    // user the incoming-call page opens in it, otherwise the incoming-call notification shows (id 912,
    // payload "call:<id>"). True when announced.
    QCoro::Task<bool> onIncomingCall(QJsonObject row);
    void onCallEnded(const QJsonObject &row);
    void onMyParticipantChanged(const QJsonObject &row);

    // The sender's display name: cached, else read from profiles; "Ai đó" for no row or no name
    // (cached) and for a failed read (not cached).
    QCoro::Task<QString> senderName(QString userId);

private:
    void showBuzz(const QString &groupId, const QString &senderName);
    void dismissRingingCall(const QString &callId);
    QString currentUserId();
    AppRouter *router();

    Ref m_ref;
    QPointer<RealtimeGuard> m_guard;
    QHash<QString, QString> m_names;
    bool m_buzzShowing = false;
    QMetaObject::Connection m_buzzWatch;
    QMetaObject::Connection m_buzzRouterGone;
};

// One notifier per provider container while something watches it (the shell, while signed in):
// creating it starts the notifier, disposing it stops it.
extern const Provider<InAppNotifier> inAppNotifierProvider;

} // namespace kv
