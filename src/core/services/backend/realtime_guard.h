#pragma once

#include "supabase/realtime/realtime_client.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace kv {

// Owns one realtime channel for one owner and keeps it alive: opens it through the owner's builder,
// rebuilds it with a growing delay (8 s, 16 s, 32 s, then 60 s, each plus 0-3999 ms) after it leaves the
// subscribed state, checks every 45 s that the client still holds it, and calls `onResubscribed` when
// it is subscribed again after an earlier successful subscribe, so the owner can catch up. When the
// client reconnects because the link changed (RealtimeClient::linkReset), the channel is rebuilt at
// once rather than after the delay.
class RealtimeGuard : public QObject
{
    Q_OBJECT

public:
    using Build = std::function<supabase::RealtimeChannel *(const QString &topic)>;

    static constexpr qint64 kHealthCheckMs = 45000;

    // Creating a guard opens nothing. With `uniqueTopic`, each opened channel's topic is the name,
    // ":" and a sequence number (0, 1, ...); without it, the name alone.
    RealtimeGuard(QString name, Build build, std::function<void()> onResubscribed = {}, bool uniqueTopic = true,
                  QObject *parent = nullptr);
    ~RealtimeGuard() override;

    // Opens the channel and starts the health check; does nothing after dispose().
    void start();
    // Stops everything and removes the channel from the client. Final.
    void dispose();

    // The channel currently owned, or null.
    supabase::RealtimeChannel *channel() const { return m_channel; }
    bool isDisposed() const { return m_disposed; }

    // Tests make the jitter predictable; null restores the shared random source.
    static void setJitterForTesting(std::function<int()> jitterMs);

private:
    void openChannel();
    void onStatus(supabase::ChannelStatus status);
    void rebuild();
    void rebuildAfterLinkReset();
    void followClient(supabase::RealtimeClient *client);
    void healthCheck();
    void dropChannel();
    qint64 rebuildDelayMs() const;

    QString m_name;
    Build m_build;
    std::function<void()> m_onResubscribed;
    bool m_uniqueTopic;
    QPointer<supabase::RealtimeChannel> m_channel;
    QPointer<supabase::RealtimeClient> m_client; // whose link resets rebuild the channel
    QMetaObject::Connection m_linkResetConnection;
    Timer m_deadTimer;
    Timer m_healthTimer;
    bool m_disposed = false;
    bool m_firstSubscribe = true;
    int m_seq = 0;
    int m_failures = 0;
};

} // namespace kv
