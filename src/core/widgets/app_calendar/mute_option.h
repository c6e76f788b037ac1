#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace kv {

// One choice of how long a chat stays muted. `label` is lower case so that callers can end a sentence
// with it ("Đã tắt thông báo trong 1 giờ"); `duration` none means until notifications are turned back on.
struct MuteOption
{
    QString label;
    std::optional<std::chrono::seconds> duration;
    QString icon; // "clock" or "bell-off"

    // The label as a row shows it: first character in upper case ("Trong 15 phút").
    QString shownLabel() const;
    bool operator==(const MuteOption &) const = default;
};

// The five choices, in display order.
const QList<MuteOption> &muteOptions();

} // namespace kv
