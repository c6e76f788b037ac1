#pragma once

#include <QString>
#include <QStringView>

namespace kv {

// How big one message may be. The backend refuses a content over kMaxMessageBytes (UTF-8) and the
// composers refuse to send one; a received text over kMaxDrawnBytes is drawn cut (its whole text stays
// with the message, for selecting and copying).
inline constexpr qsizetype kMaxMessageBytes = 1024 * 1024;
inline constexpr qsizetype kMaxDrawnBytes = 256 * 1024;

// The size of `text` in UTF-8 as QString::toUtf8() writes it, without encoding it.
qsizetype utf8Size(QStringView text);

// `text` when its UTF-8 fits `maxBytes`; else its longest start that fits (never half a surrogate pair)
// followed by "…".
QString cutForDrawing(const QString &text, qsizetype maxBytes = kMaxDrawnBytes);
// The same for HTML: a tag left open by the cut goes, so that it never shows as text.
QString cutHtmlForDrawing(const QString &html, qsizetype maxBytes = kMaxDrawnBytes);

} // namespace kv
