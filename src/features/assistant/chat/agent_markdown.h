#pragma once

#include <QHash>
#include <QString>

namespace kv::assistant {

// Every single line break of the text made a hard break (two spaces after each line with content),
// except inside fenced code blocks and on the fence lines themselves.
QString hardLineBreaks(const QString &text);

// The agent's Markdown as HTML for the rich-text view: GitHub tables, strikethrough and autolinks; raw
// HTML shown as text; pictures reduced to their alternative text so that the view loads nothing; the
// reply styles for the dark or light theme. A text over 256 KiB, with more than 250 links or brackets
// in one paragraph, or with quotes and lists nested deeper than 32 on one line, is shown as plain text
// instead (the Markdown library slows down with their square). Linear in the text's length.
QString agentMarkdownHtml(const QString &markdown, bool dark);

// Whether a link from agent text may be opened outside: http, https and mailto only.
bool isOpenableAgentLink(const QString &link);

// The HTML of each message, kept by its key (session and message id) and theme (a message's text
// never changes).
class AgentMarkdownCache
{
public:
    QString html(const QString &key, const QString &markdown, bool dark);
    void clear() { m_cache.clear(); }

private:
    QHash<QString, QString> m_cache;
};

} // namespace kv::assistant
