/*
 * Looks up a card icon name in a fixed table and returns the matching glyph of the icon font as a
 * string.
 */
#include "features/chat/workflow_cards/card_icons.h"

#include <QHash>

namespace kv {

QString cardIconGlyph(const QString &name)
{
    // The table is built on the first call and shared by later ones. Keys match exactly, including
    // case. Card builders such as calendarCard() pass these names as plain text, so a new icon
    // name used there needs an entry here, or its icon comes out empty. Several names may share a
    // look, but each key should appear once, since a hash keeps one value per key.
    static const QHash<QString, char32_t> glyphs = {
        {QStringLiteral("assignment"), 0xF0A38},           // clipboard-text-outline
        {QStringLiteral("notifications_active"), 0xF009F}, // bell-ring-outline
        {QStringLiteral("task_alt"), 0xF0134},             // checkbox-marked-circle-outline
        {QStringLiteral("replay"), 0xF0459},
        {QStringLiteral("refresh"), 0xF0450},
        {QStringLiteral("pan_tool"), 0xF02C7},             // hand-pointing-right
        {QStringLiteral("folder_open"), 0xF0DCF},
        {QStringLiteral("folder_shared"), 0xF0B9C},        // folder-account-outline
        {QStringLiteral("open_in_new"), 0xF03CC},
        {QStringLiteral("schedule"), 0xF0150},             // clock-outline
        {QStringLiteral("flag"), 0xF023D},
        {QStringLiteral("tag"), 0xF0423},                  // pound
        {QStringLiteral("check_circle_outline"), 0xF05E1},
        {QStringLiteral("more_time"), 0xF1862},            // clock-plus-outline
        {QStringLiteral("warning_amber"), 0xF002A},        // alert-outline
        {QStringLiteral("alarm"), 0xF0020},
        {QStringLiteral("verified"), 0xF1740},             // check-decagram-outline
        {QStringLiteral("check"), 0xF012C},
        {QStringLiteral("close"), 0xF0156},
        {QStringLiteral("undo"), 0xF054C},
        {QStringLiteral("check_circle"), 0xF05E0},
        {QStringLiteral("cancel"), 0xF0159},               // close-circle
        {QStringLiteral("edit"), 0xF0CB6},                 // pencil-outline
        {QStringLiteral("visibility"), 0xF06D0},           // eye-outline
        {QStringLiteral("event_note"), 0xF00F5},           // calendar-text
        {QStringLiteral("volunteer_activism"), 0xF157E},   // hand-heart-outline
        {QStringLiteral("checklist"), 0xF0756},            // format-list-checks
        {QStringLiteral("fact_check"), 0xF08A8},           // clipboard-check-outline
        {QStringLiteral("swap_horiz"), 0xF04E1},
        {QStringLiteral("arrow_upward"), 0xF005D},
        {QStringLiteral("arrow_downward"), 0xF0045},
        {QStringLiteral("event_available"), 0xF00EF},      // calendar-check
        {QStringLiteral("event_busy"), 0xF00F4},           // calendar-remove
        {QStringLiteral("edit_calendar"), 0xF08A7},
        {QStringLiteral("event"), 0xF00ED},                // calendar
        {QStringLiteral("keyboard_control"), 0xF01D8},     // dots-horizontal
        {QStringLiteral("today"), 0xF00F6},
        {QStringLiteral("place"), 0xF07D9},                // map-marker-outline
        {QStringLiteral("groups"), 0xF0B58},               // account-group-outline
        {QStringLiteral("repeat"), 0xF0456},
    };
    const auto it = glyphs.constFind(name);
    // An unknown name gives an empty string, so callers get no glyph instead of a wrong one.
    if (it == glyphs.cend())
        return {};
    // The code points lie above 0xFFFF and don't fit one QChar, so the value goes through
    // fromUcs4() as a single UCS-4 unit. The string then holds a surrogate pair: 0xF0150 becomes
    // 0xDB80 0xDD50, and its size() is 2, not 1. Code that cuts or indexes the result must keep
    // both halves together.
    const char32_t cp = *it;
    return QString::fromUcs4(&cp, 1);
}

} // namespace kv
