#include "auth_glyphs.h"

#include "brand_fonts.h"
#include "kit_logic.h"
#include "widgets_kit.h"

#include <QHash>

namespace kv {

namespace {

struct Glyph
{
    char32_t codepoint; // Material Design Icons
    const char16_t *fallback;
};

const QHash<QString, Glyph> &glyphs()
{
    static const QHash<QString, Glyph> map = {
        {QStringLiteral("lock"), {0xF0341, u"\u25A0"}},           // lock-outline
        {QStringLiteral("lock-open"), {0xF0FC7, u"\u25A1"}},      // lock-open-variant-outline
        {QStringLiteral("eye"), {0xF06D0, u"\u25C9"}},            // eye-outline
        {QStringLiteral("eye-off"), {0xF06D1, u"\u25CE"}},        // eye-off-outline
        {QStringLiteral("chevron-down"), {0xF0140, u"\u25BE"}},
        {QStringLiteral("alert"), {0xF05D6, u"!"}},               // alert-circle-outline
        {QStringLiteral("arrow-up"), {0xF005D, u"\u2191"}},
        {QStringLiteral("arrow-down"), {0xF0045, u"\u2193"}},
        {QStringLiteral("delete"), {0xF09E7, u"\u2716"}},         // delete-outline
        {QStringLiteral("clipboard-list"), {0xF10D5, u"\u2630"}}, // clipboard-list-outline
        {QStringLiteral("dots-vertical"), {0xF01D9, u"\u22EE"}},
        {QStringLiteral("forum"), {0xF028C, u"\u25AD"}},
    };
    return map;
}

} // namespace

AuthGlyphs::AuthGlyphs(QObject *parent) : QObject(parent) {}

AuthGlyphs *AuthGlyphs::create(QQmlEngine *, QJSEngine *)
{
    return new AuthGlyphs();
}

QString AuthGlyphs::icon(const QString &name) const
{
    const auto it = glyphs().constFind(name);
    if (it == glyphs().cend())
        return WidgetsKit::instance()->icon(name);
    if (!fontFamilyAvailable(QString::fromLatin1(widgets::kIconFontFamily)))
        return QString::fromUtf16(it->fallback);
    const char32_t cp = it->codepoint;
    return QString::fromUcs4(&cp, 1);
}

} // namespace kv
