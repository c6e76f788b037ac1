#include "services/sound/alarm_service.h"

#include "utils/log.h"

#include <exception>

namespace kv {

namespace {

QString errorText(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

AlarmService &AlarmService::instance()
{
    static AlarmService service;
    return service;
}

void AlarmService::start()
{
    if (m_playing)
        return;
    m_playing = true; // stays set when the sound fails: one alarm at a time all the same
    try {
        m_player.play(QStringLiteral("sounds/urgent.wav"), true, true);
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("AlarmService.start lỗi: ") + errorText(e));
    }
}

void AlarmService::stop()
{
    m_playing = false;
    try {
        m_player.stop();
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("AlarmService.stop lỗi: ") + errorText(e));
    }
}

} // namespace kv
