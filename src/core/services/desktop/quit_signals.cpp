/*
 * Passes end signals from the handler to the event loop through g_pipe. The set-up order matters:
 * pipe, notifier, then handlers, because a handler may write to g_pipe[1] as soon as it is
 * installed. A valid g_pipe[0] also marks the set-up as done, so a second call returns false.
 */
#include "services/desktop/quit_signals.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

int g_pipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept.
void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool quitOnEndSignals(std::function<void()> quit)
{
    if (g_pipe[0] >= 0 || !QCoreApplication::instance())
        return false;
    // O_NONBLOCK lets the read loop below end on an empty pipe and keeps the handler from blocking
    // on a full one; O_CLOEXEC keeps started programs from inheriting the ends.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        logLine(u"", QStringLiteral("quitOnEndSignals: không mở được ống tín hiệu (bỏ qua)"));
        return false;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, quit = std::move(quit)] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        // A second signal while the quit runs changes nothing: the first one's quit is under way.
        notifier->setEnabled(false);
        logLine(u"", QStringLiteral("quitOnEndSignals: nhận tín hiệu kết thúc, thoát"));
        if (quit)
            quit();
        else
            QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = &onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    // sigaction() stands left of &&, so the remaining signals are still tried after one fails.
    for (const int sig : {SIGTERM, SIGHUP, SIGINT})
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace kv
