#pragma once

#include "features/chat/models/message.h"

#include <QString>

namespace kv {

// The one-line preview of a pinned message: "Hình ảnh", "Video", "Tệp đính kèm", "Tin nhắn thoại" or
// "Bình chọn" by content type; a recalled message "Tin nhắn đã được thu hồi"; an "html" message its
// text without tags; any other its content, or "(Tin nhắn trống)" when empty.
QString pinnedPreview(const Message &message);

} // namespace kv
