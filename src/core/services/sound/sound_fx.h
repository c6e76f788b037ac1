#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

class QMediaPlayer;

namespace kv {

// One asset sound player for one owner (the message dings, the alarm, a buzz screen, the ringtone).
// The audio player is created the first time something plays and deleted with its owner, or before the
// application object goes, whichever comes first. Errors are logged, never reported to the caller.
//
// The media back end can deadlock the calling thread when it is asked to seek, stop or load while its
// decoder is still wiring itself up (the first moments after a sound is loaded). So a player is never
// touched while it is loading: a sound asked for during that time goes to a fresh player, and the busy
// one, muted, is deleted once it has settled. Sounds are fed to the back end from the event loop (not
// opened by it), so that the loading starts only after the call that set it up has returned.
class SoundFx
{
public:
    SoundFx() = default;
    ~SoundFx();
    SoundFx(const SoundFx &) = delete;
    SoundFx &operator=(const SoundFx &) = delete;

    // Plays an asset ("sounds/mess.mp3", relative to the asset folder) from the start, once or looping.
    // `alarm` asks for the alarm audio route where a platform has one; desktop audio has none.
    void play(const QString &asset, bool loop = false, bool alarm = false);
    void stop();

    // What the player holds now (for the views and tests that check what sounds).
    bool hasPlayer() const { return !m_player.isNull(); }
    bool isPlaying() const;
    bool isLooping() const;
    QUrl source() const;

    // How many audio players the process holds, busy or retired ones included (for tests).
    static int playersAlive();

private:
    QPointer<QMediaPlayer> m_player;
    QString m_asset;
};

} // namespace kv
