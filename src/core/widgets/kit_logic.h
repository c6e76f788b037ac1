#pragma once

#include <QColor>
#include <QString>

#include <array>

// The decisions of the shared views, kept out of QML so that they are tested without a scene.
namespace kv::widgets {

// Width at and above which a window uses the wide layout (dialogs instead of bottom sheets).
inline constexpr qreal kWideLayoutMinWidth = 900;
bool isWideLayout(qreal width);

// CountBadge: "" (nothing shown) for a count of 0 or less, `cap` + "+" above the cap, else the count.
QString countBadgeText(int count, int cap);

// The eight avatar colours, in palette order.
inline constexpr std::array<QRgb, 8> kAvatarPalette = {0xFF6366F1, 0xFF8B5CF6, 0xFFEC4899, 0xFFEF4444,
                                                       0xFFF59E0B, 0xFF10B981, 0xFF06B6D4, 0xFF3B82F6};

// Palette index of a display name (untrimmed): h = h * 31 + c over its UTF-16 code units in a
// wrapping signed 64-bit integer, then |h| mod 8. Written out here so it is the same in every run and
// on every machine (unlike qHash, which is seeded per process).
int avatarColorIndex(const QString &displayName);
QColor avatarColor(const QString &displayName);

// "?" for a blank name; the first grapheme of a one-word name; otherwise the first graphemes of the
// first and last words; upper-cased ("  lê   văn an " -> "LA", "Ánh" -> "Á").
QString avatarInitials(const QString &displayName);

// Decode width of an avatar image: round(clamp(dpr * 2 * radius, 1, 1024)).
int avatarDecodeWidth(qreal devicePixelRatio, qreal radius);

// Width of the speaking ring: 0.1 * radius, clamped to 2..4 px.
qreal speakingRingWidth(qreal radius);

// Icon name for a group by its type: "bot" chip, "announcement" megaphone, "topic" hash sign, any
// other type a group of people.
QString groupAvatarIcon(const QString &type);

// Height cap of the wide adaptive sheet: the given cap, or 85 % of the window when none (<= 0).
qreal adaptiveDialogMaxHeight(qreal windowHeight, qreal givenMaxHeight);

// Whether a picture URL from outside may be fetched: https always, http only when allowed (a
// deployment on a plain-http local backend); never file:, qrc:, data: or other schemes.
bool isLoadableImageUrl(const QString &url, bool allowHttp);

// The toast texts that read as failures: true when the lower-cased text holds one of the fragments
// ("lỗi", "thất bại", "không thể", ..., "failed", "error").
bool looksLikeError(const QString &text);

// Icons of the shared views. `iconGlyph` is the icon font's character for a name ("" for an unknown
// name); `iconFallbackGlyph` a plain text glyph shown when the icon font is not installed.
QString iconGlyph(const QString &name);
QString iconFallbackGlyph(const QString &name);
inline constexpr const char *kIconFontFamily = "Material Design Icons";

} // namespace kv::widgets
