#include "features/chat/composer/composer_highlighter.h"

#include "features/chat/composer/composer_controller.h"

#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace kv {

namespace {
constexpr QRgb kMentionGreen = 0xFF0E9F5D;
constexpr QRgb kMarkerGrey = 0x8C9E9E9E; // grey at 55 % opacity
} // namespace

ComposerHighlighter::ComposerHighlighter(ComposerController *composer, QTextDocument *document)
    : QSyntaxHighlighter(document), m_composer(composer)
{
    // Ranges that move without a change of this block, and pairs opened or closed in another block,
    // need every block drawn again; that waits until the document's change has ended.
    auto queue = [this] {
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            refresh();
        });
    };
    connect(composer, &ComposerController::rangesChanged, this, queue);
    connect(composer, &ComposerController::textChanged, this, queue);
}

QTextCharFormat ComposerHighlighter::formatOf(StyleRange::Style style)
{
    QTextCharFormat f;
    switch (style) {
    case StyleRange::Mention:
        f.setForeground(QColor::fromRgba(kMentionGreen));
        f.setFontWeight(600);
        break;
    case StyleRange::Marker:
        f.setForeground(QColor::fromRgba(kMarkerGrey));
        f.setProperty(QTextFormat::FontPixelSize, 14);
        break;
    case StyleRange::Bold: f.setFontWeight(700); break;
    case StyleRange::Underline: f.setFontUnderline(true); break;
    case StyleRange::Italic: f.setFontItalic(true); break;
    case StyleRange::Strike: f.setFontStrikeOut(true); break;
    }
    return f;
}

void ComposerHighlighter::refresh()
{
    m_for.clear();
    rehighlight();
}

void ComposerHighlighter::highlightBlock(const QString &text)
{
    const QString whole = document()->toPlainText();
    if (whole != m_for) {
        m_for = whole;
        m_ranges = findStyleRanges(whole, m_composer ? m_composer->mentionRanges() : QList<MentionRange>());
    }
    const int blockStart = currentBlock().position();
    const int blockEnd = blockStart + int(text.size());
    // Runs between neighbouring boundaries, each with the formats of every range covering it merged.
    QList<int> cuts = {blockStart, blockEnd};
    for (const StyleRange &r : m_ranges) {
        if (r.end > blockStart && r.start < blockEnd) {
            cuts << std::max(r.start, blockStart) << std::min(r.end, blockEnd);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const int s = cuts[i];
        const int e = cuts[i + 1];
        QTextCharFormat merged;
        bool any = false;
        for (const StyleRange &r : m_ranges) {
            if (r.start <= s && r.end >= e) {
                merged.merge(formatOf(r.style));
                any = true;
            }
        }
        if (any)
            setFormat(s - blockStart, e - s, merged);
    }
}

} // namespace kv
