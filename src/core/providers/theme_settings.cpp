#include "providers/theme_settings.h"

#include <QSettings>

#include <cmath>

namespace kv {

namespace {
const QString kThemeModeKey = QStringLiteral("theme_mode");
const QString kTextScaleKey = QStringLiteral("text_scale");
} // namespace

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
    QSettings().setValue(kThemeModeKey, next == Mode::Light ? QStringLiteral("light") : mode);
    if (next == m_mode)
        return;
    m_mode = next;
    Q_EMIT modeChanged();
}

TextScaleController::TextScaleController()
{
    const QSettings settings;
    bool ok = false;
    const double stored = settings.value(kTextScaleKey).toDouble(&ok);
    if (ok && std::isfinite(stored) && stored > 0)
        m_scale = stored;
}

void TextScaleController::setScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    QSettings().setValue(kTextScaleKey, scale);
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    Q_EMIT scaleChanged();
}

const Provider<ThemeModeController> themeModeProvider{
    QStringLiteral("themeModeProvider"), [](Ref &) { return std::make_shared<ThemeModeController>(); },
    ProviderLifetime::KeepAlive};

const Provider<TextScaleController> textScaleProvider{
    QStringLiteral("textScaleProvider"), [](Ref &) { return std::make_shared<TextScaleController>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
