#pragma once

#include "features/calls/models/call.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

namespace supabase {
class RealtimeChannel;
}
class RingTimeouts;

// The incoming-call page's state: loads the call and the caller, rings, gives up when the call's ring
// time-out runs out (RingTimeouts: 45 s from the call's announcement, own row "missed"), closes when the call ends or is answered on another device, and answers or declines through
// the call controller. It asks its page to leave through acceptedRequested() (to "/call") and
// dismissRequested() (back).
class IncomingCallViewController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY callIdChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool directChat READ directChat NOTIFY changed)
    Q_PROPERTY(bool acting READ acting NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
public:
    explicit IncomingCallViewController(QObject *parent = nullptr);
    ~IncomingCallViewController() override;

    const QString &callId() const { return m_callId; }
    void setCallId(const QString &id);
    bool loaded() const { return m_call.has_value(); }
    const QString &displayName() const { return m_displayName; }
    const QString &avatarUrl() const { return m_avatarUrl; }
    QString subtitle() const;
    bool directChat() const { return m_directChat; }
    bool acting() const { return m_acting; }
    // Why "Nghe" did not answer (no engine here can carry the call), or empty.
    const QString &notice() const { return m_notice; }

    // "📹 Cuộc gọi video đến" or "📞 Cuộc gọi thoại đến", then for a call outside a direct chat " · " and
    // the group's name (" · nhóm" without one).
    static QString subtitleFor(bool video, bool directChat, const QString &groupName);

    // Starts the page within this container's providers: removes the incoming-call notification, rings,
    // arms the call's ring time-out unless its announcement did, and loads the call.
    void start(ProviderContainer *container);

    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();

Q_SIGNALS:
    void callIdChanged();
    void changed();
    void acceptedRequested();
    void dismissRequested();

private:
    QCoro::Task<> load();
    QCoro::Task<> acceptImpl();
    QCoro::Task<> declineImpl();
    void dismiss();
    void openChannel();
    QString currentUserId() const;

    ProviderContainer *m_container = nullptr;
    QString m_callId;
    std::optional<Call> m_call;
    QString m_displayName = QStringLiteral("Cuộc gọi đến");
    QString m_avatarUrl;
    QString m_groupName;
    bool m_directChat = true;
    bool m_acting = false;
    bool m_dismissed = false;
    QString m_notice;
    std::shared_ptr<RingTimeouts> m_ringTimeouts;
    QPointer<supabase::RealtimeChannel> m_channel;
};

} // namespace kv
