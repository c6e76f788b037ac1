#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

// The poll views' own colours (the `PollColors` singleton), light or dark with the active theme.
class PollColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor green READ green CONSTANT)        // headers, buttons, switches, badges
    Q_PROPERTY(QColor onGreen READ onGreen CONSTANT)
    Q_PROPERTY(QColor fill READ fill CONSTANT)          // a bar's share of the votes
    Q_PROPERTY(QColor check READ check CONSTANT)        // the user's own choice
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor track READ track NOTIFY changed)  // the empty bar
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)    // selected tiles, option headers

public:
    static PollColors *create(QQmlEngine *, QJSEngine *);

    static QColor green() { return QColor::fromRgba(0xFF0E9F5D); }
    static QColor onGreen() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor fill() { return QColor::fromRgba(0xFF6FD1A0); }
    static QColor check() { return QColor::fromRgba(0xFF2563EB); }
    static QColor amber() { return QColor::fromRgba(0xFFF59E0B); }
    QColor track() const;
    QColor tint() const;

Q_SIGNALS:
    void changed();

private:
    explicit PollColors(QObject *parent = nullptr);
    bool dark() const;
};

} // namespace kv
