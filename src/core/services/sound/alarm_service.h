#pragma once

#include "services/sound/sound_fx.h"

namespace kv {

// The looping urgent alarm, process-wide, so that the in-app notifier can tell whether one already
// rings. Created on first use; UI thread only.
class AlarmService
{
public:
    static AlarmService &instance();

    bool isPlaying() const { return m_playing; }

    // Starts "sounds/urgent.wav" looping unless the alarm already plays.
    void start();
    // Marks the alarm stopped and stops the sound.
    void stop();

    // The alarm's own player (for tests that check what sounds).
    const SoundFx &player() const { return m_player; }

private:
    AlarmService() = default;

    SoundFx m_player;
    bool m_playing = false;
};

} // namespace kv
