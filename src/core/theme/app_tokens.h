#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kv {

// Colours that feature screens ask for by name and that the theme does not carry: the search-hit
// highlights. The strong form marks the current hit and a message a jump landed on; other hits get
// the faint form.
class AppTokens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AppTokens(QObject *parent = nullptr) : QObject(parent) {}

    static QColor searchHighlightFor(bool isDark);
    static QColor searchHighlightFaintFor(bool isDark);

    Q_INVOKABLE QColor searchHighlight(bool isDark) const { return searchHighlightFor(isDark); }
    Q_INVOKABLE QColor searchHighlightFaint(bool isDark) const { return searchHighlightFaintFor(isDark); }
};

} // namespace kv
