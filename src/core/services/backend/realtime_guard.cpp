#include "services/backend/realtime_guard.h"

#include <random>

namespace kv {

using supabase::ChannelStatus;
using supabase::RealtimeChannel;

namespace {

std::function<int()> &jitterOverride()
{
    static std::function<int()> f;
    return f;
}

// One non-secure generator serves the jitter of every guard.
int jitterMs()
{
    if (jitterOverride())
        return jitterOverride()();
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 3999)(gen);
}

} // namespace

RealtimeGuard::RealtimeGuard(QString name, Build build, std::function<void()> onResubscribed, bool uniqueTopic,
                             QObject *parent)
    : QObject(parent),
      m_name(std::move(name)),
      m_build(std::move(build)),
      m_onResubscribed(std::move(onResubscribed)),
      m_uniqueTopic(uniqueTopic)
{
}

RealtimeGuard::~RealtimeGuard()
{
    dispose();
}

void RealtimeGuard::setJitterForTesting(std::function<int()> f)
{
    jitterOverride() = std::move(f);
}

void RealtimeGuard::start()
{
    if (m_disposed)
        return;
    openChannel();
    if (!m_healthTimer.isActive())
        m_healthTimer.startPeriodic(kHealthCheckMs, [this] { healthCheck(); });
}

void RealtimeGuard::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_deadTimer.stop();
    m_healthTimer.stop();
    disconnect(m_linkResetConnection);
    dropChannel();
}

void RealtimeGuard::openChannel()
{
    QString topic = m_name;
    if (m_uniqueTopic)
        topic += QLatin1Char(':') + QString::number(m_seq++);
    RealtimeChannel *ch = m_build ? m_build(topic) : nullptr;
    m_channel = ch;
    if (!ch)
        return; // the next health check tries again
    followClient(ch->client());
    QPointer<RealtimeGuard> self(this);
    ch->subscribe([self](ChannelStatus status, const QString &) {
        if (self)
            self->onStatus(status);
    });
}

void RealtimeGuard::onStatus(ChannelStatus status)
{
    if (m_disposed)
        return;
    if (status == ChannelStatus::Subscribed) {
        m_deadTimer.stop();
        m_failures = 0;
        if (m_firstSubscribe) {
            m_firstSubscribe = false;
            return;
        }
        if (m_onResubscribed)
            m_onResubscribed();
        return;
    }
    // Error, time-out or closed: one pending rebuild at a time.
    if (!m_deadTimer.isActive())
        m_deadTimer.start(rebuildDelayMs(), [this] { rebuild(); });
}

qint64 RealtimeGuard::rebuildDelayMs() const
{
    const int n = std::min(m_failures, 3);
    const qint64 base = std::min<qint64>(8000LL << n, 60000);
    return base + jitterMs();
}

void RealtimeGuard::rebuild()
{
    m_deadTimer.stop();
    if (m_disposed)
        return;
    ++m_failures;
    dropChannel();
    openChannel();
}

// The socket was reopened because the link changed: whatever state the channel is in, or however long
// a pending rebuild would still wait, a fresh channel joins on the new socket now. Not a failure of
// the channel, so the rebuild delays stay as they were.
void RealtimeGuard::rebuildAfterLinkReset()
{
    if (m_disposed)
        return;
    m_deadTimer.stop();
    dropChannel();
    openChannel();
}

void RealtimeGuard::followClient(supabase::RealtimeClient *client)
{
    if (client == m_client)
        return;
    disconnect(m_linkResetConnection);
    m_client = client;
    if (client)
        m_linkResetConnection = connect(client, &supabase::RealtimeClient::linkReset, this,
                                        &RealtimeGuard::rebuildAfterLinkReset);
}

void RealtimeGuard::healthCheck()
{
    if (m_disposed)
        return;
    if (!m_channel) {
        openChannel();
        return;
    }
    supabase::RealtimeClient *client = m_channel->client();
    if (!client || !client->channels().contains(m_channel.data()))
        rebuild();
}

void RealtimeGuard::dropChannel()
{
    QPointer<RealtimeChannel> ch = m_channel;
    m_channel = nullptr;
    if (ch && ch->client())
        ch->client()->removeChannel(ch); // not waited for; the client swallows failures
}

} // namespace kv
