#include "windows/window_process.h"

#include "utils/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr qsizetype kGreetingLimit = 512;
constexpr int kStopWaitMs = 3000;

Error linkError(const QString &message)
{
    return Error{Error::Kind::Other, QStringLiteral("window_link"), message, {}, {}, 0};
}

void logProcess(const QString &text)
{
    logLine(u"window-process: ", text);
}

// Compares without an early exit, so the time taken tells nothing about the secret.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray newSecret()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return bytes.toHex();
}

// Hands a window call to the other process and its answer back to the caller.
QCoro::Task<> forward(QPointer<WindowLink> link, WindowCall call, WindowReply reply)
{
    if (!link) {
        reply.fail(QStringLiteral("Cửa sổ ở tiến trình khác đã ngắt kết nối"));
        co_return;
    }
    QCoro::Task<Result<QJsonValue>> asking = link->call(call.method, call.arguments);
    const Result<QJsonValue> answer = co_await asking;
    if (answer.ok())
        reply.send(answer.value());
    else
        reply.fail(answer.error().message);
}

} // namespace

std::optional<PeerCredentials> peerCredentials(const QLocalSocket *socket)
{
    if (!socket)
        return std::nullopt;
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return std::nullopt;
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return std::nullopt;
    return PeerCredentials{cred.pid, cred.uid};
}

// ---- the link

WindowLink::WindowLink(QLocalSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &WindowLink::readLines);
    connect(socket, &QLocalSocket::disconnected, this, [this] {
        if (m_down)
            return;
        m_down = true;
        failAll();
        Q_EMIT disconnected();
    });
}

WindowLink::~WindowLink()
{
    m_down = true;
    failAll();
}

bool WindowLink::connected() const
{
    return !m_down && m_socket->state() == QLocalSocket::ConnectedState;
}

void WindowLink::close()
{
    if (m_down)
        return;
    m_down = true;
    failAll();
    m_socket->abort();
    Q_EMIT disconnected();
}

void WindowLink::failAll()
{
    const auto pending = std::exchange(m_pending, {});
    for (auto p : pending)
        p.set(linkError(QStringLiteral("Cửa sổ ở tiến trình khác đã ngắt kết nối")));
}

void WindowLink::sendMessage(const QJsonObject &message)
{
    if (!connected())
        return;
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    m_socket->write(line);
}

QCoro::Task<Result<QJsonValue>> WindowLink::call(QString method, QJsonValue argument)
{
    if (!connected())
        co_return linkError(QStringLiteral("Cửa sổ ở tiến trình khác chưa kết nối"));
    const qint64 id = m_nextCall++;
    PendingResult<Result<QJsonValue>> pending;
    m_pending.insert(id, pending);
    QJsonObject message{{QStringLiteral("call"), id}, {QStringLiteral("method"), method}};
    if (!argument.isNull() && !argument.isUndefined())
        message.insert(QStringLiteral("arg"), argument);
    sendMessage(message);
    Result<QJsonValue> answer = co_await pending.wait();
    co_return answer;
}

void WindowLink::readLines()
{
    m_buffer.append(m_socket->readAll());
    // Each byte is looked at once: the scan goes on from where the last one stopped.
    while (!m_down) {
        const qsizetype end = m_buffer.indexOf('\n', m_scanned);
        if (end < 0) {
            m_scanned = m_buffer.size();
            if (m_buffer.size() > m_lineLimit) {
                logProcess(QStringLiteral("dòng quá dài từ tiến trình kia — ngắt kết nối"));
                close();
            }
            return;
        }
        if (end > m_lineLimit) {
            logProcess(QStringLiteral("dòng quá dài từ tiến trình kia — ngắt kết nối"));
            close();
            return;
        }
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        m_scanned = 0;
        handleLine(line);
    }
}

void WindowLink::handleLine(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        logProcess(QStringLiteral("bỏ qua một dòng không phải đối tượng JSON"));
        return;
    }
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("reply"))) {
        const qint64 id = o.value(QStringLiteral("reply")).toInteger(-1);
        auto pending = m_pending.take(id);
        if (o.contains(QStringLiteral("error")))
            pending.set(linkError(o.value(QStringLiteral("error")).toString()));
        else
            pending.set(Result<QJsonValue>(o.value(QStringLiteral("value"))));
        return;
    }
    if (o.contains(QStringLiteral("call"))) {
        const qint64 id = o.value(QStringLiteral("call")).toInteger(-1);
        const QString method = o.value(QStringLiteral("method")).toString();
        QJsonValue argument = o.value(QStringLiteral("arg"));
        if (argument.isUndefined())
            argument = QJsonValue();
        if (!m_callHandler) {
            answer(id, Result<QJsonValue>(QJsonValue()));
            return;
        }
        [](QPointer<WindowLink> self, CallHandler handler, qint64 id, QString method,
           QJsonValue argument) -> QCoro::Task<> {
            QCoro::Task<Result<QJsonValue>> handling = handler(method, argument);
            const Result<QJsonValue> result = co_await handling;
            if (self)
                self->answer(id, result);
        }(QPointer(this), m_callHandler, id, method, argument);
        return;
    }
    if (m_messageHandler)
        m_messageHandler(o);
}

void WindowLink::answer(qint64 id, const Result<QJsonValue> &result)
{
    QJsonObject message{{QStringLiteral("reply"), id}};
    if (result.ok())
        message.insert(QStringLiteral("value"), result.value());
    else
        message.insert(QStringLiteral("error"), result.error().message);
    sendMessage(message);
}

// ---- the main process's side

WindowProcessHost::WindowProcessHost(QString program, QString channelName, QJsonObject argument, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_channelName(std::move(channelName)),
      m_argument(std::move(argument))
{
}

WindowProcessHost::~WindowProcessHost()
{
    // Quietly: nobody listens any more.
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(kStopWaitMs);
    }
    if (m_windowId)
        WindowRegistry::instance().closeWindow(*m_windowId);
}

qint64 WindowProcessHost::processId() const
{
    return m_process ? m_process->processId() : -1;
}

Result<qint64> WindowProcessHost::start()
{
    if (m_windowId && m_process)
        return *m_windowId;
    stop();
    // A directory only this user can enter, with a fresh name for every start.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/kestrovane-window-XXXXXX"));
    if (!m_dir->isValid())
        return linkError(QStringLiteral("Không tạo được thư mục riêng cho cửa sổ"));
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = m_dir->filePath(QStringLiteral("s"));
    if (!m_server->listen(path)) {
        logProcess(QStringLiteral("không mở được ổ cắm cục bộ: %1").arg(m_server->errorString()));
        stop();
        return linkError(QStringLiteral("Không mở được kênh tới cửa sổ"));
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowProcessHost::onNewConnection);
    m_secret = newSecret();

    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSocketVariable), path);
    env.insert(QString::fromLatin1(kSecretVariable), QString::fromLatin1(m_secret));
    process->setProcessEnvironment(env);
    process->setProgram(m_program);
    process->setArguments({});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process != m_process)
            return;
        logProcess(QStringLiteral("tiến trình cửa sổ kết thúc (mã %1%2)")
                       .arg(code)
                       .arg(status == QProcess::CrashExit ? QStringLiteral(", đổ vỡ") : QString()));
        onGone();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process == m_process && error == QProcess::FailedToStart) {
            logProcess(QStringLiteral("không chạy được %1").arg(m_program));
            onGone();
        }
    });
    m_process = process;
    process->start();
    if (!process->waitForStarted(kStopWaitMs)) {
        stop();
        return linkError(QStringLiteral("Không chạy được cửa sổ cuộc gọi"));
    }
    m_windowId = WindowRegistry::instance().createExternalWindow(m_argument);
    // Calls for the window go to the child; until it has connected they fail, as calls to a window
    // whose handler is not installed yet do.
    m_channel = std::make_unique<WindowChannel>(*m_windowId, m_channelName);
    QPointer self(this);
    m_channel->setMethodHandler([self](const WindowCall &call, WindowReply reply) {
        if (!self || !self->connected()) {
            reply.fail(QStringLiteral("Cửa sổ chưa sẵn sàng"));
            return;
        }
        forward(self->m_link, call, reply);
    });
    return *m_windowId;
}

void WindowProcessHost::onNewConnection()
{
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        const std::optional<PeerCredentials> peer = peerCredentials(socket);
        const bool ours = peer && m_process && peer->pid == m_process->processId() && peer->uid == qint64(::getuid());
        if (!ours || m_link) {
            logProcess(QStringLiteral("từ chối một kết nối không phải của tiến trình cửa sổ"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        accept(socket);
    }
}

void WindowProcessHost::accept(QLocalSocket *socket)
{
    auto *link = new WindowLink(socket, this);
    link->setLineLimit(kGreetingLimit);
    m_link = link;
    QPointer self(this);
    link->setMessageHandler([self, link](const QJsonObject &message) {
        if (!self || self->m_link != link)
            return;
        if (self->m_accepted)
            return; // nothing else is expected from the child
        const QByteArray secret = message.value(QStringLiteral("hello")).toString().toLatin1();
        if (!sameSecret(secret, self->m_secret)) {
            logProcess(QStringLiteral("lời chào sai bí mật — ngắt kết nối"));
            self->stop();
            return;
        }
        self->m_accepted = true;
        self->m_secret.clear(); // one time only
        // The socket's name is no longer needed: nobody else may connect.
        self->m_server->close();
        link->setLineLimit(WindowLink::kMaxLineBytes);
        Q_EMIT self->connectedChanged();
    });
    link->setCallHandler([self](QString method, QJsonValue argument) -> QCoro::Task<Result<QJsonValue>> {
        if (!self || !self->m_accepted || !self->m_channel)
            co_return linkError(QStringLiteral("Cửa sổ chưa được chấp nhận"));
        QCoro::Task<Result<QJsonValue>> asking =
            self->m_channel->invokeMethod(WindowRegistry::kMainWindowId, method, argument);
        Result<QJsonValue> answer = co_await asking;
        co_return answer;
    });
    connect(link, &WindowLink::disconnected, this, [this, link] {
        if (m_link == link)
            onGone();
    });
}

void WindowProcessHost::setVisible(bool visible)
{
    if (connected())
        m_link->sendMessage(QJsonObject{{QStringLiteral("visible"), visible}});
}

void WindowProcessHost::onGone()
{
    // Later: this runs from the process's or the socket's own signals.
    QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
}

void WindowProcessHost::stop()
{
    const bool wasConnected = connected();
    m_accepted = false;
    m_secret.clear();
    if (m_link) {
        WindowLink *link = m_link;
        m_link = nullptr;
        link->close();
        link->deleteLater();
    }
    if (m_process) {
        QProcess *process = m_process;
        m_process = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kStopWaitMs)) {
                process->kill();
                process->waitForFinished(kStopWaitMs);
            }
        }
        process->deleteLater();
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    m_dir.reset();
    m_channel.reset();
    // Last: closing the window tells its users (calls still waiting fail, windowClosed).
    if (const std::optional<qint64> id = std::exchange(m_windowId, std::nullopt))
        WindowRegistry::instance().closeWindow(*id);
    if (wasConnected)
        Q_EMIT connectedChanged();
}

// ---- the child's side

WindowLink *connectWindowProcess(const QString &channelName, qint64 windowId, QObject *parent)
{
    const QByteArray path = qgetenv(WindowProcessHost::kSocketVariable);
    const QByteArray secret = qgetenv(WindowProcessHost::kSecretVariable);
    qunsetenv(WindowProcessHost::kSocketVariable);
    qunsetenv(WindowProcessHost::kSecretVariable);
    if (path.isEmpty() || secret.isEmpty())
        return nullptr;
    auto *socket = new QLocalSocket;
    socket->connectToServer(QString::fromLocal8Bit(path));
    if (!socket->waitForConnected(kStopWaitMs)) {
        logProcess(QStringLiteral("không kết nối được tới cửa sổ chính"));
        delete socket;
        return nullptr;
    }
    auto *link = new WindowLink(socket, parent);
    link->sendMessage(QJsonObject{{QStringLiteral("hello"), QString::fromLatin1(secret)}});
    // Calls from the main window reach this process's window; calls of that window for the main window
    // go out over the link.
    auto relay = std::make_shared<WindowChannel>(WindowRegistry::kMainWindowId, channelName);
    QPointer<WindowLink> weak(link);
    relay->setMethodHandler([weak](const WindowCall &call, WindowReply reply) { forward(weak, call, reply); });
    link->setCallHandler([relay, windowId](QString method, QJsonValue argument) -> QCoro::Task<Result<QJsonValue>> {
        QCoro::Task<Result<QJsonValue>> asking = relay->invokeMethod(windowId, method, argument);
        Result<QJsonValue> answer = co_await asking;
        co_return answer;
    });
    return link;
}

} // namespace kv
