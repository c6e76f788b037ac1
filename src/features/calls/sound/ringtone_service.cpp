/*
 * Plays one looping ring at a time through a single shared player. start() claims the playing flag
 * before it touches the player, and stop() clears it first, so an exception from the player is
 * logged without leaving the flag out of step with what callers asked for.
 */
#include "features/calls/sound/ringtone_service.h"

#include "utils/log.h"

#include <exception>

namespace kv {

RingtoneService &RingtoneService::instance()
{
    static RingtoneService service;
    return service;
}

QString RingtoneService::assetOf(RingtoneKind kind)
{
    return kind == RingtoneKind::Ringback ? QStringLiteral("sounds/ringback.mp3") : QStringLiteral("sounds/ringtone.mp3");
}

void RingtoneService::start(RingtoneKind kind)
{
    if (m_playing)
        return;
    m_playing = true; // stays set when the sound fails, so it is not retried until stop()
    ++m_started;
    try {
        m_player.play(assetOf(kind), true);
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("RingtoneService.start lỗi: ") + QString::fromLocal8Bit(e.what()));
    }
}

void RingtoneService::stop()
{
    m_playing = false;
    try {
        m_player.stop();
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("RingtoneService.stop lỗi: ") + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace kv
