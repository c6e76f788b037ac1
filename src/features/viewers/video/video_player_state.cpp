/*
 * Keeps the video page's state beside a player it observes but does not own. User actions drive
 * the player, and its state signal comes back through onPlayerState(), which reacts to changes
 * between the last and the present values. A single hide timer is shared by these paths: starting
 * it cancels the previous one, so each action restarts the full delay. Saving runs as a coroutine
 * that may outlive the object.
 */
#include "features/viewers/video/video_player_state.h"

#include "features/viewers/video/video_download.h"
#include "utils/clock.h"
#include "utils/text/formatters.h"

#include <QStandardPaths>

namespace kv {

VideoPlayerState::VideoPlayerState(QObject *parent) : QObject(parent) {}

VideoPlayerState::~VideoPlayerState()
{
    cancelHide();
}

void VideoPlayerState::setPlayer(MediaPlayer *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player) {
        // Starting from the player's present state keeps a video that is already playing or
        // finished from looking like a fresh transition at the next signal.
        m_wasPlaying = m_player->playing();
        m_wasCompleted = m_player->completed();
        connect(m_player, &MediaPlayer::stateChanged, this, &VideoPlayerState::onPlayerState);
    }
    Q_EMIT playerChanged();
    scheduleHide();
}

void VideoPlayerState::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT sourceChanged();
}

void VideoPlayerState::setFileName(const QString &name)
{
    if (m_fileName == name)
        return;
    m_fileName = name;
    Q_EMIT sourceChanged();
}

void VideoPlayerState::setFileSize(qint64 size)
{
    if (m_fileSize == size)
        return;
    m_fileSize = size;
    Q_EMIT sourceChanged();
}

QString VideoPlayerState::sizeText() const
{
    return m_fileSize > 0 ? Formatters::fileSize(m_fileSize) : QString();
}

void VideoPlayerState::onPlayerState()
{
    if (!m_player)
        return;
    const bool playing = m_player->playing();
    const bool completed = m_player->completed();
    if (playing && !m_wasPlaying && m_controlsVisible)
        scheduleHide();
    // Acts once, on the change to completed, so later signals from a finished video do not bring
    // back controls the user has hidden.
    if (completed && !m_wasCompleted) {
        cancelHide();
        setControlsVisible(true);
    }
    m_wasPlaying = playing;
    m_wasCompleted = completed;
}

void VideoPlayerState::setControlsVisible(bool visible)
{
    if (m_controlsVisible == visible)
        return;
    m_controlsVisible = visible;
    Q_EMIT controlsVisibleChanged();
}

void VideoPlayerState::cancelHide()
{
    if (m_hideTimer) {
        clock().cancel(m_hideTimer);
        m_hideTimer = 0;
    }
}

void VideoPlayerState::scheduleHide()
{
    cancelHide();
    QPointer self(this);
    // Whether to hide is decided when the timer fires, not when it is set: a video that is paused
    // by then keeps its controls.
    m_hideTimer = clock().schedule(kHideAfterMs, [self] {
        if (!self)
            return;
        // The timer is spent. Zero means none is pending, so cancelHide() will not cancel an old
        // id.
        self->m_hideTimer = 0;
        if (self->m_player && self->m_player->playing())
            self->setControlsVisible(false);
    });
}

void VideoPlayerState::toggleControls()
{
    setControlsVisible(!m_controlsVisible);
    if (m_controlsVisible && m_player && m_player->playing())
        scheduleHide();
}

void VideoPlayerState::togglePlayPause()
{
    if (!m_player)
        return;
    // A finished video has to go back to the start before it plays again.
    if (m_player->completed()) {
        m_player->seek(0);
        m_player->play();
        scheduleHide();
        return;
    }
    if (m_player->playing()) {
        m_player->pause();
        cancelHide();
        setControlsVisible(true);
    } else {
        m_player->play();
        scheduleHide();
    }
}

void VideoPlayerState::toggleMute()
{
    m_muted = !m_muted;
    if (m_player)
        m_player->setVolume(m_muted ? 0 : 100);
    Q_EMIT mutedChanged();
    scheduleHide();
}

void VideoPlayerState::seekBy(qint64 deltaMs)
{
    if (!m_player)
        return;
    qint64 target = std::max<qint64>(0, m_player->position() + deltaMs);
    // A duration of 0 or less counts as unknown and sets no upper limit. At 3000 ms, a step of
    // -5000 lands on 0; at 58000 of 60000, +5000 lands on 60000.
    const qint64 duration = m_player->duration();
    if (duration > 0 && target > duration)
        target = duration;
    m_player->seek(target);
    scheduleHide();
}

void VideoPlayerState::dragStart()
{
    cancelHide();
    m_dragging = true;
    Q_EMIT dragChanged();
}

void VideoPlayerState::dragBy(double dy)
{
    double next = m_dragOffset + dy;
    // Upward drags meet resistance. The factor applies to the whole offset, not just the new step:
    // two moves of -10 from 0 give -4, then -5.6.
    if (next < 0)
        next *= 0.4;
    m_dragOffset = next;
    m_dragging = true;
    Q_EMIT dragChanged();
}

bool VideoPlayerState::dragRelease(double velocityY)
{
    // Either a long drag or a fast flick closes; exactly 120 with a slow release springs back. On
    // closing, the offset is left where it is.
    if (m_dragOffset > 120.0 || velocityY > 900.0) {
        Q_EMIT closeRequested();
        return true;
    }
    m_dragOffset = 0;
    m_dragging = false;
    Q_EMIT dragChanged();
    if (m_player && m_player->playing())
        scheduleHide();
    return false;
}

void VideoPlayerState::save()
{
    if (m_saving)
        return;
    runSave();
}

QCoro::Task<> VideoPlayerState::runSave()
{
    // Set before the first suspension, so a second save() finds it and returns.
    m_saving = true;
    Q_EMIT savingChanged();
    QPointer self(this);
    QString folder = m_downloads;
    // An explicitly set folder wins, then the platform's Downloads, then its temporary folder.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QCoro::Task<Result<QString>> saving = video_download::saveInto(QUrl(m_url), m_fileName, folder, clock().nowMs());
    const Result<QString> saved = co_await std::move(saving);
    // The page may have closed during the download; past this point members are touched again.
    if (!self)
        co_return;
    m_lastSaved = saved.ok() ? saved.value() : QString();
    Q_EMIT reported(saved.ok() ? QStringLiteral("Đã lưu: ") + saved.value() : QStringLiteral("Không lưu được video"));
    m_saving = false;
    Q_EMIT savingChanged();
    Q_EMIT saveFinished();
}

} // namespace kv
