/*
 * Runs the real program on a private X server against a local backend, with a saved session
 * already in its home, then ends it by a window close or SIGTERM and checks for a normal exit with
 * code 0. The helpers speak raw xcb: each lookup of the program's windows opens its own short
 * connection and picks them out by process id. Order matters: the session file must exist before
 * the program starts, its ready line must appear before its windows are examined, and last seen
 * must be read before it is told to end.
 */
#include "devbackend_process.h"
#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <optional>

using namespace kv;

namespace {

// The deployment the program is built with points at the local backend on this port.
constexpr int kBackendPort = 54321;

// An X server of the test's own (Xvfb) on the first free display number from 80.
class XServer
{
public:
    // Gives Xvfb three seconds to end by itself; if it is still running then, the QProcess
    // destructor kills it. If the server was never started, both calls do nothing.
    ~XServer()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    // Returns true only once the server's socket file exists, because a started process does not
    // take clients yet. A number counts as taken if either its socket or its lock file is there.
    // False means Xvfb could not be launched or no number from 80 to 119 worked.
    bool start()
    {
        for (int n = 80; n < 120; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_display = QStringLiteral(":%1").arg(n);
            m_process.start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                                     QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                                     QStringLiteral("tcp")});
            if (!m_process.waitForStarted(5000))
                return false;
            QElapsedTimer t;
            t.start();
            // The state check ends the wait early when Xvfb exits at once, for instance because
            // another process took the number after the check above; the outer loop then tries the
            // next number.
            while (t.elapsed() < 10000 && m_process.state() == QProcess::Running) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                    return true;
                // qWait runs the event loop, which lets QProcess notice an exit. With a plain
                // sleep state() would stay at Running.
                QTest::qWait(50);
            }
        }
        return false;
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// Gives the server's id for a name, creating the atom if it does not exist yet (the 0 is
// only_if_exists). A failed request gives XCB_ATOM_NONE. xcb replies are malloc'ed and belong to
// the caller, hence the free deleter here and below.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &free);
    return r ? r->atom : XCB_ATOM_NONE;
}

// Reads the first 32-bit item of a property. The length argument counts 4-byte units, so 1 asks
// for one value. A property that is absent or of another type comes back with no data, which the
// length check turns into nullopt.
std::optional<uint32_t> cardinal(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr), &free);
    if (!r || xcb_get_property_value_length(r.get()) < 4)
        return std::nullopt;
    return *static_cast<uint32_t *>(xcb_get_property_value(r.get()));
}

// The class part of WM_CLASS ("instance\0class\0") of every viewable top-level window of process `pid`.
QStringList windowClassesOf(const QString &display, qint64 pid)
{
    QStringList classes;
    xcb_connection_t *c = xcb_connect(display.toUtf8().constData(), nullptr);
    // xcb_connect does not return null on failure: the error is kept in the connection, which
    // still has to be released with xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return classes;
    }
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Only direct children of the root are listed. The test starts no window manager, so nothing
    // puts the program's windows inside frame windows, where this query would not find them.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &free);
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = xcb_query_tree_children(tree.get())[i];
        // A window without _NET_WM_PID gives nullopt, which never equals a filled optional, so it
        // is skipped like a window of another process.
        if (cardinal(c, w, netWmPid) != std::optional<uint32_t>(uint32_t(pid)))
            continue;
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attrs(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &free);
        if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr),
            &free);
        if (!r)
            continue;
        // "a\0b\0" splits into "a", "b" and "", so the class is part 1. A window without the
        // property gives a single empty part and is listed as an empty string, so it still shows
        // up in the caller's comparison.
        const QList<QByteArray> parts = QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                                                   xcb_get_property_value_length(r.get()))
                                            .split('\0');
        classes << (parts.size() > 1 ? QString::fromLocal8Bit(parts.at(1)) : QString());
    }
    xcb_disconnect(c);
    return classes;
}

// Asks every top-level window of process `pid` to close, as a window manager's close button does
// (WM_DELETE_WINDOW). The number of windows asked.
int closeWindowsOf(const QString &display, qint64 pid)
{
    xcb_connection_t *c = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 0;
    }
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    int asked = 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &free);
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (cardinal(c, children[i], netWmPid) != std::optional<uint32_t>(uint32_t(pid)))
                continue;
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attrs(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &free);
            if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
                continue; // the hidden media window is not one the user can close
            // A close request is a client message of type WM_PROTOCOLS whose first data word names
            // the protocol, WM_DELETE_WINDOW, and whose second is a time. Format 32 marks the data
            // as 32-bit words.
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = children[i];
            ev.type = protocols;
            ev.data.data32[0] = deleteWindow;
            ev.data.data32[1] = XCB_CURRENT_TIME;
            // With an empty event mask the X server delivers the event to the client that created
            // the window, which is the program under test.
            xcb_send_event(c, 0, children[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
            ++asked;
        }
    }
    // Requests wait in a buffer, and xcb_disconnect does not send them; without the flush the last
    // close request could be lost.
    xcb_flush(c);
    xcb_disconnect(c);
    return asked;
}

} // namespace

// Quitting: closing the signed-in window, or the end signal of a logout, ends the program cleanly, its
// secondary windows included.
class TestQuit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }

    // Closing the window, and the end signal of a logout or shutdown, which leaves as the tray's
    // "Thoát hẳn" does: last seen written on the way out.
    void signedInProgramExitsCleanly_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("window closed") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void signedInProgramExitsCleanly()
    {
        QFETCH(bool, bySignal);
        // Declared before the backend and the program, so on any return, a failed check included,
        // the program is torn down first and the X server last.
        XServer x;
        KV_REQUIRE_ENVIRONMENT(x.start(), "needs Xvfb: run under the README's test command");
        test::DevBackendProcess backend;
        QVERIFY(backend.start(kBackendPort));

        // A saved session of a demo account, as the program keeps it, in a fresh home.
        QByteArray session;
        const QJsonObject credentials{{QStringLiteral("email"), QStringLiteral("an.nguyen@kestrovane.local")},
                                      {QStringLiteral("password"), QStringLiteral("kestrovane-demo")}};
        QCOMPARE(backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                 QJsonDocument(credentials).toJson(), {}, &session),
                 200);
        QTemporaryDir home;
        const QString dataDir = home.filePath(QStringLiteral(".local/share/Kestrovane/kestrovane"));
        QVERIFY(QDir().mkpath(dataDir));
        QFile file(dataDir + QStringLiteral("/session.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(session);
        // Closing writes out QFile's buffer, so the program finds the whole session when it
        // starts.
        file.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("HOME"), home.path());
        // The XDG paths are set as well as HOME, since values inherited from the caller's
        // environment would take precedence over it. XDG_DATA_HOME has to be the folder that
        // dataDir above lies in.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(KV_APP_PATH), {});
        QVERIFY(app.waitForStarted(10000));

        const QByteArray shown = "main: ứng dụng hiện sau";
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Ends on the ready line, after 30 seconds or when the program exits. Each read blocks for
        // at most 500 ms, so the other two conditions are looked at again even if the program
        // prints nothing.
        while (!out.contains(shown) && t.elapsed() < 30000 && app.state() == QProcess::Running) {
            app.waitForReadyRead(500);
            out += app.readAll();
        }
        QVERIFY2(out.contains(shown), out.right(2000).constData());
        // The work after the first frame (the hidden media window among it) runs before the close.
        QTest::qWait(2000);
        out += app.readAll();
        // Marks where the output of quitting begins; the checks for interface errors below judge
        // only what comes after it.
        const qsizetype before = out.size();

        // The launcher matches the window to the desktop entry by its class (the entry's StartupWMClass).
        QCOMPARE(windowClassesOf(x.display(), app.processId()), QStringList{QStringLiteral("com.kestrovane.kestrovane")});
        const QString anProfile = QStringLiteral("/rest/v1/profiles?select=last_seen_at&id=eq.a0000000-0000-4000-8000-000000000001");
        // Read after the start-up has settled, so that a change seen later comes from quitting.
        const QJsonValue seenBefore = backend.getAsService(anProfile).toArray().at(0)[QStringLiteral("last_seen_at")];
        if (bySignal) {
            QTest::qWait(20); // a later time stamp than the one the start-up wrote
            app.terminate();
        } else {
            QCOMPARE(closeWindowsOf(x.display(), app.processId()), 1);
        }
        QVERIFY2(app.waitForFinished(15000), "the program did not end after its window was closed or it was told to end");
        out += app.readAll();
        const QByteArray atQuit = out.mid(before);
        // Checked before the exit code, which means something only after a normal exit. A process
        // killed by an unhandled SIGTERM counts as CrashExit, so the signal row passes only if the
        // program handles the signal itself.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, atQuit.constData());
        QVERIFY2(!atQuit.contains("TypeError") && !atQuit.contains("lỗi giao diện"), atQuit.constData());
        if (bySignal) {
            const QJsonValue seenAfter = backend.getAsService(anProfile).toArray().at(0)[QStringLiteral("last_seen_at")];
            QVERIFY2(seenAfter.isString() && seenAfter != seenBefore, atQuit.constData());
        }
    }
};

// The test process needs no display of its own: the windows belong to the child process.
QTEST_GUILESS_MAIN(TestQuit)
#include "tst_quit.moc"
