#include "services/sound/sound_fx.h"

#include "services/sound/asset_directory.h"
#include "utils/log.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>

#include <utility>

namespace kv {

namespace {

// Every live player, so that the ones still held by process-wide owners are deleted before the
// application object (the media back end must not outlive it).
QList<QPointer<QMediaPlayer>> &livePlayers()
{
    static QList<QPointer<QMediaPlayer>> players;
    return players;
}

void deleteLivePlayers()
{
    const QList<QPointer<QMediaPlayer>> players = std::exchange(livePlayers(), {});
    for (const QPointer<QMediaPlayer> &p : players)
        delete p.data();
}

QMediaPlayer *createPlayer()
{
    auto *player = new QMediaPlayer;
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    // Registered after the first player made the media back end register its own clean-up: post
    // routines run last-registered first, so the players go before the back end does.
    static bool routineAdded = false;
    if (!routineAdded) {
        routineAdded = true;
        qAddPostRoutine(deleteLivePlayers);
    }
    livePlayers().removeAll(nullptr);
    livePlayers().append(player);
    return player;
}

void logPlayError(const QString &asset, const QString &error)
{
    logLine(u"", QStringLiteral("SoundFx.play lỗi (") + asset + QStringLiteral("): ") + error);
}

} // namespace

SoundFx::~SoundFx()
{
    delete m_player.data();
}

void SoundFx::play(const QString &asset, bool loop, bool alarm)
{
    Q_UNUSED(alarm); // the alarm audio route exists only on mobile platforms
    if (!QCoreApplication::instance()) {
        logPlayError(asset, QStringLiteral("không có ứng dụng"));
        return;
    }
    if (!m_player) {
        m_player = createPlayer();
        QMediaPlayer *player = m_player;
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
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

void SoundFx::stop()
{
    if (m_player)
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
