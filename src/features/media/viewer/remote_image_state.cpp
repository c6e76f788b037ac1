/*
 * Takes one picture through Loading, Ready and Failed. start() drops the previous attempt, then is
 * Ready at once for a cached picture or listens to the loader's job under a stall timer. Finish,
 * failure and stall all go through stop(), so an attempt that has ended cannot change the state
 * later.
 */
#include "features/media/viewer/remote_image_state.h"

#include <QUrl>

namespace kv {

RemoteImageState::RemoteImageState(QObject *parent) : QObject(parent)
{
    connect(&RemoteImageLoader::instance(), &RemoteImageLoader::retryTickChanged, this, [this] {
        if (m_status == Status::Failed)
            start();
    });
}

RemoteImageState::~RemoteImageState()
{
    stop();
}

void RemoteImageState::setUrl(const QString &url)
{
    // The attempt is 0 until the first start, so even a URL equal to the initial one is started
    // once.
    if (m_url == url && m_attempt > 0)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    start();
}

QString RemoteImageState::source() const
{
    if (m_status != Status::Ready)
        return {};
    // A # inside the URL is encoded as %23, so the provider can cut at the one added here. The
    // attempt number gives each reload a new address.
    return QStringLiteral("image://kvmedia/") + QString::fromLatin1(QUrl::toPercentEncoding(m_url))
           + QStringLiteral("#") + QString::number(m_attempt);
}

void RemoteImageState::start()
{
    stop();
    ++m_attempt;
    m_error.reset();
    RemoteImageLoader &loader = RemoteImageLoader::instance();
    if (!loader.cached(m_url).isNull()) {
        m_status = Status::Ready;
        Q_EMIT statusChanged();
        return;
    }
    m_status = Status::Loading;
    Q_EMIT statusChanged();
    m_job = loader.load(m_url);
    m_connections << connect(m_job, &RemoteImageJob::chunk, this, &RemoteImageState::armStallTimer);
    m_connections << connect(m_job, &RemoteImageJob::finished, this, [this] {
        stop();
        m_status = Status::Ready;
        Q_EMIT statusChanged();
    });
    m_connections << connect(m_job, &RemoteImageJob::failed, this, [this](const QString &error) { markFailed(error); });
    armStallTimer();
}

void RemoteImageState::stop()
{
    m_stall.stop();
    // Only this object's connections are cut; the job may be shared and runs on.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_job = nullptr;
}

void RemoteImageState::armStallTimer()
{
    m_stall.stop();
    if (m_status == Status::Ready)
        return;
    // The time counts from the last chunk: with chunks at 10 s and 20 s, the load fails at 32 s.
    m_stall.start(kStallMs, [this] {
        if (m_status == Status::Loading)
            markFailed(std::nullopt);
    });
}

void RemoteImageState::markFailed(std::optional<QString> error)
{
    if (m_status == Status::Failed)
        return;
    stop();
    if (!error) // a stalled fetch is not joined again; a retry starts a new one
        RemoteImageLoader::instance().evict(m_url);
    m_error = std::move(error);
    m_status = Status::Failed;
    Q_EMIT statusChanged();
}

void RemoteImageState::retry()
{
    // Evicting comes first, because the tick runs start(), which would otherwise find the old
    // picture or join the old job.
    RemoteImageLoader::instance().evict(m_url);
    RemoteImageLoader::instance().bumpRetryTick();
}

QString RemoteImageState::reasonFor(const std::optional<QString> &error)
{
    if (!error)
        return QStringLiteral("Mạng không phản hồi sau 12 giây.");
    QString text = *error;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    if (text.size() > kReasonLength)
        text = text.left(kReasonLength) + QStringLiteral("…");
    return text;
}

} // namespace kv
