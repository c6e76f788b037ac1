/*
 * Turns the bytes of a server-sent event stream into typed events in two separate steps.
 * SseEventAssembler keeps its place within a line in member state, so feed() may get chunks cut at
 * any byte, and it passes a finished event's text to the sink. parseAgentEvent() reads one such
 * text as a JSON object and builds a reply or a permission request from it, or returns nothing.
 * When the stream ends, finish() has to be called to hand on an event that no blank line closed.
 */
#include "features/assistant/client/agent_events.h"

#include "features/assistant/runtime/bridge_protocol.h"
#include "models/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv::assistant {

qint64 seqOf(const AgentEvent &event)
{
    return std::visit([](const auto &e) { return e.seq; }, event);
}

const std::optional<QString> &convOf(const AgentEvent &event)
{
    // The explicit return type matters: without it the lambda would return a copy, and the caller
    // would get a reference to a dead temporary. The reference stays valid only as long as the
    // event.
    return std::visit([](const auto &e) -> const std::optional<QString> & { return e.conv; }, event);
}

namespace {

// An optional integer field: missing or null gives none, a number is truncated, anything else (a
// number beyond the integer range too) fails.
bool optionalInt(const QJsonObject &o, QLatin1StringView key, std::optional<qint64> *out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    *out = json::optInt(v);
    return out->has_value();
}

} // namespace

std::optional<AgentEvent> parseAgentEvent(QByteArrayView text)
{
    const QByteArray trimmed = text.trimmed().toByteArray();
    if (trimmed.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(trimmed, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A seq that is no number, or none within the integer range, counts as 0.
    const qint64 seq = json::optInt(o.value(QLatin1String("seq"))).value_or(0);
    const QJsonValue convValue = o.value(QLatin1String("conv"));
    // An empty conv string counts as none, so a present conv is never empty.
    const std::optional<QString> conv = convValue.isString() && !convValue.toString().isEmpty()
                                            ? std::optional<QString>(convValue.toString())
                                            : std::nullopt;
    const QString type = o.value(QLatin1String("type")).toString();
    if (type == QLatin1String("reply")) {
        AgentReply r;
        r.seq = seq;
        r.conv = conv;
        r.text = bridge::textForm(o.value(QLatin1String("text")));
        const QJsonValue files = o.value(QLatin1String("files"));
        // Entries that are not objects are skipped, but a value that is not an array rejects the
        // whole reply.
        if (!files.isUndefined() && !files.isNull()) {
            if (!files.isArray())
                return std::nullopt;
            for (const QJsonValue &f : files.toArray()) {
                if (f.isObject())
                    r.files.append(AgentFile{bridge::textForm(f.toObject().value(QLatin1String("id")))});
            }
        }
        if (!optionalInt(o, QLatin1String("ctxUsed"), &r.ctxUsed) || !optionalInt(o, QLatin1String("ctxWindow"), &r.ctxWindow))
            return std::nullopt;
        // Only the JSON literal true sets this; 1 or "true" leaves it false.
        r.ctxLost = o.value(QLatin1String("ctxLost")) == QJsonValue(true);
        return r;
    }
    if (type == QLatin1String("permission")) {
        AgentPermission p;
        p.seq = seq;
        p.conv = conv;
        p.requestId = bridge::textForm(o.value(QLatin1String("request_id")));
        p.toolName = bridge::textForm(o.value(QLatin1String("tool_name")));
        p.description = bridge::textForm(o.value(QLatin1String("description")));
        p.inputPreview = bridge::textForm(o.value(QLatin1String("input_preview")));
        return p;
    }
    return std::nullopt;
}

// Feeding "data: a\r\ndata: b\r\n\r\n" calls the sink once with "a\nb", however the bytes are
// split between calls.
void SseEventAssembler::feed(QByteArrayView bytes, const Sink &sink)
{
    static constexpr QByteArrayView kData("data:");
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const char c = bytes[i];
        // The "\n" of a "\r\n" pair was already handled at its "\r", perhaps in an earlier chunk.
        // Counting it again would look like a blank line and end the event too early.
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            ++i;
            continue;
        }
        m_afterCr = false;
        if (c == '\n' || c == '\r') {
            m_afterCr = c == '\r';
            endLine(sink);
            ++i;
            continue;
        }
        m_lineEmpty = false;
        if (m_line == Line::Skip) {
            // Skip to the line's end in one step.
            qsizetype j = i;
            while (j < n && bytes[j] != '\n' && bytes[j] != '\r')
                ++j;
            i = j;
            continue;
        }
        if (m_line == Line::Data) {
            qsizetype j = i;
            while (j < n && bytes[j] != '\n' && bytes[j] != '\r')
                ++j;
            // A total of exactly kMaxEventBytes still passes. Going over drops the whole event at
            // its blank line, where endLine() resets the flag for the next one.
            if (m_event.size() + m_current.size() + (j - i) > kMaxEventBytes)
                m_tooLarge = true;
            else
                m_current.append(bytes.sliced(i, j - i));
            i = j;
            continue;
        }
        // The start of a line: its kind shows once it holds "data:" or differs from it.
        m_head.append(c);
        ++i;
        // "event:" differs at its first byte, "date:" at its fourth. A line holding just "data"
        // stays in Start and adds nothing.
        if (!kData.startsWith(m_head))
            m_line = Line::Skip;
        else if (m_head.size() == kData.size())
            m_line = Line::Data;
    }
}

void SseEventAssembler::endLine(const Sink &sink)
{
    // The sink gets a reference to m_event, which is cleared right after, so it must copy what it
    // keeps.
    if (m_lineEmpty) {
        // A blank line ends the event.
        if (m_hasData && !m_tooLarge)
            sink(m_event);
        m_event.clear();
        m_hasData = false;
        m_tooLarge = false;
    } else if (m_line == Line::Data) {
        QByteArrayView rest(m_current);
        // Only one leading space is dropped: "data:  x" yields " x".
        if (rest.startsWith(' '))
            rest = rest.sliced(1);
        // This tests m_hasData, not the text's length, so an empty first data line still counts:
        // "data:" then "data: a" gives "\na".
        if (m_hasData)
            m_event.append('\n');
        m_event.append(rest);
        m_hasData = true;
    }
    m_line = Line::Start;
    m_head.clear();
    m_current.clear();
    m_lineEmpty = true;
}

void SseEventAssembler::finish(const Sink &sink)
{
    // Closes a last line that had no line end, so that its data joins the event before the event
    // is handed on.
    if (!m_lineEmpty)
        endLine(sink);
    if (m_hasData && !m_tooLarge)
        sink(m_event);
    m_event.clear();
    m_hasData = false;
    m_tooLarge = false;
}

} // namespace kv::assistant
