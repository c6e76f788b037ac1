#pragma once

#include <QList>
#include <QString>

namespace kv {

// Conversions between the composer's rich text and the HTML stored for formatted messages.
//
// Rich text is plain text with Markdown markers ("**bold**", "*italic*", "__underline__",
// "~~strike~~"), numbered and bulleted lines, line feeds, and styled runs written as
// <span style="..."> elements. Stored HTML uses only b, i, u, s, br and those spans.
//
// The conversions are passes over the text, not a parsed document: nested elements of one name,
// unclosed tags and unexpected attributes come out as the passes make them. Every pass is linear
// in the text and repeated passes stop after 20, so any input (pasted pages included) converts
// in bounded time and without recursion.
class TextFormatUtils
{
public:
    // Rich text -> stored HTML. "&", "<" and ">" of the user's text are escaped; the span forms
    // <span style="..."> and </span> pass through as they are.
    static QString markdownToHtml(const QString &text);

    // Stored or pasted HTML (a clipboard document with fragment markers, a whole page, or a
    // fragment) -> rich text.
    static QString htmlToMarkdown(const QString &html);

    // The HTML without its script and style elements: their text is code, not words. Each goes with
    // everything up to its closing tag, or to the end when it has none. Linear in the text.
    static QString withoutCode(const QString &html);

    // The text without zero-width spaces, non-joiners, word joiners and byte-order marks (the
    // composer ends every mention with U+200B). The zero-width joiner stays: emoji sequences need it.
    static QString withoutZeroWidth(QString text);

    // A formatted ("html") message's text as it is copied: its rich text without the text of scripts
    // and styles and without zero-width characters.
    static QString htmlCopyText(const QString &html);

    // Whether the text carries any formatting, so that the composer sends it as HTML.
    static bool hasMarkdown(const QString &text);

    // One marker pair that markdownToHtml would convert, found in the text as typed: the opening
    // marker at [open, innerStart), the styled text at [innerStart, innerEnd), the closing marker at
    // [innerEnd, close). Found with the conversion's own scanners, so a preview that styles these
    // shows what will be sent.
    enum class Marker { Bold, Underline, Italic, Strike };
    struct MarkerPair
    {
        Marker kind;
        qsizetype open;
        qsizetype innerStart;
        qsizetype innerEnd;
        qsizetype close;
        bool operator==(const MarkerPair &) const = default;
    };
    // Bold pairs first, then underline, italic and strike-through, each in text order.
    static QList<MarkerPair> markerPairs(const QString &text);

    TextFormatUtils() = delete;
};

} // namespace kv
