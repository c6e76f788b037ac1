/*
 * Declares one shared object that gives QML and C++ the same chat colours. Fixed colours are
 * static and constant, while those that depend on the theme are read through getters and share one
 * change signal. C++ reaches the object through instance(), and the QML engine through create(),
 * which hands out the same one. Colours for a sticker are computed from a string the caller passes
 * in.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Declared only by name, since create() takes just pointers to them and this header can do without
// the engine's own.
class QQmlEngine;
class QJSEngine;

namespace kv {

// The chat room's own colours (the `ChatColors` singleton), light or dark with the active theme.
class ChatColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)              // own and positive things
    Q_PROPERTY(QColor danger READ danger CONSTANT)              // calls in progress, missed calls, buzz
    Q_PROPERTY(QColor online READ online CONSTANT)
    Q_PROPERTY(QColor pill READ pill CONSTANT)                  // dividers and system notices
    Q_PROPERTY(QColor onPill READ onPill CONSTANT)
    Q_PROPERTY(QColor mediaInk READ mediaInk CONSTANT)          // under and over pictures and videos
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor ownBubble READ ownBubble NOTIFY changed)
    Q_PROPERTY(QColor otherBubble READ otherBubble NOTIFY changed)
    Q_PROPERTY(QColor ownText READ ownText NOTIFY changed)
    Q_PROPERTY(QColor otherText READ otherText NOTIFY changed)
    Q_PROPERTY(QColor cardSurface READ cardSurface NOTIFY changed)
    Q_PROPERTY(QColor bubbleShadow READ bubbleShadow NOTIFY changed)
    Q_PROPERTY(QColor buzzBackground READ buzzBackground NOTIFY changed)
    Q_PROPERTY(QColor buzzBorder READ buzzBorder NOTIFY changed)
    Q_PROPERTY(QColor buzzTile READ buzzTile NOTIFY changed)
    Q_PROPERTY(QColor buzzLabel READ buzzLabel NOTIFY changed)
    Q_PROPERTY(QColor alertFooter READ alertFooter NOTIFY changed)
    Q_PROPERTY(QColor menuOpenRow READ menuOpenRow NOTIFY changed)
    Q_PROPERTY(QColor link READ link NOTIFY changed)
    Q_PROPERTY(QVariantList wallpaperColors READ wallpaperColors NOTIFY changed)
    Q_PROPERTY(QColor wallpaperTint READ wallpaperTint NOTIFY changed)

public:
    static ChatColors *instance();
    // The engine calls this to obtain the singleton, as the private constructor keeps it from
    // making its own.
    static ChatColors *create(QQmlEngine *, QJSEngine *);

    // These six are the same in both themes, so their properties are CONSTANT and bindings need
    // not watch them.
    static QColor accent() { return QColor::fromRgba(0xFF0E9F5D); }
    static QColor danger() { return QColor::fromRgba(0xFFDC2626); }
    static QColor online() { return QColor::fromRgba(0xFF22C55E); }
    static QColor pill() { return QColor::fromRgba(0x47000000); }
    static QColor onPill() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor mediaInk() { return QColor::fromRgba(0xFF000000); }
    // From here on the answer may change with the theme: fetch it again after `changed` rather
    // than keep a copy.
    QColor pageBackground() const;
    QColor ownBubble() const;
    QColor otherBubble() const;
    QColor ownText() const;
    QColor otherText() const;
    QColor cardSurface() const;
    QColor bubbleShadow() const;
    QColor buzzBackground() const;
    QColor buzzBorder() const;
    QColor buzzTile() const;
    QColor buzzLabel() const;
    QColor alertFooter() const;
    QColor menuOpenRow() const;
    QColor link() const;
    QVariantList wallpaperColors() const;
    QColor wallpaperTint() const;

    // A status sticker's colours: "#AARRGGBB" of the sticker, laid over the theme's ground.
    Q_INVOKABLE QColor stickerBackground(const QString &color) const;
    // A method call gives a QML binding nothing to watch. One that must follow the theme also has
    // to read a property that notifies.
    Q_INVOKABLE QColor stickerBorder(const QString &color) const;
    Q_INVOKABLE QColor stickerTile(const QString &color) const;

    static bool dark();
    // The colour at `opacity` laid over `ground`.
    static QColor over(QColor color, qreal opacity, QColor ground);

Q_SIGNALS:
    // Sent when the theme reports a change, for all the properties above that name it; it does not
    // say which colours differ.
    void changed();

private:
    // Private, so that instance() remains the one way to make the object.
    explicit ChatColors(QObject *parent = nullptr);
};

} // namespace kv
