#pragma once

#include <functional>

class QString;

class QMediaPlayer;

namespace kv {

// Qt's GStreamer media player can deadlock the thread that calls it when it is asked to seek, pause,
// stop or load while its decoder is still wiring itself up (the first moments after a source is set),
// and can crash when it is deleted with a source still loaded. These keep a player's owner out of both:
// whatever is asked of a loading player waits until its media has loaded, ended or failed.

// A new audio player (with its audio output) whose loading is followed from now on, and which is taken
// down before the application object goes. Its owner lets go of it with retireMediaPlayer.
QMediaPlayer *newGuardedPlayer();

// Call just before giving the player a source that differs from the one it has.
void markMediaLoading(QMediaPlayer *player);
bool isMediaLoading(const QMediaPlayer *player);

// Gives the player a local file, fed to it from the event loop rather than opened by the back end, so
// that nothing reaches the decoder before the source is set (the player is marked loading). Nothing is
// done when the player already plays that file; false, with the reason, when it cannot be read.
bool setMediaFile(QMediaPlayer *player, const QString &path, QString *error = nullptr);

// Runs `action` now when the player is not loading, else once it has settled, in the order asked.
// Dropped when the player is retired or deleted first.
void whenMediaSettled(QMediaPlayer *player, std::function<void()> action);

// Silences the player, then takes it down and deletes it as soon as that is safe.
void retireMediaPlayer(QMediaPlayer *player);

// Guarded players alive in the process, retired ones that wait for their media included (for tests).
int liveMediaPlayers();

} // namespace kv
