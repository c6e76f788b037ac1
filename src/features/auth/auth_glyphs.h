#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

// The icons of the login page and the account menu that the shared kit's set does not have yet, as
// the `AuthGlyphs` singleton: the icon font's glyph when the font is installed, else a text glyph.
// Names the kit knows are answered by the kit.
class AuthGlyphs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AuthGlyphs *create(QQmlEngine *, QJSEngine *);

    // "lock", "lock-open", "eye", "eye-off", "chevron-down", "alert", "arrow-up", "arrow-down",
    // "delete", "clipboard-list", "dots-vertical", "forum", "account", "close", ...
    Q_INVOKABLE QString icon(const QString &name) const;

private:
    explicit AuthGlyphs(QObject *parent = nullptr);
};

} // namespace kv
