/*
 * Plays a voice clip through QMediaPlayer and passes its signals on as those of VoiceClipPlayer.
 * Commands go through whenMediaSettled(), so one given during loading runs once the media has
 * settled. After dispose() the player pointer is null, which turns later commands into no-ops and
 * makes both play calls return false.
 */
#include "features/chat/attachments/voice_clip_player.h"

#include "services/sound/media_player_guard.h"

#include <QMediaPlayer>
#include <QUrl>

#include <utility>

namespace kv {

namespace {

class MediaClipPlayer final : public VoiceClipPlayer
{
public:
    explicit MediaClipPlayer(QObject *parent) : VoiceClipPlayer(parent)
    {
        m_player = newGuardedPlayer();
        connect(m_player, &QMediaPlayer::positionChanged, this, &VoiceClipPlayer::positionChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &VoiceClipPlayer::durationChanged);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            // Paused and stopped both report false; reaching the end is told apart by completed().
            Q_EMIT playingChanged(s == QMediaPlayer::PlayingState);
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia)
                Q_EMIT completed();
        });
    }
    ~MediaClipPlayer() override { dispose(); }

    // What is asked while a clip loads is done once it has loaded (media_player_guard.h).
    bool playUrl(const QString &url) override
    {
        const QUrl u(url);
        if (!m_player || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")))
            return false;
        whenMediaSettled(m_player, [player = m_player, u] {
            // Playing the same address again keeps the loaded media and just continues, instead of
            // fetching it anew.
            if (player->source() != u) {
                markMediaLoading(player);
                player->setSource(u);
            }
            player->play();
        });
        // True means the request was accepted, not that playback has begun.
        return true;
    }
    bool playFile(const QString &path) override
    {
        if (!m_player)
            return false;
        whenMediaSettled(m_player, [player = m_player, path] {
            // Playback starts only if the file could be set as the source.
            if (setMediaFile(player, path))
                player->play();
        });
        return true;
    }
    void pause() override
    {
        if (m_player)
            whenMediaSettled(m_player, [player = m_player] { player->pause(); });
    }
    void resume() override
    {
        if (m_player)
            whenMediaSettled(m_player, [player = m_player] { player->play(); });
    }
    void seek(qint64 positionMs) override
    {
        if (m_player)
            whenMediaSettled(m_player, [player = m_player, positionMs] { player->setPosition(positionMs); });
    }
    void dispose() override
    {
        if (!m_player)
            return;
        // Signals are cut first, so nothing the retiring player still emits reaches this object's
        // listeners. The member is cleared as the player is handed over, so a second dispose(),
        // such as the destructor's, returns early.
        m_player->disconnect(this);
        retireMediaPlayer(std::exchange(m_player, nullptr));
    }

private:
    QMediaPlayer *m_player = nullptr;
};

} // namespace

std::unique_ptr<VoiceClipPlayer> VoiceClipPlayer::create(QObject *parent)
{
    return std::make_unique<MediaClipPlayer>(parent);
}

} // namespace kv
