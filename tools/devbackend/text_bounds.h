#pragma once

#include "pg_error.h"

#include <QJsonValue>
#include <QString>

namespace kv::devbackend {

// How long the texts people give the backend may be, in characters: names and poll options a line,
// descriptions, reasons and notes a few paragraphs, addresses what a browser takes.
constexpr qsizetype kMaxNameChars = 300;
constexpr qsizetype kMaxTextChars = 4000;
constexpr qsizetype kMaxUrlChars = 2048;
// A task's description and its comments, which may quote logs and carry picture references.
constexpr qsizetype kMaxBodyChars = 20000;
// A chat tag's name, as the client's name dialog takes it.
constexpr qsizetype kMaxTagNameChars = 40;
// A reaction: one emoji, however many code points its sequence joins.
constexpr qsizetype kMaxEmojiChars = 32;

// "22001" (as Postgres answers a value too long for its column) when `value` is a text longer than `max`.
MaybeError textTooLong(const QString &what, const QJsonValue &value, qsizetype max);

// The group picture's address: https, or plain http on this machine (the local deployment's object store).
bool isAllowedAvatarUrl(const QString &url);

} // namespace kv::devbackend
