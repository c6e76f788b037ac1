#pragma once

#include <QHash>
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

// Message texts as the bubbles draw them (the `ChatText` singleton): plain texts with their links and
// mentions as rich text (emoji as glyph pictures), "html" bodies through the allowlist filter, and the
// handling of a tapped link. Texts are parsed once and kept per content and theme.
class ChatText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ChatText *instance();
    static ChatText *create(QQmlEngine *, QJSEngine *);

    // A text over kMaxDrawnBytes is drawn cut, ending in "…" (the message keeps all of it).
    Q_INVOKABLE QString messageHtml(const QString &content, bool dark, qreal fontSize);
    // An "html" body through the allowlist filter, its links drawn in `linkColor` (rich text ignores
    // the text item's own link colour); cut as messageHtml cuts.
    Q_INVOKABLE QString htmlBody(const QString &html, const QColor &linkColor = QColor());
    // The mentioned name of a "mention:" link, else "".
    Q_INVOKABLE QString mentionName(const QString &link) const;
    // Opens an http(s) link outside the program; anything else does nothing. True when opened.
    Q_INVOKABLE bool openLink(const QString &link) const;
    // The one-line preview of a content (quotes).
    Q_INVOKABLE QString preview(const QString &content, const QString &contentType) const;
    // The theme's link colour.
    Q_INVOKABLE QString linkColor(bool dark) const;

private:
    explicit ChatText(QObject *parent = nullptr) : QObject(parent) {}
    QHash<QString, QString> m_cache;
};

} // namespace kv
