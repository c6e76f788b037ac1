#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kv {

// Colours that views ask for by name and that the theme's palette does not carry (the `AppTokens`
// singleton): the search-hit highlights, the fixed colours of particular views (toasts, badges,
// alerts, shadows, the login screen) and the colours of a few views that differ between the light
// and the dark theme. The latter follow AppTheme's `dark` and notify `changed` when it switches.
class AppTokens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The same in both themes.
    Q_PROPERTY(QColor brandTint READ brandTint CONSTANT)         // selected navigation item, success toast
    Q_PROPERTY(QColor dangerTint READ dangerTint CONSTANT)       // error toast
    Q_PROPERTY(QColor info READ info CONSTANT)                   // info toast accent
    Q_PROPERTY(QColor infoTint READ infoTint CONSTANT)           // info toast
    Q_PROPERTY(QColor warning READ warning CONSTANT)             // cautionary menu actions
    Q_PROPERTY(QColor alarm READ alarm CONSTANT)                 // the urgent alarm and buzz screens
    Q_PROPERTY(QColor countBadge READ countBadge CONSTANT)       // unread count pills
    Q_PROPERTY(QColor speakingRing READ speakingRing CONSTANT)   // ring of an avatar that speaks
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)           // 1 px sides of dialog buttons and the search pill
    Q_PROPERTY(QColor shadowInk READ shadowInk CONSTANT)         // the ink of shadows and popup edges
    Q_PROPERTY(QColor barShadow READ barShadow CONSTANT)
    Q_PROPERTY(QColor modalBarrier READ modalBarrier CONSTANT)   // dims the page behind dialogs and sheets
    Q_PROPERTY(QColor elevationShadow READ elevationShadow CONSTANT) // raised menus and dialogs, black 26 %         // under the top bar, fading out
    Q_PROPERTY(QColor cardShadowNear READ cardShadowNear CONSTANT)
    Q_PROPERTY(QColor cardShadowFar READ cardShadowFar CONSTANT)
    Q_PROPERTY(QColor emblemSun READ emblemSun CONSTANT)         // the empty-state emblem's dots
    Q_PROPERTY(QColor emblemLeaf READ emblemLeaf CONSTANT)
    Q_PROPERTY(QColor loginGradientTop READ loginGradientTop CONSTANT)
    Q_PROPERTY(QColor loginGradientMiddle READ loginGradientMiddle CONSTANT)
    Q_PROPERTY(QColor loginGradientBottom READ loginGradientBottom CONSTANT)

    // Light or dark, following the active theme.
    Q_PROPERTY(QColor chatBackground READ chatBackground NOTIFY changed)
    Q_PROPERTY(QColor loginCard READ loginCard NOTIFY changed)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY changed)            // the login form's fields
    Q_PROPERTY(QColor readOnlyFieldFill READ readOnlyFieldFill NOTIFY changed)
    Q_PROPERTY(QColor disabledButton READ disabledButton NOTIFY changed)
    Q_PROPERTY(QColor errorBannerFill READ errorBannerFill NOTIFY changed)
    Q_PROPERTY(QColor errorBannerBorder READ errorBannerBorder NOTIFY changed)
    Q_PROPERTY(QColor errorBannerIcon READ errorBannerIcon NOTIFY changed)
    Q_PROPERTY(QColor errorBannerText READ errorBannerText NOTIFY changed)
    Q_PROPERTY(QColor snackBackground READ snackBackground NOTIFY changed)
    Q_PROPERTY(QColor snackText READ snackText NOTIFY changed)
    Q_PROPERTY(QColor toastText READ toastText NOTIFY changed)

public:
    explicit AppTokens(QObject *parent = nullptr);

    static QColor searchHighlightFor(bool isDark);
    static QColor searchHighlightFaintFor(bool isDark);

    Q_INVOKABLE QColor searchHighlight(bool isDark) const { return searchHighlightFor(isDark); }
    Q_INVOKABLE QColor searchHighlightFaint(bool isDark) const { return searchHighlightFaintFor(isDark); }

    static QColor brandTint() { return rgba(0xFFE6F7EE); }
    static QColor dangerTint() { return rgba(0xFFFEE2E2); }
    static QColor info() { return rgba(0xFF2563EB); }
    static QColor infoTint() { return rgba(0xFFDBEAFE); }
    static QColor warning() { return rgba(0xFFF59E0B); }
    static QColor alarm() { return rgba(0xFFE53935); }
    static QColor countBadge() { return rgba(0xFFFA3E3E); }
    static QColor speakingRing() { return rgba(0xFF22C55E); }
    static QColor hairline() { return rgba(0xFFE4E7EC); }
    static QColor shadowInk() { return rgba(0xFF101828); }
    static QColor barShadow() { return rgba(0x14101828); }
    static QColor modalBarrier() { return rgba(0x8A000000); }
    static QColor elevationShadow() { return rgba(0x42000000); }
    static QColor cardShadowNear() { return rgba(0x12101828); }
    static QColor cardShadowFar() { return rgba(0x08101828); }
    static QColor emblemSun() { return rgba(0xFFFACC15); }
    static QColor emblemLeaf() { return rgba(0xFF4ADE80); }
    static QColor loginGradientTop() { return rgba(0xFF0B4A33); }
    static QColor loginGradientMiddle() { return rgba(0xFF073826); }
    static QColor loginGradientBottom() { return rgba(0xFF04261A); }

    // The active theme's colours (AppTheme::instance()); ...For(dark) gives either theme's.
    QColor chatBackground() const { return chatBackgroundFor(dark()); }
    QColor loginCard() const { return loginCardFor(dark()); }
    QColor inputFill() const { return inputFillFor(dark()); }
    QColor readOnlyFieldFill() const { return readOnlyFieldFillFor(dark()); }
    QColor disabledButton() const { return disabledButtonFor(dark()); }
    QColor errorBannerFill() const { return errorBannerFillFor(dark()); }
    QColor errorBannerBorder() const { return errorBannerBorderFor(dark()); }
    QColor errorBannerIcon() const { return errorBannerIconFor(dark()); }
    QColor errorBannerText() const { return errorBannerTextFor(dark()); }
    QColor snackBackground() const { return snackBackgroundFor(dark()); }
    QColor snackText() const { return snackTextFor(dark()); }
    QColor toastText() const { return toastTextFor(dark()); }

    static QColor chatBackgroundFor(bool dark);
    static QColor loginCardFor(bool dark);
    static QColor inputFillFor(bool dark);
    static QColor readOnlyFieldFillFor(bool dark);
    static QColor disabledButtonFor(bool dark);
    static QColor errorBannerFillFor(bool dark);
    static QColor errorBannerBorderFor(bool dark);
    static QColor errorBannerIconFor(bool dark);
    static QColor errorBannerTextFor(bool dark);
    static QColor snackBackgroundFor(bool dark);
    static QColor snackTextFor(bool dark);
    static QColor toastTextFor(bool dark);

Q_SIGNALS:
    void changed();

private:
    static QColor rgba(QRgb v) { return QColor::fromRgba(v); }
    static bool dark();
};

} // namespace kv
