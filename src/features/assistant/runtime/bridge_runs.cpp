// The bridge's run chain: every accepted message waits for the one before it, across conversations
// and clients, and each becomes one agent run (two when the agent asks for the other form).
#include "features/assistant/runtime/local_agent_bridge.h"

#include "utils/clock.h"
#include "utils/log.h"
#include "utils/safe_path.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>

namespace kv::assistant {

namespace {

const QString kBridgeRunsLog = QStringLiteral("[bridge] ");

// Keeps A–Z, a–z, 0–9, ".", "_" and "-"; every other character becomes "_".
QString cleanImageName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool keep = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
                          || c == u'.' || c == u'_' || c == u'-';
        out.append(keep ? c : QChar(u'_'));
    }
    return out;
}

} // namespace

// Stamps the run with the current generation, so that runAgent can drop it if the generation has
// changed by its turn. When a drain is under way its loop picks up the new entry; otherwise one
// starts here and goes on by itself.
void LocalAgentBridge::enqueue(QueuedRun run)
{
    run.generation = m_generation;
    m_queue.push_back(std::move(run));
    if (!m_runActive)
        drainQueue();
}

QCoro::Task<> LocalAgentBridge::drainQueue()
{
    const QPointer<LocalAgentBridge> self = this;
    // Set before the first wait, so that enqueue calls made during a run just append and never
    // start a second loop.
    m_runActive = true;
    while (!m_queue.empty()) {
        // The entry leaves the queue before the wait, since enqueue can change the queue
        // meanwhile.
        QueuedRun run = std::move(m_queue.front());
        m_queue.pop_front();
        QCoro::Task<bool> task = runAgent(std::move(run));
        const bool emitted = co_await std::move(task);
        // The bridge may be gone after the wait, so no member may be touched before this test.
        if (!self)
            co_return;
        // No reply was broadcast for this run, so the signal is what tells listeners that it is
        // over.
        if (!emitted)
            Q_EMIT runSkipped();
    }
    m_runActive = false;
}

std::optional<QString> LocalAgentBridge::saveImage(const QJsonValue &image) const
{
    const QJsonObject o = image.toObject();
    const QString dataUrl = o.value(QLatin1String("dataUrl")).toString();
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    // The base64 data starts after the first comma; without a comma there is nothing to save.
    if (comma < 0)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromBase64(QStringView(dataUrl).mid(comma + 1).toLatin1());
    const QJsonValue rawName = o.value(QLatin1String("name"));
    // The name comes from the message, so it is reduced to plain characters before it joins a
    // path: "../a b.png" becomes ".._a_b.png".
    const QString name = cleanImageName(rawName.isUndefined() || rawName.isNull() ? QStringLiteral("image.jpg")
                                                                                   : bridge::textForm(rawName));
    const QString folder = m_workingDir + QStringLiteral("/.vorrick-agent/uploads");
    if (!QDir().mkpath(folder)) {
        logLine(kBridgeRunsLog, QStringLiteral("lưu ảnh lỗi: không tạo được thư mục ") + folder);
        return std::nullopt;
    }
    const QString path = folder + QLatin1Char('/') + QString::number(clock().nowMs()) + QLatin1Char('_') + name;
    if (!isPathInside(folder, path)) {
        logLine(kBridgeRunsLog, QStringLiteral("lưu ảnh lỗi: tên tệp không hợp lệ"));
        return std::nullopt;
    }
    QFile f(path);
    // NewOnly refuses an existing file, so two images with the same name in the same millisecond
    // cannot overwrite each other; the second is reported as not saved.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size()) {
        logLine(kBridgeRunsLog, QStringLiteral("lưu ảnh lỗi: ") + f.errorString());
        return std::nullopt;
    }
    return path;
}

// Gives true once a reply has been broadcast, error results included, and false when the run was
// dropped. The bridge can be deleted or its generation can change during each wait, so both are
// checked again afterwards.
QCoro::Task<bool> LocalAgentBridge::runAgent(QueuedRun run)
{
    const QPointer<LocalAgentBridge> self = this;
    if (run.generation != m_generation || !m_cli || m_workingDir.isEmpty())
        co_return false;
    QString prompt = run.text;
    if (run.image.isObject() && run.image.toObject().value(QLatin1String("dataUrl")).isString()) {
        // If saving fails, the text goes out alone; an image without text then leaves an empty
        // prompt and the run is skipped below.
        if (const std::optional<QString> path = saveImage(run.image)) {
            if (run.text.trimmed().isEmpty())
                prompt = QStringLiteral("Người dùng gửi một ảnh ở: ") + *path;
            else
                prompt = run.text + QStringLiteral("\n\n[Ảnh đính kèm ở: ") + *path + QLatin1Char(']');
        }
    }
    if (prompt.trimmed().isEmpty())
        co_return false;

    const quint64 generation = run.generation;
    // These are copies because the members may change, or vanish with the bridge, while the agent
    // runs.
    const ClaudeCli cli = *m_cli;
    const QString workingDir = m_workingDir;
    // A conversation is resumed when the message asks for it or when an earlier run of it
    // succeeded here.
    const bool resume = run.resume || m_startedConversations.contains(run.conv);
    auto handle = std::make_shared<ChildProcessHandle>();
    m_current = handle;
    QCoro::Task<ClaudeRunResult> first = cli.runPrompt(!resume, prompt, run.conv, workingDir, handle);
    ClaudeRunResult result = co_await std::move(first);
    bool contextLost = false;
    if (self && generation == m_generation) {
        // There is at most one retry, with the first argument flipped. A resume passes false at
        // first; if the conversation is not found, the retry passes true and ctxLost tells clients
        // that the earlier context is gone. A new conversation that is already in use goes the
        // other way and loses nothing.
        if (resume && result.conversationNotFound) {
            contextLost = true;
            QCoro::Task<ClaudeRunResult> again = cli.runPrompt(true, prompt, run.conv, workingDir, handle);
            result = co_await std::move(again);
        } else if (!resume && result.conversationInUse) {
            QCoro::Task<ClaudeRunResult> again = cli.runPrompt(false, prompt, run.conv, workingDir, handle);
            result = co_await std::move(again);
        }
    }
    // The pointer must be tested first, since m_generation is a member. An outdated run leaves
    // m_current and the started set alone.
    if (!self || generation != m_generation)
        co_return false;
    m_current.reset();
    // A failed run does not mark the conversation, so the next message starts it as new unless it
    // asks to resume.
    if (!result.isError)
        m_startedConversations.insert(run.conv);
    bridge::ReplyEvent event;
    event.text = result.text;
    event.conv = run.conv;
    event.ctxLost = contextLost;
    if (result.usage) {
        event.ctxUsed = result.usage->used;
        event.ctxWindow = result.usage->window;
    }
    broadcast(event);
    co_return true;
}

} // namespace kv::assistant
