#pragma once

#include <QString>

#include <optional>

namespace kv {

// What a window of this process runs, decided from its window argument.
enum class WindowKind {
    Main,  // empty argument: the main window with the full start-up
    Media, // {"type":"media_window"}: the media window application only
    Call,  // any other non-empty argument: the call window application only
};

// The member "type" of the argument when the argument is a JSON object and that member is a text;
// nothing for text that is not JSON, a value that is not an object, or a missing or non-text member.
std::optional<QString> subWindowType(const QString &argument);

// Empty → Main; a "type" of "media_window" → Media; everything else (a "type" of "call_window",
// another type, no type, an array, text that is not JSON) → Call.
WindowKind windowKindFor(const QString &argument);

} // namespace kv
