#pragma once

#include "features/chat/models/message.h"

#include <QString>

#include <optional>

namespace kv {

// What the call-log card shows for a "system" message of kind "call". Values of the wrong type count
// as absent: a status that is not text is "ended", a duration that is not a number is no duration.
struct CallLogView
{
    bool video = false;
    bool answered = false;
    QString status;      // "ended" when absent
    QString title;       // "Cuộc gọi thoại", "Cuộc gọi video nhỡ", "Đã từ chối cuộc gọi video", …
    QString duration;    // "2:05"; "" when none is shown
    QString icon;        // phone, videocam, phone_missed, call_declined
    quint32 color = 0;   // 0xAARRGGBB: green when answered, else red

    static CallLogView of(const Message &m);
    // "0:59", "12:30", "1:02:03".
    static QString formatDuration(qint64 seconds);
};

} // namespace kv
