// The call window through the program's own window dispatch, as the main window drives it: created
// hidden by the bridge, shown by its first "state", hidden by "closed" and kept for the next call,
// and torn down at the end the way the program ends (secondary windows first, then the main
// window's providers), after which the test program exits by itself. Then the call window as the
// program runs it, in its own process: the channel over the private socket, a killed window process
// taken as a closed window, and a stranger refused on the socket.
#include "app/secondary_windows.h"
#include "features/calls/log/call_debug_log.h"
#include "features/calls/window/call_window_bridge.h"
#include "test_env.h"
#include "utils/async.h"
#include "windows/window_process.h"
#include "windows/window_registry.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QWindow>
#include <QLocalSocket>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CallsPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestCallWindowApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::optional<CallState> m_active;

    QWindow *callWindow() const
    {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->title() == u"Cuộc gọi"_s)
                return w;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY(m_dir.isValid());
        setCallLogDirectoryForTesting(m_dir.path());
        installSecondaryWindowDispatch();
    }

    CallWindowBridge::Sources activeSources()
    {
        CallWindowBridge::Sources sources;
        sources.ringingId = [] { return std::optional<QString>(); };
        sources.activeCall = [this] { return m_active; };
        sources.endedState = [] { return std::optional<CallEndedState>(); };
        sources.fetchCall = [](QString) -> QCoro::Task<std::optional<Call>> { co_return std::nullopt; };
        return sources;
    }

    // Every operation of the main window recorded by name; the log relayed to the file as the program does.
    CallWindowBridge::Actions recordingActions(QStringList *seen)
    {
        CallWindowBridge::Actions a;
        a.control = [seen](QString control) -> QCoro::Task<> {
            seen->append(control);
            co_return;
        };
        a.startScreenShare = [seen](bool, qint64) { seen->append(u"startScreenShare"_s); };
        a.audioOutputs = [] { return QPair<std::optional<QString>, QList<QVariantMap>>(); };
        a.setAudioOutput = [seen](QString) { seen->append(u"setAudioOutput"_s); };
        a.accept = [seen](Call) -> QCoro::Task<> {
            seen->append(u"accept"_s);
            co_return;
        };
        a.decline = [seen](Call) -> QCoro::Task<> {
            seen->append(u"decline"_s);
            co_return;
        };
        a.clearRinging = [seen](QString) { seen->append(u"clearRinging"_s); };
        a.dismissEnded = [seen] { seen->append(u"dismissEnded"_s); };
        a.mediaJoined = [seen] { seen->append(u"mediaJoined"_s); };
        a.userJoined = [](qint64) {};
        a.userOffline = [](qint64, bool) {};
        a.videoMuted = [](qint64, bool) {};
        a.speaking = [](bool, const UidSet &) {};
        a.connectionFailed = [seen] { seen->append(u"connectionFailed"_s); };
        a.cameraUnavailable = [] {};
        a.tokenExpire = []() -> QCoro::Task<> { co_return; };
        a.appendLog = [](QString line) { appendRelayedLog(line); };
        return a;
    }

    static Call activeCall()
    {
        return Call::fromJson(QJsonObject{{u"id"_s, u"c1"_s}, {u"group_id"_s, u"g1"_s}, {u"caller_id"_s, u"u2"_s},
                                          {u"channel_name"_s, u"chan"_s}, {u"status"_s, u"active"_s}})
            .value();
    }

    QString logText() const
    {
        QFile file(m_dir.filePath(u"call_debug_log.txt"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The call window processes this test started (children of this process).
    static QList<pid_t> callWindowProcesses()
    {
        QList<pid_t> found;
        const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            bool numeric = false;
            const pid_t pid = pid_t(entry.toInt(&numeric));
            if (!numeric)
                continue;
            QFile stat(u"/proc/%1/stat"_s.arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(stat.readAll());
            const qsizetype close = text.lastIndexOf(u')');
            const QStringList fields = text.mid(close + 2).split(u' ');
            // "(kestrovane-call" is the command name cut to 15 characters; the state must not be a zombie.
            if (text.contains(u"(kestrovane-call)"_s) && fields.size() > 1 && fields.at(1).toInt() == getpid()
                && fields.at(0) != u"Z"_s)
                found.append(pid);
        }
        return found;
    }

    // A failed check must not leave a window for static destruction.
    void cleanup() { shutdownSecondaryWindows(); }

    void followsTheCallAndEndsCleanly()
    {
        CallWindowBridge::Sources sources;
        sources.ringingId = [] { return std::optional<QString>(); };
        sources.activeCall = [this] { return m_active; };
        sources.endedState = [] { return std::optional<CallEndedState>(); };
        sources.fetchCall = [](QString) -> QCoro::Task<std::optional<Call>> { co_return std::nullopt; };
        auto bridge = std::make_unique<CallWindowBridge>(Ref(), CallWindowBridge::inProcessHost(), sources);
        bridge->attach();
        QCOMPARE(secondaryWindowCount(), 0); // nothing to show, no window

        const Call call = Call::fromJson(QJsonObject{{u"id"_s, u"c1"_s}, {u"group_id"_s, u"g1"_s}, {u"caller_id"_s, u"u2"_s},
                                                     {u"channel_name"_s, u"chan"_s}, {u"status"_s, u"active"_s}})
                              .value();
        m_active = CallState::accepted(call).copyWith({.myUid = 7, .agoraToken = u"tok"_s});
        bridge->sync();
        QTRY_VERIFY(callWindow() && callWindow()->isVisible());
        QCOMPARE(secondaryWindowCount(), 1);
        QTRY_VERIFY(bridge->shown());
        QWindow *window = callWindow();
        QVERIFY(window->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->flags() & Qt::FramelessWindowHint);

        // The window's log lines reach the main window's file.
        const QString logFile = m_dir.filePath(u"call_debug_log.txt"_s);
        const auto logText = [&logFile] {
            QFile file(logFile);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY(logText().contains(u"CallWindowMedia join lỗi: "_s));
        QVERIFY(logText().contains(u"[CALLMEDIA] JOIN channel=chan uid=7 video=false"_s));

        // Its close button asks the call to hang up; the window stays until the answer.
        window->close();
        QTest::qWait(50);
        QVERIFY(window->isVisible());

        m_active.reset();
        bridge->sync();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(secondaryWindowCount(), 1); // kept for the next call

        m_active = CallState::accepted(call);
        bridge->sync();
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(secondaryWindowCount(), 1);

        // The program's end: secondary windows first, then the main window's providers.
        shutdownSecondaryWindows();
        QCOMPARE(secondaryWindowCount(), 0);
        bridge->dispose();
        bridge.reset();
        QTest::qWait(50);
        QVERIFY(!callWindow());
    }

    // The program's call window runs in a process of its own: the channel works both ways over the
    // socket, nothing is loaded here, and a killed window process is a closed window (the call is hung
    // up) followed by a fresh process for the call still shown.
    void callWindowRunsInItsOwnProcess()
    {
        // Once a media engine's bundle sits beside the program, the child starts a web engine, whose
        // sandbox test machines may not offer.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QStringList seen;
        auto bridge = std::make_unique<CallWindowBridge>(
            Ref(), CallWindowBridge::processHost(QStringLiteral(KESTROVANE_CALL_WINDOW_PROGRAM)), activeSources(),
            recordingActions(&seen));
        bridge->attach();
        m_active = CallState::accepted(activeCall()).copyWith({.myUid = 7, .agoraToken = u"tok"_s});
        bridge->sync();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->shown(), 30000);
        QCOMPARE(secondaryWindowCount(), 0);
        QVERIFY(!callWindow());
        const QList<pid_t> first = callWindowProcesses();
        QCOMPARE(first.size(), 1);
        // The window's side answered "ready" and "state" and its log lines come back over the socket.
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(u"[CALLMEDIA] JOIN channel=chan uid=7 video=false"_s), 10000);

        ::kill(first.first(), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains(u"hangUp"_s), 10000);
        // The call is still there (the hang-up above is only recorded): a new window process shows it.
        QTRY_VERIFY_WITH_TIMEOUT(bridge->shown(), 30000);
        const QList<pid_t> second = callWindowProcesses();
        QCOMPARE(second.size(), 1);
        QVERIFY(second.first() != first.first());

        bridge->dispose();
        bridge.reset();
        QTRY_VERIFY(callWindowProcesses().isEmpty());
        m_active.reset();
    }

    // Only the started child may use the socket: another process of the same user that knows the
    // socket's name and the secret is still turned away.
    void strangerIsRefusedOnTheSocket()
    {
        // A child that never connects by itself; its environment tells the socket and the secret.
        WindowProcessHost host(u"/bin/cat"_s, callWindowChannelName(), callWindowArguments());
        const Result<qint64> started = host.start();
        QVERIFY(started.ok());
        QString path, secret;
        const QByteArray socketKey = QByteArray(WindowProcessHost::kSocketVariable) + '=';
        const QByteArray secretKey = QByteArray(WindowProcessHost::kSecretVariable) + '=';
        const auto readEnvironment = [&] {
            QFile environ(u"/proc/%1/environ"_s.arg(host.processId()));
            if (!environ.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray &entry : environ.readAll().split('\0')) {
                if (entry.startsWith(socketKey))
                    path = QString::fromLocal8Bit(entry.mid(socketKey.size()));
                if (entry.startsWith(secretKey))
                    secret = QString::fromLatin1(entry.mid(secretKey.size()));
            }
            return !path.isEmpty() && !secret.isEmpty();
        };
        // Until the child has become the program, its environment is still this test's.
        QTRY_VERIFY(readEnvironment());
        // The socket sits in a directory only this user can enter.
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());

        QLocalSocket stranger;
        stranger.connectToServer(path);
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write(QJsonDocument(QJsonObject{{u"hello"_s, secret}}).toJson(QJsonDocument::Compact) + '\n');
        stranger.write(QJsonDocument(QJsonObject{{u"call"_s, 1}, {u"method"_s, u"hangUp"_s}}).toJson(QJsonDocument::Compact) + '\n');
        stranger.flush();
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QVERIFY(!host.connected());
        host.stop();
        QVERIFY(!WindowRegistry::instance().window(started.value()));
    }
};

QTEST_MAIN(TestCallWindowApp)
#include "tst_call_window_app.moc"
