#pragma once

#include "services/sound/sound_fx.h"

namespace kv {

// The ring sounds of calls: the ring-back tone (which nothing starts here) and the incoming ring.
enum class RingtoneKind { Ringback, Incoming };

// The looping ring of an incoming call, process-wide, main window only. While it rings, further starts
// do nothing, even of another kind; only stop() clears that.
class RingtoneService
{
public:
    static RingtoneService &instance();

    void start(RingtoneKind kind);
    void stop();

    bool isPlaying() const { return m_playing; }
    // How many rings were started (one per start that was not refused), and the player (tests).
    int ringsStarted() const { return m_started; }
    const SoundFx &player() const { return m_player; }

    static QString assetOf(RingtoneKind kind);

private:
    RingtoneService() = default;

    SoundFx m_player;
    bool m_playing = false;
    int m_started = 0;
};

} // namespace kv
