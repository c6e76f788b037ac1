#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>

class QQmlEngine;
class QJSEngine;

namespace kv {

// One text role of the type scale: size and letter spacing in logical pixels, line height as a
// multiple of the size. A role without its own letter spacing inherits it (reads as 0 here).
class TextRole
{
    Q_GADGET
    QML_VALUE_TYPE(textRole)
    Q_PROPERTY(qreal size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(qreal letterSpacing READ letterSpacingOrZero CONSTANT)
    Q_PROPERTY(bool hasLetterSpacing MEMBER hasLetterSpacing CONSTANT)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight CONSTANT)
    Q_PROPERTY(qreal lineHeightPx READ lineHeightPx CONSTANT)
    Q_PROPERTY(bool evenLeading MEMBER evenLeading CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    qreal size = 14;
    int weight = 400;
    qreal letterSpacing = 0;
    bool hasLetterSpacing = false;
    qreal lineHeight = 1.2;
    bool evenLeading = false;
    QColor color;

    qreal letterSpacingOrZero() const { return hasLetterSpacing ? letterSpacing : 0.0; }
    qreal lineHeightPx() const { return size * lineHeight; }
    TextRole scaled(qreal factor) const
    {
        TextRole r = *this;
        r.size = size * factor;
        return r;
    }
    bool operator==(const TextRole &) const = default;
};

// The colours of one brightness. Names follow the roles the views ask for; the colour-scheme
// entries (surface containers, outline, error) are the ones the shared views read.
struct ThemePalette
{
    QColor brand;               // primary and secondary
    QColor onBrand;             // text on brand
    QColor danger;              // destructive actions, error toasts
    QColor pageBackground;
    QColor surface;             // colour scheme surface
    QColor bar;                 // bars, cards, input fill, bottom sheets
    QColor dialogSurface;
    QColor menuSurface;
    QColor textPrimary;         // also the app-bar foreground and text on surface
    QColor textSecondary;
    QColor textFaint;
    QColor border;
    QColor divider;
    QColor tooltipBackground;
    QColor onSurfaceVariant;    // scheme: secondary text on surface
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainerHigh;
    QColor outline;
    QColor outlineVariant;
    QColor error;
    QColor onError;
    QColor scrollbarThumb;      // before its state opacity
    QColor tabUnselected;

    bool operator==(const ThemePalette &) const = default;
};

enum class TextRoleId {
    HeadlineLarge, HeadlineMedium, HeadlineSmall,
    TitleLarge, TitleMedium, TitleSmall,
    BodyLarge, BodyMedium, BodySmall,
    LabelLarge, LabelMedium, LabelSmall,
    Count
};

// A complete theme of one brightness, as a value: building it twice gives two equal copies.
struct ThemeData
{
    bool dark = false;
    ThemePalette palette;
    std::array<TextRole, int(TextRoleId::Count)> text{};
    QString fontFamily;          // the brand family the views ask for
    QStringList fontFallbacks;   // in order

    const TextRole &role(TextRoleId id) const { return text[size_t(id)]; }
    bool operator==(const ThemeData &) const = default;
};

// The two themes around the brand colour, and the active one for the views.
//
// C++ reads AppTheme::light() / AppTheme::dark() (a freshly built value each call) or the active
// theme through instance(); QML reads the same instance as the `AppTheme` singleton. The root view
// sets `dark` from the user's theme mode and `textScale` from the system's text size.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(qreal textScale READ textScale WRITE setTextScale NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)

    Q_PROPERTY(QColor brand READ brand NOTIFY changed)
    // The brand's tint behind a chosen row or a header's title: the light tint, or in the dark theme
    // the brand over the dark surface, so the theme's text stays readable on it.
    Q_PROPERTY(QColor brandTint READ brandTint NOTIFY changed)
    Q_PROPERTY(QColor onBrand READ onBrand NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor bar READ bar NOTIFY changed)
    Q_PROPERTY(QColor dialogSurface READ dialogSurface NOTIFY changed)
    Q_PROPERTY(QColor menuSurface READ menuSurface NOTIFY changed)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor textFaint READ textFaint NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor tooltipBackground READ tooltipBackground NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor scrollbarThumb READ scrollbarThumb NOTIFY changed)
    Q_PROPERTY(QColor tabUnselected READ tabUnselected NOTIFY changed)

    Q_PROPERTY(kv::TextRole headlineLarge READ headlineLarge NOTIFY changed)
    Q_PROPERTY(kv::TextRole headlineMedium READ headlineMedium NOTIFY changed)
    Q_PROPERTY(kv::TextRole headlineSmall READ headlineSmall NOTIFY changed)
    Q_PROPERTY(kv::TextRole titleLarge READ titleLarge NOTIFY changed)
    Q_PROPERTY(kv::TextRole titleMedium READ titleMedium NOTIFY changed)
    Q_PROPERTY(kv::TextRole titleSmall READ titleSmall NOTIFY changed)
    Q_PROPERTY(kv::TextRole bodyLarge READ bodyLarge NOTIFY changed)
    Q_PROPERTY(kv::TextRole bodyMedium READ bodyMedium NOTIFY changed)
    Q_PROPERTY(kv::TextRole bodySmall READ bodySmall NOTIFY changed)
    Q_PROPERTY(kv::TextRole labelLarge READ labelLarge NOTIFY changed)
    Q_PROPERTY(kv::TextRole labelMedium READ labelMedium NOTIFY changed)
    Q_PROPERTY(kv::TextRole labelSmall READ labelSmall NOTIFY changed)

    // Component shapes shared by both themes.
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonHeight MEMBER buttonHeight CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(int menuRadius MEMBER menuRadius CONSTANT)
    Q_PROPERTY(int sheetRadius MEMBER sheetRadius CONSTANT)
    Q_PROPERTY(int tooltipRadius MEMBER tooltipRadius CONSTANT)
    Q_PROPERTY(int snackRadius MEMBER snackRadius CONSTANT)
    Q_PROPERTY(int bottomBarHeight MEMBER bottomBarHeight CONSTANT)
    Q_PROPERTY(qreal focusBorderWidth MEMBER focusBorderWidth CONSTANT)

public:
    static constexpr QRgb kBrand = 0xFF0E9F5D;
    static constexpr QRgb kDanger = 0xFFDC2626;
    static constexpr const char *kBrandFamily = "HankenGrotesk";

    // A newly built theme of that brightness; nothing is cached.
    // (`dark` is the active theme's switch, hence the longer names.)
    static ThemeData lightTheme() { return build(false); }
    static ThemeData darkTheme() { return build(true); }
    static ThemeData build(bool dark);

    // The process-wide active theme (the QML singleton is this object).
    static AppTheme *instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_data.dark; }
    void setDark(bool dark);
    qreal textScale() const { return m_textScale; }
    void setTextScale(qreal scale);
    const ThemeData &data() const { return m_data; }

    // The family the views set: the brand family when its files are loaded, otherwise the
    // application's default family (the fallback chain of the brand family).
    QString fontFamily() const;
    // Sizes that are not a text role (toast text, icons) go through the same scale.
    Q_INVOKABLE qreal scaled(qreal px) const { return px * m_textScale; }
    // `color` at `opacity` (0..1), for the many "x at N %" colours of the views.
    Q_INVOKABLE QColor alpha(const QColor &color, qreal opacity) const;

    QColor brand() const { return p().brand; }
    QColor brandTint() const;
    QColor onBrand() const { return p().onBrand; }
    QColor danger() const { return p().danger; }
    QColor pageBackground() const { return p().pageBackground; }
    QColor surface() const { return p().surface; }
    QColor bar() const { return p().bar; }
    QColor dialogSurface() const { return p().dialogSurface; }
    QColor menuSurface() const { return p().menuSurface; }
    QColor textPrimary() const { return p().textPrimary; }
    QColor textSecondary() const { return p().textSecondary; }
    QColor textFaint() const { return p().textFaint; }
    QColor border() const { return p().border; }
    QColor divider() const { return p().divider; }
    QColor tooltipBackground() const { return p().tooltipBackground; }
    QColor onSurfaceVariant() const { return p().onSurfaceVariant; }
    QColor surfaceContainerLowest() const { return p().surfaceContainerLowest; }
    QColor surfaceContainerLow() const { return p().surfaceContainerLow; }
    QColor surfaceContainerHigh() const { return p().surfaceContainerHigh; }
    QColor outline() const { return p().outline; }
    QColor outlineVariant() const { return p().outlineVariant; }
    QColor error() const { return p().error; }
    QColor onError() const { return p().onError; }
    QColor scrollbarThumb() const { return p().scrollbarThumb; }
    QColor tabUnselected() const { return p().tabUnselected; }

    TextRole headlineLarge() const { return role(TextRoleId::HeadlineLarge); }
    TextRole headlineMedium() const { return role(TextRoleId::HeadlineMedium); }
    TextRole headlineSmall() const { return role(TextRoleId::HeadlineSmall); }
    TextRole titleLarge() const { return role(TextRoleId::TitleLarge); }
    TextRole titleMedium() const { return role(TextRoleId::TitleMedium); }
    TextRole titleSmall() const { return role(TextRoleId::TitleSmall); }
    TextRole bodyLarge() const { return role(TextRoleId::BodyLarge); }
    TextRole bodyMedium() const { return role(TextRoleId::BodyMedium); }
    TextRole bodySmall() const { return role(TextRoleId::BodySmall); }
    TextRole labelLarge() const { return role(TextRoleId::LabelLarge); }
    TextRole labelMedium() const { return role(TextRoleId::LabelMedium); }
    TextRole labelSmall() const { return role(TextRoleId::LabelSmall); }
    // A role of the active theme, with the text scale applied.
    TextRole role(TextRoleId id) const { return m_data.role(id).scaled(m_textScale); }

    int cardRadius = 16;
    int inputRadius = 10;
    int buttonRadius = 10;
    int buttonHeight = 48;
    int dialogRadius = 20;
    int menuRadius = 14;
    int sheetRadius = 20;
    int tooltipRadius = 8;
    int snackRadius = 12;
    int bottomBarHeight = 64;
    qreal focusBorderWidth = 1.6;

Q_SIGNALS:
    void changed();

private:
    explicit AppTheme(QObject *parent = nullptr);
    const ThemePalette &p() const { return m_data.palette; }

    ThemeData m_data;
    qreal m_textScale = 1.0;
};

} // namespace kv
