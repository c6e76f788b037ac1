// Downloading and verifying a 200 MB release archive from a loopback server, as the self-updater does:
// the time it takes and how much the resident memory grows (the archive must stream to disk).
#include "config/deployment.h"
#include "features/updates/updater/linux_updater.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroTask>

using namespace kv;

namespace {

// 209,715,200 bytes, which is exactly 800 chunks of 256 KiB.
constexpr qint64 kArchiveSize = 200LL * 1024 * 1024;
constexpr qint64 kChunk = 256 * 1024;

// The bytes depend only on their absolute offset, so the hash computed up front and the data the
// server sends agree without the archive being stored. For example, the byte at offset 2 is 262 %
// 251 = 11. The chunk is cut short if it would pass the end of the archive.
QByteArray chunkAt(qint64 offset)
{
    QByteArray c(int(std::min(kChunk, kArchiveSize - offset)), Qt::Uninitialized);
    for (int i = 0; i < c.size(); ++i)
        c[i] = char((offset + i) * 131 % 251);
    return c;
}

// Serves the archive in chunks as the socket drains, never holding it whole.
class StreamingServer : public QTcpServer
{
protected:
    void incomingConnection(qintptr handle) override
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(handle);
        // The lambda is copied into two connections below; the shared counter makes both copies
        // advance the same offset.
        auto sent = std::make_shared<qint64>(0);
        auto feed = [s, sent] {
            // Stops queuing once 1 MiB is waiting in the socket, and bytesWritten calls it again
            // as that drains. The last chunk may overshoot, so less than 1.25 MiB is queued at a
            // time. This buffer counts towards the measured memory, since the server runs in the
            // same process.
            while (*sent < kArchiveSize && s->bytesToWrite() < 4 * kChunk) {
                const QByteArray c = chunkAt(*sent);
                s->write(c);
                *sent += c.size();
            }
            if (*sent >= kArchiveSize && s->bytesToWrite() == 0)
                s->disconnectFromHost();
        };
        // The request's method and path are not looked at: a read holding the blank line that ends
        // the headers gets the archive.
        connect(s, &QTcpSocket::readyRead, s, [s, feed] {
            if (!s->readAll().contains("\r\n\r\n"))
                return;
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(kArchiveSize) + "\r\n\r\n");
            feed();
        });
        connect(s, &QTcpSocket::bytesWritten, s, feed);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
};

// The field must include its colon: "VmRSS:" on a line such as "VmRSS:  1234 kB" gives 1234.
// Returns 0 when the file cannot be opened or has no such field.
qint64 residentKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void BM_DownloadAndVerify200MB(benchmark::State &state)
{
    QTemporaryDir home;
    // The directory and what is in it are deleted when the function returns.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    Deployment d = deployment();
    // The URL below is plain http.
    d.updateAllowHttp = true;
    setDeploymentForTesting(d);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 o = 0; o < kArchiveSize; o += kChunk)
        hash.addData(chunkAt(o));

    QThread serverThread;
    serverThread.start();
    // No parent, because an object with one cannot be moved to another thread. Its sockets are
    // created in incomingConnection, on the server's thread.
    StreamingServer *server = new StreamingServer;
    server->moveToThread(&serverThread);
    quint16 port = 0;
    // Listening has to happen on the server's own thread. The blocking call also keeps the local
    // port alive and filled in before the URL is built from it.
    QMetaObject::invokeMethod(server, [server, &port] {
        server->listen(QHostAddress::LocalHost);
        port = server->serverPort();
    }, Qt::BlockingQueuedConnection);

    AppUpdateInfo info;
    info.versionCode = 999;
    info.versionName = QStringLiteral("9.9.9");
    info.url = QStringLiteral("http://127.0.0.1:%1/k.tar.gz").arg(port);
    info.size = kArchiveSize;
    info.sha256 = QString::fromLatin1(hash.result().toHex());

    double seconds = 0;
    qint64 growthKb = 0;
    for (auto _ : state) {
        LinuxUpdater::resetForTesting();
        const qint64 before = residentKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        bool ok = false;
        qint64 peak = before;
        // The lambda captures nothing because the closure is gone after this statement while the
        // coroutine may still be suspended. The info is taken by value into the coroutine's frame;
        // the two flags are references, which stay valid because the loop below does not leave
        // before done is set.
        [](AppUpdateInfo i, bool &done, bool &ok) -> QCoro::Task<> {
            QCoro::Task<Result<QString>> t = LinuxUpdater::download(i, {});
            const Result<QString> r = co_await t;
            ok = r.ok();
            done = true;
        }(info, done, ok);
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // The peak is sampled between batches of events, so a spike within one batch can go
            // unseen.
            peak = std::max(peak, residentKb("VmRSS:"));
        }
        seconds = timer.elapsed() / 1000.0;
        growthKb = peak - before;
        if (!ok)
            state.SkipWithError("download failed");
    }
    state.counters["seconds"] = seconds;
    state.counters["rss_growth_mb"] = growthKb / 1024.0;

    // Deletes the server and its sockets on their own thread, which needs that thread's event loop
    // still running, hence before quit().
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
}
// One iteration, as the counters hold the figures of the last download only.
BENCHMARK(BM_DownloadAndVerify200MB)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
