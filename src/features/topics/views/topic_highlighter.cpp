/*
 * Styles the composer by finding runs over the whole document and clipping them to the block being
 * drawn. A text change in the state queues a full redraw for a later turn of the event loop.
 * Changes that arrive before it runs share that one redraw.
 */
#include "topic_highlighter.h"

#include "features/chat/composer/composer_highlighter.h"
#include "features/topics/composer/topic_mentions.h"
#include "features/topics/page/topic_thread_state.h"

#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace kv {

TopicHighlighter::TopicHighlighter(TopicThreadState *state, QTextDocument *document)
    : QSyntaxHighlighter(static_cast<QObject *>(document)), m_state(state)
{
    setDocument(document);
    // Pairs opened or closed in another block, and ranges that move, need every block drawn again.
    auto queue = [this] {
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            rehighlight();
        });
    };
    connect(state, &TopicThreadState::textChanged, this, queue);
}

void TopicHighlighter::highlightBlock(const QString &text)
{
    const QString whole = document()->toPlainText();
    // Mention ranges are offsets into the state's text, so they are used only while it equals the
    // document's text.
    const QList<ComposerHighlighter::Run> runs = ComposerHighlighter::runsOf(
        topics::styleRanges(whole, m_state && m_state->text() == whole ? m_state->mentionRanges() : QList<MentionRange>()));
    const int blockStart = currentBlock().position();
    const int blockEnd = blockStart + int(text.size());
    for (const ComposerHighlighter::Run &run : runs) {
        // A run from 8 to 15 in a block covering 10 to 20 is clipped to 10 to 15 and formatted at
        // offset 0 for 5 characters.
        const int s = std::max(run.start, blockStart);
        const int e = std::min(run.end, blockEnd);
        if (s < e)
            setFormat(s - blockStart, e - s, run.format);
    }
}

} // namespace kv
