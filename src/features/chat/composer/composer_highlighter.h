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

    // The character format of one style (tests read it).
    static QTextCharFormat formatOf(StyleRange::Style style);

protected:
    void highlightBlock(const QString &text) override;

private:
    void refresh();

    QPointer<ComposerController> m_composer;
    QList<StyleRange> m_ranges;
    QString m_for;
    bool m_queued = false;
};

} // namespace kv
