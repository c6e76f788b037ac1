#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace kv {

// A message text cut into plain pieces, web links and mentions. Links are "http://" or "https://" (any
// case) up to the next white space; a mention is "@", a name without "@", line breaks or U+200B, and
// the U+200B that ends the token. Every U+200B is dropped from what is shown.
struct LinkPiece
{
    enum Kind { Text, Url, Mention };
    Kind kind = Text;
    QString text;
    bool tappable = false; // links always; mentions except the one for everyone ("@all", any case)
    bool operator==(const LinkPiece &) const = default;
};

QList<LinkPiece> parseLinkable(const QString &content);

// The pieces as rich text: plain pieces through `plainToHtml` (which must escape), links as anchors,
// tappable mentions as "mention:" anchors with the name percent-encoded, the rest bold. Colours are
// "#rrggbb" names.
QString linkableHtml(const QList<LinkPiece> &pieces, const std::function<QString(const QString &)> &plainToHtml,
                     const QString &linkColor, const QString &mentionColor);

// The name of a "mention:" anchor, or "" for another link.
QString mentionNameOf(const QString &link);
// Only http and https links open outside the program.
bool isOpenableLink(const QString &link);

} // namespace kv
