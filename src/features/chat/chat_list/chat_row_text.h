#pragma once

#include "features/chat/models/group.h"

#include <QString>

namespace kv {

// The second line of a chat row: the unsent draft in red, or what the last message was.
struct ChatPreviewLine
{
    QString text;
    bool draft = false; // "Bản nháp: …", drawn in red
    bool operator==(const ChatPreviewLine &) const = default;
};

// The preview line of `group` for the signed-in user `me`, given the group's draft text and the label of
// its draft attachments ("" when none). The first rule that applies wins: a draft (white space collapsed),
// a recalled message, a missed call, pictures or videos, any other message, then "Chưa có tin nhắn".
ChatPreviewLine chatPreviewLine(const GroupWithPreview &group, const QString &me, const QString &draftText,
                                const QString &draftAttachmentLabel);

// Whether a system message tells of a missed call ("📞 … nhỡ", "📹 … nhỡ").
bool isMissedCallMessage(const MessagePreview &preview);

// The kind of chat a row's sheet names under its title ("Kênh thông báo", "Trò chuyện riêng", …).
QString groupKindLabel(const QString &type);


} // namespace kv
