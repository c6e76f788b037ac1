#include "services/sound/sound_fx.h"

#include "services/sound/asset_directory.h"
#include "services/sound/media_player_guard.h"
#include "utils/log.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>

#include <utility>

namespace kv {

namespace {

void logPlayError(const QString &asset, const QString &error)
{
    logLine(u"", QStringLiteral("SoundFx.play lỗi (") + asset + QStringLiteral("): ") + error);
}

} // namespace

SoundFx::~SoundFx()
{
    if (m_player)
        retireMediaPlayer(m_player);
}

void SoundFx::play(const QString &asset, bool loop, bool alarm)
{
    Q_UNUSED(alarm); // the alarm audio route exists only on mobile platforms
    if (!QCoreApplication::instance()) {
        logPlayError(asset, QStringLiteral("không có ứng dụng"));
        return;
    }
    // A sound asked for while the last one still loads goes to a fresh player.
    if (m_player && isMediaLoading(m_player))
        retireMediaPlayer(std::exchange(m_player, nullptr));
    if (!m_player) {
        QMediaPlayer *player = newGuardedPlayer();
        m_player = player;
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                         [this, player](QMediaPlayer::Error, const QString &text) {
                             if (m_player == player)
                                 logPlayError(m_asset, text);
                         });
    }
    m_asset = asset;
    m_player->stop();
    m_player->setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    m_player->audioOutput()->setVolume(1.0f);
    const QString path = assetPath(asset);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        logPlayError(asset, QStringLiteral("không tìm thấy tệp âm thanh"));
        return;
    }
    if (QString error; !setMediaFile(m_player, path, &error)) {
        logPlayError(asset, error);
        return;
    }
    m_player->play();
}

void SoundFx::stop()
{
    if (m_player && isMediaLoading(m_player))
        retireMediaPlayer(std::exchange(m_player, nullptr));
    else if (m_player)
        m_player->stop();
}

bool SoundFx::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

bool SoundFx::isLooping() const
{
    return m_player && m_player->loops() == QMediaPlayer::Infinite;
}

QUrl SoundFx::source() const
{
    return m_player ? m_player->source() : QUrl();
}

} // namespace kv
