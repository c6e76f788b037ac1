/*
 * Keeps the playback state of one voice clip in step with its player and lets one clip hold the
 * process-wide slot at a time. A toggle takes the slot, creates the player if needed, finds or
 * downloads the file, then plays it from disk or, failing that, from its URL. The player's signals
 * feed playing, position and duration back, and these drive the bars and the time text. Starting
 * or resuming a clip must go through the slot first, so that the previous holder is paused.
 */
#include "features/chat/voice_bubbles/voice_clip_state.h"

#include "features/chat/attachments/voice_clip_player.h"
#include "features/chat/voice_bubbles/voice_clip_rules.h"
#include "services/files/file_download_service.h"
#include "utils/safe_path.h"

#include <QFileInfo>
#include <QPointer>

namespace kv {

namespace {

// The process-wide slot of the clip that may be playing.
VoiceClipState *g_active = nullptr;

FileDownloadService &filesOf(const VoiceClipServices &s)
{
    return s.files ? *s.files : FileDownloadService::instance();
}

} // namespace

VoiceClipServices &voiceClipServices()
{
    static VoiceClipServices services;
    return services;
}

VoiceClipState::VoiceClipState(QObject *parent) : QObject(parent) {}

// Clearing the shared flag tells a start() still waiting on its download to stop. Disconnecting
// before dispose() keeps late player signals from running lambdas on a half-destroyed object.
VoiceClipState::~VoiceClipState()
{
    *m_alive = false;
    releaseSlot();
    if (m_player) {
        m_player->disconnect(this);
        m_player->dispose();
    }
}

VoiceClipState *VoiceClipState::active()
{
    return g_active;
}

void VoiceClipState::setMessage(const Message &message)
{
    m_message = message;
    const std::optional<FileMetadata> file = message.file();
    m_url = file ? file->url() : QString();
    // The duration from the message counts only until a player exists; after that the player's own
    // report stands. A missing or negative value becomes 0, which makes seekTo() do nothing.
    if (!m_player) {
        const qint64 d = file ? file->durationMs().value_or(0) : 0;
        m_duration = d > 0 ? d : 0;
    }
    Q_EMIT messageChanged();
    Q_EMIT stateChanged();
}

QVariantList VoiceClipState::waveHeights() const
{
    QVariantList out;
    for (int h : voice_clips::waveHeights(m_message.id()))
        out.append(h);
    return out;
}

int VoiceClipState::playedBars() const
{
    return voice_clips::playedBars(m_position, m_duration);
}

QString VoiceClipState::timeText() const
{
    // An untouched 7 s clip shows its length, "00:07"; paused at 3000 ms it shows "00:03". Back at
    // position 0 and not playing, it shows the length again.
    return voice_clips::formatClipTime(m_playing || m_position > 0 ? m_position : m_duration);
}

void VoiceClipState::takeSlot()
{
    // The old holder is paused while g_active still points to it; the check against this keeps a
    // clip from pausing itself when it starts again.
    if (g_active && g_active != this)
        g_active->pauseFromOutside();
    g_active = this;
}

void VoiceClipState::releaseSlot()
{
    // Only the holder may empty the slot, otherwise destroying an older bubble would drop the clip
    // that has since taken over.
    if (g_active == this)
        g_active = nullptr;
}

void VoiceClipState::pauseFromOutside()
{
    if (m_player)
        m_player->pause();
}

VoiceClipPlayer *VoiceClipState::ensurePlayer()
{
    if (m_player)
        return m_player.get();
    const VoiceClipServices &s = voiceClipServices();
    m_player = s.makePlayer ? s.makePlayer() : VoiceClipPlayer::create();
    connect(m_player.get(), &VoiceClipPlayer::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        Q_EMIT stateChanged();
    });
    connect(m_player.get(), &VoiceClipPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        Q_EMIT stateChanged();
    });
    connect(m_player.get(), &VoiceClipPlayer::durationChanged, this, [this](qint64 ms) {
        // A report of 0 is ignored so that it can't wipe the length taken from the message.
        if (ms > 0) {
            m_duration = ms;
            Q_EMIT stateChanged();
        }
    });
    connect(m_player.get(), &VoiceClipPlayer::completed, this, [this] {
        // A finished clip gives up the slot and rewinds to 0, so the bars empty and the time shows
        // the full length.
        releaseSlot();
        m_playing = false;
        m_position = 0;
        Q_EMIT stateChanged();
    });
    return m_player.get();
}

void VoiceClipState::toggle()
{
    if (m_url.isEmpty())
        return;
    if (m_playing) {
        if (m_player)
            m_player->pause();
        return;
    }
    start();
}

QCoro::Task<> VoiceClipState::start()
{
    // These copies live in the coroutine frame: the flag outlives this object, and the URL and
    // name stay those of the clip that was started even if setMessage() runs during the download.
    const std::shared_ptr<bool> alive = m_alive;
    const QString url = m_url;
    const QString name = m_message.file() ? m_message.file()->fileName() : QString();
    takeSlot();
    m_loading = true;
    Q_EMIT stateChanged();
    ensurePlayer();

    FileDownloadService &files = filesOf(voiceClipServices());
    QString path = files.localPathFor(url, name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        auto fetching = files.download(url, name);
        const Result<QString> fetched = co_await fetching;
        path = fetched ? fetched.value() : QString();
    }
    // No member may be touched after the wait until this check has passed, since the bubble can be
    // destroyed meanwhile.
    if (!*alive)
        co_return;
    // Only the app's own cache is played from disk; anything else streams from its address.
    bool ok = !path.isEmpty() && isPathInside(files.attachmentsDir(), path) && m_player->playFile(path);
    if (!ok)
        ok = m_player->playUrl(url);
    if (!ok)
        Q_EMIT playFailed();
    m_loading = false;
    Q_EMIT stateChanged();
}

void VoiceClipState::seekTo(double fraction)
{
    if (m_duration <= 0 || !m_player)
        return;
    // The fraction is clamped before scaling: 0.25 of 20000 ms seeks to 5000, and 1.4 counts as
    // 1.0 and seeks to 20000.
    m_player->seek(qint64(double(m_duration) * qBound(0.0, fraction, 1.0)));
    if (!m_playing) {
        takeSlot();
        m_player->resume();
    }
}

void VoiceClipState::seekAt(double x)
{
    seekTo(voice_clips::seekFraction(x));
}

} // namespace kv
