#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace kv::assistant {

// A file that a reply names, fetched through the bridge's "/file".
struct AgentFile
{
    QString id;
    bool operator==(const AgentFile &) const = default;
};

// The agent's answer to one message.
struct AgentReply
{
    qint64 seq = 0;
    std::optional<QString> conv;
    QString text;
    QList<AgentFile> files;
    std::optional<qint64> ctxUsed;
    std::optional<qint64> ctxWindow;
    bool ctxLost = false;
};

// The agent asks whether it may run a tool.
struct AgentPermission
{
    qint64 seq = 0;
    std::optional<QString> conv;
    QString requestId;
    QString toolName;
    QString description;
    QString inputPreview;
};

using AgentEvent = std::variant<AgentReply, AgentPermission>;

qint64 seqOf(const AgentEvent &event);
const std::optional<QString> &convOf(const AgentEvent &event);

// One event's JSON text read into an event; nothing for an unknown type, text that is not a JSON
// object, or a field of the wrong type.
std::optional<AgentEvent> parseAgentEvent(QByteArrayView text);

// Assembles server-sent events from the stream's bytes as they come: "data:" lines gathered (joined
// with "\n"), every other line ignored, an empty line ending the event. Lines may end in "\n", "\r\n" or
// "\r". Comment lines (the stream's pad) are skipped as they pass, never held. Linear in the input.
class SseEventAssembler
{
public:
    // The most an event's gathered data may hold; a larger one is dropped.
    static constexpr qsizetype kMaxEventBytes = 64LL * 1024 * 1024;

    using Sink = std::function<void(const QByteArray &eventText)>;
    void feed(QByteArrayView bytes, const Sink &sink);
    // The stream ended: what is still gathered is handed on.
    void finish(const Sink &sink);

private:
    enum class Line { Start, Data, Skip };
    void endLine(const Sink &sink);

    Line m_line = Line::Start;
    QByteArray m_head;    // the first bytes of a line, until its kind is known
    QByteArray m_current; // the data of the current "data:" line
    QByteArray m_event;   // the event's gathered data
    bool m_hasData = false;
    bool m_tooLarge = false;
    bool m_afterCr = false;
    bool m_lineEmpty = true;
};

} // namespace kv::assistant
