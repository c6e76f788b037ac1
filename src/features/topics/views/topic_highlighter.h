#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>

namespace kv {

class TopicThreadState;

// Draws the thread composer's mentions and Markdown markers styled while typing. The text stays plain;
// the ranges are found over the whole text, so every block is drawn again after each change.
class TopicHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    TopicHighlighter(TopicThreadState *state, QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QPointer<TopicThreadState> m_state;
    bool m_queued = false;
};

} // namespace kv
