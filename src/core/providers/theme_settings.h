#pragma once

#include "state/provider.h"

#include <QObject>
#include <QString>

namespace kv {

// The user's theme mode: light (the default), dark, or whatever the system uses. Starts at light, then
// takes the preference "theme_mode" ("dark" → dark, "system" → system, anything else light).
class ThemeModeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
public:
    enum class Mode { Light, Dark, System };

    ThemeModeController();

    Mode value() const { return m_mode; }
    // "light", "dark" or "system".
    QString mode() const;
    // Saves the preference; an unknown text means light.
    Q_INVOKABLE void setMode(const QString &mode);
    // Whether the dark theme applies, given the system's own scheme.
    Q_INVOKABLE bool isDark(bool systemDark) const
    {
        return m_mode == Mode::Dark || (m_mode == Mode::System && systemDark);
    }

    static Mode parse(const QString &text);

Q_SIGNALS:
    void modeChanged();

private:
    Mode m_mode = Mode::Light;
};

// The user's text scale factor for every view, from the preference "text_scale": 1.0 when it is missing,
// not a number, not finite or not above 0; otherwise kept within 0.5–2.0, so that a stray value never
// leaves a window nobody can read or repair.
class TextScaleController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
public:
    TextScaleController();

    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 2.0;

    // The factor a stored value gives.
    static double sanitize(double stored);

    double scale() const { return m_scale; }
    // Applies, then saves the preference; a factor that is not a positive number is ignored, one
    // outside 0.5–2.0 is clamped.
    Q_INVOKABLE void setScale(double scale);

Q_SIGNALS:
    void scaleChanged();

private:
    double m_scale = 1.0;
};

extern const Provider<ThemeModeController> themeModeProvider;
extern const Provider<TextScaleController> textScaleProvider;

} // namespace kv
