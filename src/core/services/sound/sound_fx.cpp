#include "services/sound/sound_fx.h"

#include "services/sound/asset_directory.h"
#include "utils/log.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>

#include <utility>

namespace kv {

namespace {

constexpr const char *kLoading = "kvSoundLoading";
constexpr const char *kRetired = "kvSoundRetired";

// How long a sound that failed to load is left alone before its player is touched again: the decoder
// may still be running when the failure is reported, and these files are a few kilobytes.
constexpr int kFailedSettleMs = 1000;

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

bool isLoading(const QMediaPlayer *player)
{
    return player->property(kLoading).toBool();
}

// Deletes a player that is not loading. Its pipeline is taken down first: the back end's destructor
// crashes on one still holding a decoder.
void dispose(QMediaPlayer *player)
{
    player->stop();
    player->setSource(QUrl());
    player->deleteLater();
}

// The player's sound has loaded (or failed long enough ago): it may be stopped, reloaded or deleted.
void settle(QMediaPlayer *player)
{
    player->setProperty(kLoading, false);
    if (player->property(kRetired).toBool())
        dispose(player);
}

QMediaPlayer *createPlayer()
{
    auto *player = new QMediaPlayer;
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        if (!isLoading(player))
            return;
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            settle(player);
            break;
        case QMediaPlayer::InvalidMedia:
            QTimer::singleShot(kFailedSettleMs, player, [player] { settle(player); });
            break;
        default:
            break;
        }
    });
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

// Silences a player this owner no longer uses and deletes it as soon as that is safe.
void retire(QMediaPlayer *player)
{
    player->audioOutput()->setMuted(true);
    player->setProperty(kRetired, true);
    if (!isLoading(player))
        dispose(player);
}

void logPlayError(const QString &asset, const QString &error)
{
    logLine(u"", QStringLiteral("SoundFx.play lỗi (") + asset + QStringLiteral("): ") + error);
}

} // namespace

int SoundFx::playersAlive()
{
    livePlayers().removeAll(nullptr);
    return int(livePlayers().size());
}

SoundFx::~SoundFx()
{
    if (m_player)
        retire(m_player);
}

void SoundFx::play(const QString &asset, bool loop, bool alarm)
{
    Q_UNUSED(alarm); // the alarm audio route exists only on mobile platforms
    if (!QCoreApplication::instance()) {
        logPlayError(asset, QStringLiteral("không có ứng dụng"));
        return;
    }
    if (m_player && isLoading(m_player))
        retire(std::exchange(m_player, nullptr));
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
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_player->source() != url) {
        auto *file = new QFile(path, m_player);
        if (!file->open(QIODevice::ReadOnly)) {
            logPlayError(asset, file->errorString());
            delete file;
            return;
        }
        const QIODevice *previous = m_player->sourceDevice();
        m_player->setProperty(kLoading, true);
        m_player->setSourceDevice(file, url);
        delete previous;
    }
    m_player->play();
}

void SoundFx::stop()
{
    if (m_player && isLoading(m_player))
        retire(std::exchange(m_player, nullptr));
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
