#pragma once

#include "features/chat/composer/composer_text.h"

#include <QPointer>
#include <QSyntaxHighlighter>

namespace kv {

class ComposerController;

// Draws the composer's mentions and Markdown markers styled while typing, from findStyleRanges over
// the whole text (pairs may span lines), so every block is drawn again after each change.
class ComposerHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    ComposerHighlighter(ComposerController *composer, QTextDocument *document);

    // The character format of one style range (tests read it).
    static QTextCharFormat formatOf(const StyleRange &range);

    // A stretch of text between two neighbouring range boundaries that some ranges cover, with the
    // formats of those ranges merged in the order of the range list.
    struct Run
    {
        int start = 0;
        int end = 0;
        QTextCharFormat format;
    };
    // The runs of the ranges, in text order, without overlaps; in time linear in the ranges and their
    // overlaps, so a text of thousands of markers stays quick to draw.
    static QList<Run> runsOf(const QList<StyleRange> &ranges);

protected:
    void highlightBlock(const QString &text) override;

private:
    void refresh();

    QPointer<ComposerController> m_composer;
    QList<Run> m_runs;
    bool m_dirty = true; // the text or the ranges changed since the runs were made
    bool m_queued = false;
};

} // namespace kv
