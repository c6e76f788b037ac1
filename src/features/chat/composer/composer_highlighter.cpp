#include "features/chat/composer/composer_highlighter.h"

#include "features/chat/composer/composer_controller.h"

#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <set>
#include <vector>

namespace kv {

namespace {
constexpr QRgb kMentionGreen = 0xFF0E9F5D;
constexpr QRgb kMarkerGrey = 0x8C9E9E9E; // grey at 55 % opacity
} // namespace

ComposerHighlighter::ComposerHighlighter(ComposerController *composer, QTextDocument *document)
    : QSyntaxHighlighter(static_cast<QObject *>(document)), m_composer(composer)
{
    // Told of an edit before the base class draws the edited blocks, which then find the runs stale.
    connect(document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added)
            m_dirty = true;
    });
    setDocument(document);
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

QTextCharFormat ComposerHighlighter::formatOf(const StyleRange &range)
{
    QTextCharFormat f;
    switch (range.style) {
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
    case StyleRange::FontSize: f.setProperty(QTextFormat::FontPixelSize, range.pixelSize); break;
    }
    return f;
}

QList<ComposerHighlighter::Run> ComposerHighlighter::runsOf(const QList<StyleRange> &ranges)
{
    // A sweep over the boundaries: at each one the ranges ending there leave the covering set and
    // those starting there join it; the set is ordered by list position for the merge.
    struct Edge
    {
        int at;
        bool opens;
        int index;
    };
    std::vector<Edge> edges;
    edges.reserve(size_t(ranges.size()) * 2);
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (ranges[i].start < ranges[i].end) {
            edges.push_back({ranges[i].start, true, int(i)});
            edges.push_back({ranges[i].end, false, int(i)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.at < b.at; });
    QList<Run> runs;
    std::set<int> covering;
    for (size_t e = 0; e < edges.size();) {
        const int at = edges[e].at;
        for (; e < edges.size() && edges[e].at == at; ++e) {
            if (edges[e].opens)
                covering.insert(edges[e].index);
            else
                covering.erase(edges[e].index);
        }
        if (e == edges.size() || covering.empty())
            continue;
        Run run{at, edges[e].at, {}};
        for (const int index : covering)
            run.format.merge(formatOf(ranges[index]));
        runs.append(std::move(run));
    }
    return runs;
}

void ComposerHighlighter::refresh()
{
    m_dirty = true;
    rehighlight();
}

void ComposerHighlighter::highlightBlock(const QString &text)
{
    if (m_dirty) {
        m_dirty = false;
        m_runs = runsOf(findStyleRanges(document()->toPlainText(),
                                        m_composer ? m_composer->mentionRanges() : QList<MentionRange>()));
    }
    const int blockStart = currentBlock().position();
    const int blockEnd = blockStart + int(text.size());
    auto run = std::upper_bound(m_runs.cbegin(), m_runs.cend(), blockStart,
                                [](int at, const Run &r) { return at < r.end; });
    for (; run != m_runs.cend() && run->start < blockEnd; ++run) {
        const int s = std::max(run->start, blockStart);
        const int e = std::min(run->end, blockEnd);
        if (s < e)
            setFormat(s - blockStart, e - s, run->format);
    }
}

} // namespace kv
