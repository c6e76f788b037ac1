#pragma once

#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kv::assistant {

// One outside program to run: started directly with its argument list (never through a shell), with
// exactly the given environment.
struct ChildProcessRequest
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingDirectory;             // empty: the program's own current folder
    std::optional<QByteArray> standardInput; // written, then closed; none: closed at once
    qint64 timeoutMs = 0;                 // on the process clock; 0: no limit
};

struct ChildProcessOutcome
{
    bool started = false;
    QString startError;  // why it could not be started
    int exitCode = -1;   // -1 when it was killed at its limit or by its owner
    bool killed = false;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Lets the owner of a run end it early (a stopped bridge): the process gets SIGKILL.
class ChildProcessHandle
{
public:
    void kill();
    bool isKilled() const { return m_killed; }
    void attach(QProcess *process);

private:
    QPointer<QProcess> m_process;
    bool m_killed = false;
};

// Runs the program to its end, draining standard output and standard error together so that a chatty
// child never blocks on a full pipe. At the limit it is killed with SIGKILL and its exit code is -1.
QCoro::Task<ChildProcessOutcome> runChildProcess(ChildProcessRequest request,
                                                 std::shared_ptr<ChildProcessHandle> handle = {});

// Strict UTF-8: nullopt when the bytes are not valid UTF-8.
std::optional<QString> decodeStrictUtf8(const QByteArray &bytes);

// Splits a stream into lines ("\n", "\r\n" or "\r"), keeping at most maxLine bytes of an unfinished
// line (the rest of an over-long line is dropped). Linear in the input.
class LineSplitter
{
public:
    explicit LineSplitter(qsizetype maxLine = 64 * 1024) : m_max(maxLine) {}
    // Feeds bytes; calls onLine with each complete line (without its end).
    template<typename F>
    void feed(const QByteArray &bytes, F &&onLine)
    {
        for (const char c : bytes) {
            if (c == '\n' && m_afterCr) {
                m_afterCr = false;
                continue;
            }
            m_afterCr = false;
            if (c == '\n' || c == '\r') {
                m_afterCr = c == '\r';
                const QByteArray line = m_line;
                m_line.clear();
                onLine(line);
                continue;
            }
            if (m_line.size() < m_max)
                m_line.append(c);
        }
    }

private:
    qsizetype m_max;
    QByteArray m_line;
    bool m_afterCr = false;
};

} // namespace kv::assistant
