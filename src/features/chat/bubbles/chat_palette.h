#pragma once

#include <QRgb>

namespace kv::chat_palette {

// The fixed colours of the chat's text surfaces in both themes: what ChatColors gives the views, and
// what the HTML filter measures a message's own colours against.
inline constexpr QRgb kOwnBubbleLight = 0xFFEFFDDE;
inline constexpr QRgb kOwnBubbleDark = 0xFF1F3A2E;
inline constexpr QRgb kOtherBubbleLight = 0xFFFFFFFF;
inline constexpr QRgb kOtherBubbleDark = 0xFF1A2B3C;
inline constexpr QRgb kCardSurfaceLight = 0xFFFFFFFF;
inline constexpr QRgb kCardSurfaceDark = 0xFF1A2332;
inline constexpr QRgb kLinkLight = 0xFF1A73E8;
inline constexpr QRgb kLinkDark = 0xFF6EB4F7;

} // namespace kv::chat_palette
