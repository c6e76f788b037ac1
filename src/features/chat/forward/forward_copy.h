#pragma once

#include "features/chat/models/group.h"
#include "features/chat/models/message.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

namespace kv {

// The metadata of a forwarded copy, the one format every forward writes: "forwarded" true; for an
// album its files (each through the file record) and the first file's caption when not empty; for a
// message carrying one file that file's keys at the top level (missing values take the record's
// defaults); nothing else of the source ("kind", stickers, "reply_comment", an older "forwarded", …).
QJsonObject forwardedMetadata(const Message &message);

// The new `messages` row of one copy: group, sender, content and type unchanged, the metadata above.
QJsonObject forwardedRow(const Message &message, const QString &targetGroupId, const QString &senderId,
                         const QJsonObject &metadata);

// Whether a chat may receive the copy: not the source chat, no notification channel ("bot"), no topic
// channel, no direct chat with a locked user.
bool isForwardTarget(const GroupWithPreview &group, const QString &sourceGroupId, const QSet<QString> &lockedUsers);

// The toast at the end of a forward to `selected` chats of which `succeeded` got their copy;
// `onlyName` is the display name when one chat was selected.
QString forwardToastText(int selected, int succeeded, const QString &onlyName);

// What the dialog's preview box shows of the message: a thumbnail URL (or "" and an icon by content
// type) and one text ("(Tin nhắn trống)" when blank).
struct ForwardPreview
{
    QString thumbnailUrl;
    QString icon;
    QString text;
};
ForwardPreview forwardPreview(const Message &message);

} // namespace kv
