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

} // namespace kv
