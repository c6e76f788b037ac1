#pragma once

#include <QString>
#include <QStringView>

namespace kv {

// Decodes the character references our HTML carries ("&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&apos;",
// "&nbsp;") in one pass over the text, so that "&amp;lt;" gives "&lt;". Other references stay as written.
// Writes into `out` and answers true when the text holds an "&"; false (and `out` untouched) otherwise.
bool decodeHtmlEntities(QStringView text, QString &out);

// The same, as a value.
QString decodeHtmlEntities(QStringView text);

// Hands `put` the text escaped for HTML, in runs: each stretch between two characters that need escaping
// whole, then "&lt;", "&gt;", "&amp;", "&quot;" or "<br>" for "<", ">", "&", a double quote or a line break.
template<typename Put>
void forEachEscapedHtmlRun(QStringView text, Put &&put)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QStringView escaped;
        switch (text[i].unicode()) {
        case u'<': escaped = u"&lt;"; break;
        case u'>': escaped = u"&gt;"; break;
        case u'&': escaped = u"&amp;"; break;
        case u'"': escaped = u"&quot;"; break;
        case u'\n': escaped = u"<br>"; break;
        default: continue;
        }
        put(text.sliced(run, i - run));
        put(escaped);
        run = i + 1;
    }
    put(text.sliced(run));
}

} // namespace kv
