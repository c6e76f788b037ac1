#include "utils/text/message_size.h"

namespace kv {

namespace {

// One UTF-16 unit that is no surrogate, in UTF-8. A surrogate pair takes four bytes; a lone surrogate
// one, as QString::toUtf8() writes it ("?").
qsizetype utf8Width(char16_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// How many code units of `text` fit `maxBytes` of UTF-8 (a surrogate pair, four bytes, fits whole or
// not at all); -1 when all of it fits.
qsizetype fittingLength(QStringView text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (bytes + 4 > maxBytes)
                return i;
            bytes += 4;
            ++i;
            continue;
        }
        const qsizetype width = c.isSurrogate() ? 1 : utf8Width(c.unicode());
        if (bytes + width > maxBytes)
            return i;
        bytes += width;
    }
    return -1;
}

} // namespace

qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += c.isSurrogate() ? 1 : utf8Width(c.unicode());
        }
    }
    return bytes;
}

QString cutForDrawing(const QString &text, qsizetype maxBytes)
{
    const qsizetype keep = fittingLength(text, maxBytes);
    return keep < 0 ? text : text.left(keep) + QStringLiteral("…");
}

QString cutHtmlForDrawing(const QString &html, qsizetype maxBytes)
{
    qsizetype keep = fittingLength(html, maxBytes);
    if (keep < 0)
        return html;
    const qsizetype open = keep > 0 ? html.lastIndexOf(QLatin1Char('<'), keep - 1) : -1;
    if (open >= 0 && html.lastIndexOf(QLatin1Char('>'), keep - 1) < open)
        keep = open;
    return html.left(keep) + QStringLiteral("…");
}

} // namespace kv
