#include "providers/theme_settings.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
const QString kThemeModeKey = QStringLiteral("theme_mode");
const QString kTextScaleKey = QStringLiteral("text_scale");
} // namespace

double TextScaleController::sanitize(double stored)
{
    if (!std::isfinite(stored) || stored <= 0)
        return 1.0;
    return std::clamp(stored, kMinScale, kMaxScale);
}

ThemeModeController::ThemeModeController()
{
    const QSettings settings;
    if (settings.contains(kThemeModeKey))
        m_mode = parse(settings.value(kThemeModeKey).toString());
}

ThemeModeController::Mode ThemeModeController::parse(const QString &text)
{
    if (text == u"dark")
        return Mode::Dark;
    if (text == u"system")
        return Mode::System;
    return Mode::Light;
}

QString ThemeModeController::mode() const
{
    switch (m_mode) {
    case Mode::Dark:
        return QStringLiteral("dark");
    case Mode::System:
        return QStringLiteral("system");
    case Mode::Light:
        break;
    }
    return QStringLiteral("light");
}

void ThemeModeController::setMode(const QString &mode)
{
    const Mode next = parse(mode);
    // Every view follows at once; the file is written after.
    if (next != m_mode) {
        m_mode = next;
        Q_EMIT modeChanged();
    }
    QSettings().setValue(kThemeModeKey, this->mode());
}

TextScaleController::TextScaleController()
{
    const QSettings settings;
    bool ok = false;
    const double stored = settings.value(kTextScaleKey).toDouble(&ok);
    if (ok)
        m_scale = sanitize(stored);
}

void TextScaleController::setScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    scale = sanitize(scale);
    // Every view follows at once; the file is written after.
    if (!qFuzzyCompare(scale, m_scale)) {
        m_scale = scale;
        Q_EMIT scaleChanged();
    }
    QSettings().setValue(kTextScaleKey, scale);
}

const Provider<ThemeModeController> themeModeProvider{
    QStringLiteral("themeModeProvider"), [](Ref &) { return std::make_shared<ThemeModeController>(); },
    ProviderLifetime::KeepAlive};

const Provider<TextScaleController> textScaleProvider{
    QStringLiteral("textScaleProvider"), [](Ref &) { return std::make_shared<TextScaleController>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
