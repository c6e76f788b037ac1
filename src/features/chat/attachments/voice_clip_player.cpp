#include "features/chat/attachments/voice_clip_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace kv {

namespace {

class MediaClipPlayer final : public VoiceClipPlayer
{
public:
    explicit MediaClipPlayer(QObject *parent) : VoiceClipPlayer(parent)
    {
        m_player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_output.get());
        connect(m_player.get(), &QMediaPlayer::positionChanged, this, &VoiceClipPlayer::positionChanged);
        connect(m_player.get(), &QMediaPlayer::durationChanged, this, &VoiceClipPlayer::durationChanged);
        connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            Q_EMIT playingChanged(s == QMediaPlayer::PlayingState);
        });
        connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia)
                Q_EMIT completed();
        });
    }
    ~MediaClipPlayer() override { dispose(); }

    bool playUrl(const QString &url) override
    {
        const QUrl u(url);
        if (!m_player || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")))
            return false;
        m_player->setSource(u);
        m_player->play();
        return true;
    }
    bool playFile(const QString &path) override
    {
        if (!m_player)
            return false;
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
        return true;
    }
    void pause() override
    {
        if (m_player)
            m_player->pause();
    }
    void resume() override
    {
        if (m_player)
            m_player->play();
    }
    void seek(qint64 positionMs) override
    {
        if (m_player)
            m_player->setPosition(positionMs);
    }
    void dispose() override
    {
        if (!m_player)
            return;
        m_player->disconnect(this);
        m_player->stop();
        m_player.reset();
        m_output.reset();
    }

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
};

} // namespace

std::unique_ptr<VoiceClipPlayer> VoiceClipPlayer::create(QObject *parent)
{
    return std::make_unique<MediaClipPlayer>(parent);
}

} // namespace kv
