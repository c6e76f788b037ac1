#include "services/sound/media_player_guard.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace kv {

namespace {

// How long a source that failed to load is left alone before the player is touched again: the decoder
// may still be running when the failure is reported.
constexpr int kFailedSettleMs = 1000;

// Every guarded player, so that the ones still held by process-wide owners are taken down before the
// application object (the media back end must not outlive it).
QList<QPointer<QMediaPlayer>> &livePlayers()
{
    static QList<QPointer<QMediaPlayer>> players;
    return players;
}

// Stops the pipeline and drops the source, which a player must not hold when it is deleted.
void unload(QMediaPlayer *player)
{
    player->stop();
    player->setSource(QUrl());
}

void deleteLivePlayers()
{
    const QList<QPointer<QMediaPlayer>> players = std::exchange(livePlayers(), {});
    for (const QPointer<QMediaPlayer> &p : players) {
        if (p) {
            unload(p);
            delete p.data();
        }
    }
}

class LoadingWatch : public QObject
{
public:
    static constexpr const char *kName = "kvLoadingWatch";

    explicit LoadingWatch(QMediaPlayer *player) : QObject(player), m_player(player)
    {
        setObjectName(QLatin1String(kName));
        connect(player, &QMediaPlayer::mediaStatusChanged, this, &LoadingWatch::onStatus);
    }

    bool loading = false;
    bool retired = false;

    void markLoading()
    {
        loading = true;
        ++m_generation;
    }

    void later(std::function<void()> action)
    {
        if (retired)
            return;
        if (!loading) {
            action();
            return;
        }
        m_pending.append(std::move(action));
    }

    void retire()
    {
        retired = true;
        m_pending.clear();
        if (QAudioOutput *out = m_player->audioOutput())
            out->setMuted(true);
        if (!loading)
            dispose();
    }

private:
    void onStatus(QMediaPlayer::MediaStatus status)
    {
        if (!loading)
            return;
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            settle();
            break;
        case QMediaPlayer::InvalidMedia:
            QTimer::singleShot(kFailedSettleMs, this, [this, generation = m_generation] {
                if (loading && generation == m_generation)
                    settle();
            });
            break;
        default:
            break;
        }
    }

    void settle()
    {
        loading = false;
        if (retired) {
            dispose();
            return;
        }
        // An action may load a new source: the rest then wait for that one.
        while (!m_pending.isEmpty() && !loading && !retired)
            m_pending.takeFirst()();
    }

    void dispose()
    {
        unload(m_player);
        m_player->deleteLater();
    }

    QMediaPlayer *m_player;
    QList<std::function<void()>> m_pending;
    int m_generation = 0;
};

// Found by name: the watch has no meta-object of its own for a typed search to tell it apart by.
LoadingWatch *watchOf(const QMediaPlayer *player)
{
    return static_cast<LoadingWatch *>(
        player->findChild<QObject *>(QLatin1String(LoadingWatch::kName), Qt::FindDirectChildrenOnly));
}

} // namespace

QMediaPlayer *newGuardedPlayer()
{
    auto *player = new QMediaPlayer;
    player->setAudioOutput(new QAudioOutput(player));
    new LoadingWatch(player);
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

void markMediaLoading(QMediaPlayer *player)
{
    if (LoadingWatch *w = watchOf(player))
        w->markLoading();
}

bool isMediaLoading(const QMediaPlayer *player)
{
    const LoadingWatch *w = watchOf(player);
    return w && w->loading;
}

bool setMediaFile(QMediaPlayer *player, const QString &path, QString *error)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (player->source() == url)
        return true;
    auto *file = new QFile(path, player);
    if (!file->open(QIODevice::ReadOnly)) {
        if (error)
            *error = file->errorString();
        delete file;
        return false;
    }
    const QIODevice *previous = player->sourceDevice();
    markMediaLoading(player);
    player->setSourceDevice(file, url);
    delete previous;
    return true;
}

void whenMediaSettled(QMediaPlayer *player, std::function<void()> action)
{
    if (LoadingWatch *w = watchOf(player))
        w->later(std::move(action));
    else
        action();
}

void retireMediaPlayer(QMediaPlayer *player)
{
    if (LoadingWatch *w = watchOf(player)) {
        w->retire();
    } else {
        unload(player);
        player->deleteLater();
    }
}

int liveMediaPlayers()
{
    livePlayers().removeAll(nullptr);
    return int(livePlayers().size());
}

} // namespace kv
