#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

class QMediaPlayer;

namespace kv {

// One asset sound player for one owner (the message dings, the alarm, a buzz screen, the ringtone).
// The audio player is created the first time something plays and deleted with its owner, or before the
// application object goes, whichever comes first. Errors are logged, never reported to the caller.
// A player is never touched while it loads a sound (media_player_guard.h): a sound asked for then goes
// to a fresh player, and the busy one, muted, goes once it has settled.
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

private:
    QPointer<QMediaPlayer> m_player;
    QString m_asset;
};

} // namespace kv
