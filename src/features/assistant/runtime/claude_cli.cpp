/*
 * Runs the `claude` program as a child process and turns what it prints into values the chat can
 * use. A prompt run and a login check both build a ChildProcessRequest, await runChildProcess()
 * and pass the outcome to a static reader, readRun() or readAuthStatus(), which needs no process.
 * The interactive login uses a QProcess directly, since its output must be read while the program
 * is still running. All three share the executable path and the environment from
 * childEnvironment(). Failures come back as values: an error result, a "not logged in" status or a
 * null process.
 */
#include "features/assistant/runtime/claude_cli.h"

#include "features/assistant/runtime/bridge_protocol.h"

#include "utils/log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

namespace kv::assistant {

namespace {

const QString kClaudeCliLog = QStringLiteral("[claude] ");

QString failureText(const QString &reason)
{
    return QStringLiteral("Lỗi chạy Claude: ") + reason;
}

// For a run that gave no outcome to read: usage stays empty and both conversation flags stay
// false, so the caller sees a plain error.
ClaudeRunResult failed(const QString &reason)
{
    ClaudeRunResult r;
    r.text = failureText(reason);
    r.isError = true;
    return r;
}

// A JSON number as an integer (a fraction truncated); a missing value counts as 0.
bool tokensOf(const QJsonValue &v, qint64 *out)
{
    if (v.isUndefined() || v.isNull()) {
        *out = 0;
        return true;
    }
    // A string such as "12" is refused, not converted; contextFrom() then reports the answer as
    // unreadable.
    if (!v.isDouble())
        return false;
    // 12.9 becomes 12. Casting infinity or NaN to an integer is undefined in C++, so those become
    // 0.
    const double d = v.toDouble();
    *out = std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    return true;
}

// The keys of the object under the top-level member `member`, in the order the text gives them
// (QJsonObject sorts its keys). One pass over the text.
QStringList memberKeysInTextOrder(const QByteArray &json, QLatin1StringView member)
{
    // Follows the nesting depth and remembers the last string seen. For
    // {"modelUsage":{"b":{"x":1},"a":{}}} the member's object opens at depth 2, so "b" and "a" are
    // collected in that order, while "x" at depth 3 is not.
    QStringList keys;
    int depth = 0;
    int targetDepth = -1; // depth inside the member's object while in it
    bool expectMemberValue = false;
    QByteArray lastString;
    bool lastWasString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            const qsizetype start = i;
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                // Skips the escaped character, so that \" does not end the string.
                if (json[i] == '\\')
                    ++i;
            }
            // Kept with its quotes, so the JSON parser can decode its escapes once it proves to be
            // a key.
            lastString = json.mid(start, i - start + 1);
            lastWasString = true;
            continue;
        }
        // Only a colon tells a key from a string value. White space between the two is skipped
        // below without clearing lastWasString.
        if (c == ':' && lastWasString) {
            const QString key = QJsonDocument::fromJson("[" + lastString + "]").array().at(0).toString();
            // The member counts only at depth 1; a key of the same name deeper in the answer is
            // not taken for it.
            if (depth == 1 && targetDepth < 0 && key == member)
                expectMemberValue = true;
            else if (targetDepth > 0 && depth == targetDepth)
                keys.append(key);
            lastWasString = false;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        lastWasString = false;
        if (c == '{' || c == '[') {
            ++depth;
            // An array in the member's place is not entered: the flag is cleared and no keys are
            // collected.
            if (expectMemberValue && c == '{')
                targetDepth = depth;
            expectMemberValue = false;
        } else if (c == '}' || c == ']') {
            // The member's object ends here, so the rest of the text need not be scanned.
            if (depth == targetDepth)
                return keys;
            --depth;
        } else if (c != ',') {
            expectMemberValue = false;
        }
    }
    return keys;
}

} // namespace

QString ClaudeCli::resolveExecutable()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty()) {
        const QString local = home + QStringLiteral("/.local/bin/claude");
        if (QFileInfo::exists(local))
            return local;
    }
    // Has no slash, which is how isInstalled() knows to search PATH for it.
    return QStringLiteral("claude");
}

bool ClaudeCli::isInstalled() const
{
    // A path must point to a file with execute permission; being there is not enough.
    if (m_executable.contains(QLatin1Char('/')))
        return QFileInfo(m_executable).isExecutable();
    return !QStandardPaths::findExecutable(m_executable).isEmpty();
}

QString ClaudeCli::missingText()
{
    return QStringLiteral("Máy chưa có Claude — cần cài Claude Code một lần để dùng agent.");
}

QProcessEnvironment ClaudeCli::childEnvironment()
{
    // A copy, so the removals below do not touch this application's own environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Claude Code puts these variables before a stored login, so a value inherited from the user's
    // shell would bypass the subscription login.
    env.remove(QStringLiteral("ANTHROPIC_API_KEY"));
    env.remove(QStringLiteral("ANTHROPIC_AUTH_TOKEN"));
    // keys() returns a separate list, so removing entries inside the loop does not disturb it.
    for (const QString &name : env.keys()) {
        if (name.startsWith(QLatin1String("CLAUDE_CODE_USE_")))
            env.remove(name);
    }
    return env;
}

QStringList ClaudeCli::promptArguments(bool newConversation, const QString &conversationId)
{
    // The prompt is not among the arguments: runPrompt() sends it through standard input. The json
    // format gives the single object readRun() parses. `--session-id` opens a conversation under
    // an id the caller chose, and `--resume` continues it under the same id. With
    // `bypassPermissions` tools run without asking, as print mode has nobody to answer.
    // `--strict-mcp-config` limits MCP servers to those given by `--mcp-config`, and none is given
    // here.
    return {QStringLiteral("-p"),
            QStringLiteral("--output-format"),
            QStringLiteral("json"),
            newConversation ? QStringLiteral("--session-id") : QStringLiteral("--resume"),
            conversationId,
            QStringLiteral("--permission-mode"),
            QStringLiteral("bypassPermissions"),
            QStringLiteral("--strict-mcp-config")};
}

QStringList ClaudeCli::authStatusArguments()
{
    return {QStringLiteral("auth"), QStringLiteral("status"), QStringLiteral("--json")};
}

QStringList ClaudeCli::loginArguments()
{
    return {QStringLiteral("auth"), QStringLiteral("login"), QStringLiteral("--claudeai")};
}

std::optional<ContextUsage> ClaudeCli::contextFrom(const QJsonObject &json, const QStringList &keyOrder, bool *readable)
{
    *readable = true;
    const QJsonValue modelUsage = json.value(QLatin1String("modelUsage"));
    // No usage data is not an unreadable answer: `readable` stays true and the result is shown
    // without usage.
    if (!modelUsage.isObject())
        return std::nullopt;
    const QJsonObject models = modelUsage.toObject();
    std::optional<qint64> bestTotal;
    QJsonValue bestWindow;
    QStringList order = keyOrder;
    // The counts differ when the text repeats a key, since the parsed object keeps it once: a, a,
    // b gives 3 against 2. The sorted keys are used then.
    if (order.size() != models.size())
        order = models.keys();
    for (const QString &name : order) {
        const QJsonValue value = models.value(name);
        if (!value.isObject())
            continue;
        const QJsonObject m = value.toObject();
        qint64 input = 0, cacheRead = 0, cacheCreate = 0;
        // One value of the wrong type rejects the whole answer, even if other models were read
        // correctly.
        if (!tokensOf(m.value(QLatin1String("inputTokens")), &input)
            || !tokensOf(m.value(QLatin1String("cacheReadInputTokens")), &cacheRead)
            || !tokensOf(m.value(QLatin1String("cacheCreationInputTokens")), &cacheCreate)) {
            *readable = false;
            return std::nullopt;
        }
        qint64 window = 0;
        if (!tokensOf(m.value(QLatin1String("contextWindow")), &window)) {
            *readable = false;
            return std::nullopt;
        }
        // Cached tokens fill the context as well: 10 new, 2000 read from cache and 500 written to
        // it make 2510.
        const qint64 total = input + cacheRead + cacheCreate;
        // The model with the largest total is reported. On a tie the earlier one in `order` stays,
        // which is why the order of the text matters.
        if (!bestTotal || total > *bestTotal) {
            bestTotal = total;
            bestWindow = double(window);
        }
    }
    // The window belongs to the chosen model. If it is missing or 0 there is no usage at all, with
    // no fallback to another model.
    if (!bestTotal || bestWindow.toDouble() <= 0)
        return std::nullopt;
    return ContextUsage{*bestTotal, qint64(bestWindow.toDouble())};
}

// Tries three readings in turn: empty output gives an error with the text of standard error, a
// JSON object gives its `result`, and anything else is shown as it came.
ClaudeRunResult ClaudeCli::readRun(const QByteArray &standardOutput, const QByteArray &standardError, int exitCode)
{
    // A stray byte that is not UTF-8 becomes U+FFFD: the rest of the answer is still worth showing.
    const QString out = QString::fromUtf8(standardOutput).trimmed();
    const QString err = QString::fromUtf8(standardError).trimmed();
    const QString combined = out + QLatin1Char('\n') + err;
    ClaudeRunResult r;
    // Both outputs are searched before the first return, so every kind of result carries these two
    // flags.
    r.conversationNotFound = combined.contains(QLatin1String("No conversation found with session ID"));
    r.conversationInUse = combined.contains(QLatin1String("is already in use"));
    if (out.isEmpty()) {
        r.isError = true;
        r.text = !err.isEmpty() ? err
                                : QStringLiteral("Claude không trả về nội dung (mã thoát ") + QString::number(exitCode)
                                      + QStringLiteral(").");
        return r;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonObject json = doc.object();
        bool readable = true;
        const std::optional<ContextUsage> usage
            = contextFrom(json, memberKeysInTextOrder(out.toUtf8(), QLatin1StringView("modelUsage")), &readable);
        // When a token count is not a number, control falls through and the raw text is shown
        // instead.
        if (readable) {
            const QString result = bridge::textForm(json.value(QLatin1String("result")));
            r.text = result.isEmpty() ? QStringLiteral("(không có nội dung)") : result;
            // A nonzero exit code marks an error even if the JSON reports none; that includes the
            // -1 of a killed run.
            r.isError = json.value(QLatin1String("is_error")).toBool(false) || exitCode != 0;
            r.usage = usage;
            return r;
        }
    }
    r.text = out;
    r.isError = exitCode != 0;
    return r;
}

QCoro::Task<ClaudeRunResult> ClaudeCli::runPrompt(bool newConversation, QString prompt, QString conversationId,
                                                  QString workingDir, std::shared_ptr<ChildProcessHandle> handle) const
{
    ChildProcessRequest request;
    request.program = m_executable;
    request.arguments = promptArguments(newConversation, conversationId);
    request.environment = childEnvironment();
    request.workingDirectory = workingDir;
    // Sent through standard input, so a long chat message does not meet the system's limit on
    // argument length.
    request.standardInput = prompt.toUtf8();
    request.timeoutMs = kRunLimitMs;
    QCoro::Task<ChildProcessOutcome> run = runChildProcess(std::move(request), std::move(handle));
    // This object must outlive the wait: m_executable and isInstalled() are used after it. The
    // parameters are taken by value, so the coroutine keeps its own copies.
    const ChildProcessOutcome outcome = co_await std::move(run);
    if (!outcome.started) {
        // The system's own words ("execve: No such file or directory") go to the log, not to the chat.
        logLine(kClaudeCliLog, QStringLiteral("không chạy được ") + m_executable + QStringLiteral(": ") + outcome.startError);
        // Installation is checked only after a failed start, to choose between the two messages.
        co_return failed(isInstalled() ? QStringLiteral("không khởi động được chương trình.")
                                       : QStringLiteral("máy này chưa cài Claude Code."));
    }
    // A killed run also arrives here; what it printed before the end is still read, and its exit
    // code makes it an error.
    co_return readRun(outcome.standardOutput, outcome.standardError, outcome.exitCode);
}

ClaudeAuthStatus ClaudeCli::readAuthStatus(const QByteArray &standardOutput)
{
    // Stricter than readRun(), which replaces bad bytes: a login state is not guessed from damaged
    // output.
    const std::optional<QString> text = decodeStrictUtf8(standardOutput);
    if (!text) {
        logLine(kClaudeCliLog, QStringLiteral("auth status lỗi: đầu ra không phải UTF-8 hợp lệ"));
        return ClaudeAuthStatus::notLoggedIn();
    }
    const QString out = text->trimmed();
    if (out.isEmpty())
        return ClaudeAuthStatus::notLoggedIn();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        logLine(kClaudeCliLog, QStringLiteral("auth status lỗi: câu trả lời không phải đối tượng JSON"));
        return ClaudeAuthStatus::notLoggedIn();
    }
    const QJsonObject o = doc.object();
    ClaudeAuthStatus s;
    // Only the JSON value true counts; 1 or "true" reads as not logged in.
    s.loggedIn = o.value(QLatin1String("loggedIn")).toBool(false) == true && o.value(QLatin1String("loggedIn")).isBool();
    const QJsonValue method = o.value(QLatin1String("authMethod"));
    s.authMethod = method.isUndefined() || method.isNull() ? QStringLiteral("none") : bridge::textForm(method);
    const QJsonValue email = o.value(QLatin1String("email"));
    // A missing or null address leaves the optional unset, which differs from an empty string.
    if (!email.isUndefined() && !email.isNull())
        s.email = bridge::textForm(email);
    const QJsonValue sub = o.value(QLatin1String("subscriptionType"));
    if (!sub.isUndefined() && !sub.isNull())
        s.subscriptionType = bridge::textForm(sub);
    return s;
}

QCoro::Task<ClaudeAuthStatus> ClaudeCli::authStatus() const
{
    ChildProcessRequest request;
    request.program = m_executable;
    request.arguments = authStatusArguments();
    request.environment = childEnvironment();
    request.timeoutMs = kAuthStatusLimitMs;
    QCoro::Task<ChildProcessOutcome> run = runChildProcess(std::move(request));
    const ChildProcessOutcome outcome = co_await std::move(run);
    if (!outcome.started) {
        logLine(kClaudeCliLog, QStringLiteral("auth status lỗi: ") + outcome.startError);
        co_return ClaudeAuthStatus::notLoggedIn();
    }
    // Tested before parsing, so the partial output of a killed query is never read as a status.
    if (outcome.killed) {
        logLine(kClaudeCliLog, QStringLiteral("auth status lỗi: quá thời gian chờ"));
        co_return ClaudeAuthStatus::notLoggedIn();
    }
    // The exit code is not consulted; the printed JSON alone decides.
    co_return readAuthStatus(outcome.standardOutput);
}

QProcess *ClaudeCli::startLogin(std::function<void(const QString &)> onUrl, QString *error) const
{
    auto *process = new QProcess;
    process->setProgram(m_executable);
    process->setArguments(loginArguments());
    process->setProcessEnvironment(childEnvironment());
    // Each stream has its own splitter, so half lines from the two never mix. The connected
    // lambdas hold them, so they live as long as the process object.
    auto out = std::make_shared<LineSplitter>();
    auto err = std::make_shared<LineSplitter>();
    static const QRegularExpression url(QStringLiteral("https?://[^\\s]+"));
    // Reports the first address in a line. An address split over two reads still arrives whole,
    // because LineSplitter holds a line back until its end.
    auto onLine = [onUrl](const QByteArray &line) {
        const QRegularExpressionMatch m = url.match(QString::fromUtf8(line));
        if (m.hasMatch() && onUrl)
            onUrl(m.captured(0));
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [process, out, onLine] { out->feed(process->readAllStandardOutput(), onLine); });
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process, err, onLine] { err->feed(process->readAllStandardError(), onLine); });
    process->start(QIODevice::ReadOnly);
    // Blocks the calling thread for up to 5 seconds. On failure the process is deleted here, so
    // the caller has nothing to clean up.
    if (!process->waitForStarted(5000)) {
        *error = process->errorString();
        delete process;
        return nullptr;
    }
    return process;
}

} // namespace kv::assistant
