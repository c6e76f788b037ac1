// The agent's command-line runner against the stand-in `claude`: its command lines and environment, how
// its output is read, its limits, the login state and the login's address.
#include "assistant_fakes.h"
#include "await_task.h"
#include "store_result.h"

#include "features/assistant/runtime/claude_cli.h"
#include "utils/clock.h"

#include <QFile>
#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;

// Lets test data columns carry this type. It has to stand at global scope, ahead of the addColumn
// and QFETCH calls that use it.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestClaudeCli : public QObject
{
    Q_OBJECT

private:
    // A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
    // text comparison.
    static QString readFile(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private Q_SLOTS:
    void cleanup()
    {
        for (const char *name : {"FAKE_CLAUDE_MODE", "FAKE_CLAUDE_LOG", "FAKE_CLAUDE_AUTH", "FAKE_CLAUDE_AUTH_HANG",
                                 "CLAUDE_CODE_USE_BEDROCK", "CLAUDE_CODE_OTHER", "ANTHROPIC_API_KEY"})
            qunsetenv(name);
        setClock(nullptr);
    }

    void commandLines()
    {
        const QStringList tail{QStringLiteral("--permission-mode"), QStringLiteral("bypassPermissions"),
                               QStringLiteral("--strict-mcp-config")};
        // True opens a new conversation under the given id with --session-id; false continues it
        // with --resume. The prompt is not among the arguments, as it goes in on standard input.
        QCOMPARE(ClaudeCli::promptArguments(true, QStringLiteral("c1")),
                 QStringList({QStringLiteral("-p"), QStringLiteral("--output-format"), QStringLiteral("json"), QStringLiteral("--session-id"), QStringLiteral("c1")}) + tail);
        QCOMPARE(ClaudeCli::promptArguments(false, QStringLiteral("c1")),
                 QStringList({QStringLiteral("-p"), QStringLiteral("--output-format"), QStringLiteral("json"), QStringLiteral("--resume"), QStringLiteral("c1")}) + tail);
        QCOMPARE(ClaudeCli::authStatusArguments(), QStringList({QStringLiteral("auth"), QStringLiteral("status"), QStringLiteral("--json")}));
        QCOMPARE(ClaudeCli::loginArguments(), QStringList({QStringLiteral("auth"), QStringLiteral("login"), QStringLiteral("--claudeai")}));
    }

    void runsInFolderWithPromptOnInputAndCleanEnvironment()
    {
        // Has to exist before resolveExecutable() is called, since the lookup goes through the
        // home folder that this sets up.
        test::FakeClaudeHome home;
        QTemporaryDir wd;
        const QString log = wd.path() + QStringLiteral("/log");
        qputenv("FAKE_CLAUDE_LOG", log.toUtf8());
        // Three cases for the environment filter: names starting with CLAUDE_CODE_USE_ and the API
        // key must not reach the child, while another CLAUDE_CODE_ name must. Filtering on the
        // shorter prefix would lose the second one.
        qputenv("CLAUDE_CODE_USE_BEDROCK", "1");
        qputenv("CLAUDE_CODE_OTHER", "kept");
        qputenv("ANTHROPIC_API_KEY", "secret");
        QCOMPARE(ClaudeCli::resolveExecutable(), home.executable());
        const ClaudeCli cli(ClaudeCli::resolveExecutable());
        // The prompt holds a semicolon and $HOME. It must come back unchanged, which it would not
        // if a shell had read it on the way.
        const auto r = awaitTask(cli.runPrompt(true, QStringLiteral("chào; rm -rf $HOME"), QStringLiteral("c-1"), wd.path()));
        QVERIFY(r);
        QCOMPARE(r->text, QStringLiteral("đáp: chào; rm -rf $HOME"));
        QVERIFY(!r->isError);
        const QString text = readFile(log);
        QVERIFY2(text.contains(QStringLiteral("args: -p --output-format json --session-id c-1 --permission-mode "
                                              "bypassPermissions --strict-mcp-config\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("stdin: chào; rm -rf $HOME\n")));
        QVERIFY(text.contains(QStringLiteral("pwd: ") + wd.path() + QLatin1Char('\n')));
        QVERIFY(text.contains(QStringLiteral("env: CLAUDE_CODE_OTHER=kept\n")));
        QVERIFY(!text.contains(QStringLiteral("CLAUDE_CODE_USE_")));
        QVERIFY(!text.contains(QStringLiteral("ANTHROPIC_API_KEY")));
    }

    void resolvesBareNameWithoutHome()
    {
        // cleanup() does not restore HOME, so the old value is saved here and put back at the end.
        const QByteArray old = qgetenv("HOME");
        qputenv("HOME", "");
        // With no home folder to look in, the result is the program's name without a path.
        QCOMPARE(ClaudeCli::resolveExecutable(), QStringLiteral("claude"));
        qputenv("HOME", old);
    }

    void readsOutput_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<std::optional<qint64>>("used");
        QTest::addColumn<std::optional<qint64>>("window");
        QTest::addColumn<bool>("notFound");
        QTest::addColumn<bool>("inUse");
        const std::optional<qint64> none;
        // With nothing on either stream, the answer is a message built from the exit code, and it
        // counts as an error.
        QTest::newRow("silent exit 2") << QByteArray() << QByteArray() << 2
                                       << QStringLiteral("Claude không trả về nội dung (mã thoát 2).") << true << none << none << false << false;
        // Output that is not JSON is itself the answer, without its final line break, and is no
        // error when the exit code is 0.
        QTest::newRow("plain text, exit 0") << QByteArray("plain answer\n") << QByteArray() << 0 << QStringLiteral("plain answer")
                                            << false << none << none << false << false;
        // An empty result is still a success; the user gets a placeholder text in its place.
        QTest::newRow("empty result") << QByteArray(R"({"result":"","is_error":false})") << QByteArray() << 0
                                      << QStringLiteral("(không có nội dung)") << false << none << none << false << false;
        QTest::newRow("is_error") << QByteArray(R"({"result":"hỏng","is_error":true})") << QByteArray() << 0
                                  << QStringLiteral("hỏng") << true << none << none << false << false;
        // Either is_error or a non-zero exit code is enough for an error. Here the JSON reports
        // none but the code is 3.
        QTest::newRow("exit code") << QByteArray(R"({"result":"x"})") << QByteArray() << 3 << QStringLiteral("x") << true << none
                                   << none << false << false;
        // Usage comes from the model with the most input tokens. zeta has 1000; alpha has 600.9
        // cut to 600 plus 400 from the cache, also 1000. The tie goes to zeta, first in the text,
        // so its window of 100 is reported. Sorted keys would pick alpha and 200.
        QTest::newRow("tie: first model of the text")
            << QByteArray(R"({"result":"r","modelUsage":{"zeta":{"inputTokens":1000,"contextWindow":100},)"
                          R"("alpha":{"inputTokens":600.9,"cacheReadInputTokens":400,"contextWindow":200}}})")
            << QByteArray() << 0 << QStringLiteral("r") << false << std::optional<qint64>(1000) << std::optional<qint64>(100)
            << false << false;
        // Model b is the largest with 9 tokens but has a window of 0, so no usage is reported. It
        // does not fall back to a, whose window is known.
        QTest::newRow("largest model without window")
            << QByteArray(R"({"result":"r","modelUsage":{"a":{"inputTokens":5,"contextWindow":100},"b":{"inputTokens":9,"contextWindow":0}}})")
            << QByteArray() << 0 << QStringLiteral("r") << false << none << none << false << false;
        // A token count given as text makes the whole output count as unreadable: the raw JSON
        // becomes the answer, not the "r" inside it.
        QTest::newRow("non-number usage: output as it stands")
            << QByteArray(R"({"result":"r","modelUsage":{"a":{"inputTokens":"many"}}})") << QByteArray() << 0
            << QStringLiteral(R"({"result":"r","modelUsage":{"a":{"inputTokens":"many"}}})") << false << none << none << false << false;
        // Standard error is searched even when standard output holds a valid answer, so the text
        // comes from one stream and the flag from the other.
        QTest::newRow("not found beside valid JSON")
            << QByteArray(R"({"result":"r"})") << QByteArray("No conversation found with session ID: c1") << 1 << QStringLiteral("r")
            << true << none << none << true << false;
        // With standard output empty, the trimmed error text becomes the answer in place of the
        // message with the exit code.
        QTest::newRow("in use") << QByteArray() << QByteArray("Error: Session ID c1 is already in use.\n") << 1
                                << QStringLiteral("Error: Session ID c1 is already in use.") << true << none << none << false << true;
        // Bytes that are not UTF-8 become U+FFFD and the answer is kept.
        QTest::newRow("stray byte in the JSON answer")
            << QByteArray("{\"result\":\"xin ch\xe0o \xff\",\"is_error\":false}") << QByteArray("warn \xfe") << 0
            << QStringLiteral("xin ch\uFFFDo \uFFFD") << false << none << none << false << false;
        // Each invalid byte gets its own replacement character, so two bytes give two.
        QTest::newRow("stray byte in plain text") << QByteArray("\xff\xfe ok") << QByteArray() << 0
                                                  << QStringLiteral("\uFFFD\uFFFD ok") << false << none << none << false << false;
    }
    void readsOutput()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        QFETCH(std::optional<qint64>, used);
        QFETCH(std::optional<qint64>, window);
        QFETCH(bool, notFound);
        QFETCH(bool, inUse);
        // Works on plain bytes and an exit code, so these rows need no process.
        const ClaudeRunResult r = ClaudeCli::readRun(out, err, exitCode);
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
        // Missing usage is compared as an empty optional in both columns, so a usage filled with
        // zeros would not pass for it.
        QCOMPARE(r.usage ? std::optional<qint64>(r.usage->used) : std::nullopt, used);
        QCOMPARE(r.usage ? std::optional<qint64>(r.usage->window) : std::nullopt, window);
        QCOMPARE(r.conversationNotFound, notFound);
        QCOMPARE(r.conversationInUse, inUse);
    }

    void hangingRunKilledAt300s()
    {
        test::FakeClaudeHome home;
        FakeClock clock;
        // Installed before the run starts, so that its time limit is counted on this clock.
        setClock(&clock);
        qputenv("FAKE_CLAUDE_MODE", "hang");
        QTemporaryDir wd;
        const ClaudeCli cli(home.executable());
        std::optional<ClaudeRunResult> result;
        // The run must stay pending while the clock is moved, so its result is stored on
        // completion and not awaited here.
        test::storeResult(cli.runPrompt(true, QStringLiteral("x"), QStringLiteral("c"), wd.path()), &result);
        QTest::qWait(300);
        // 299999 ms must leave the run alive, and one more makes 300000, the full 300 s. The real
        // waits between let the process start and a premature end come through.
        clock.advance(299999);
        QTest::qWait(200);
        QVERIFY(!result);
        clock.advance(1);
        QTRY_VERIFY(result);
        // A killed run has no output and takes the same path as a silent exit, with -1 as its
        // code.
        QCOMPARE(result->text, QStringLiteral("Claude không trả về nội dung (mã thoát -1)."));
        QVERIFY(result->isError);
    }

    void missingAgent()
    {
        const ClaudeCli cli(QStringLiteral("/nonexistent/claude"));
        QTemporaryDir wd;
        const auto r = awaitTask(cli.runPrompt(true, QStringLiteral("x"), QStringLiteral("c"), wd.path()));
        // The user reads what is missing, never the system's own "execve: No such file or directory".
        QCOMPARE(r->text, QStringLiteral("Lỗi chạy Claude: máy này chưa cài Claude Code."));
        QVERIFY(r->isError);
        QVERIFY(!cli.isInstalled());
        // Without the program the login state reads as logged out, so a caller needs no separate
        // error case.
        QCOMPARE(*awaitTask(cli.authStatus()), ClaudeAuthStatus::notLoggedIn());
    }

    void loginState()
    {
        test::FakeClaudeHome home;
        const ClaudeCli cli(home.executable());
        qputenv("FAKE_CLAUDE_AUTH", R"({"loggedIn":true,"authMethod":"claude.ai","email":"an@x.vn","subscriptionType":"max"})");
        const ClaudeAuthStatus s = *awaitTask(cli.authStatus());
        QVERIFY(s.isSubscription());
        QCOMPARE(s.email, std::optional<QString>(QStringLiteral("an@x.vn")));
        QCOMPARE(s.subscriptionType, std::optional<QString>(QStringLiteral("max")));
        qputenv("FAKE_CLAUDE_AUTH", R"({"loggedIn":true,"authMethod":"api_key"})");
        const ClaudeAuthStatus apiKey = *awaitTask(cli.authStatus());
        // Logged in and subscribed are separate: an API key login is the first but not the second.
        // A missing email stays an empty optional.
        QVERIFY(apiKey.loggedIn);
        QVERIFY(!apiKey.isSubscription());
        QVERIFY(!apiKey.email);
        qputenv("FAKE_CLAUDE_AUTH", "");
        QCOMPARE(*awaitTask(cli.authStatus()), ClaudeAuthStatus::notLoggedIn());
    }

    void hangingLoginStateEndsAt15s()
    {
        test::FakeClaudeHome home;
        FakeClock clock;
        setClock(&clock);
        qputenv("FAKE_CLAUDE_AUTH_HANG", "1");
        const ClaudeCli cli(home.executable());
        std::optional<ClaudeAuthStatus> s;
        // A login check that never answers ends as logged out after 15 s. It stays pending while
        // the fake clock stands still, however much real time passes.
        test::storeResult(cli.authStatus(), &s);
        QTest::qWait(200);
        QVERIFY(!s);
        clock.advance(15000);
        QTRY_VERIFY(s);
        QCOMPARE(*s, ClaudeAuthStatus::notLoggedIn());
    }

    void loginReportsAddress()
    {
        test::FakeClaudeHome home;
        const ClaudeCli cli(home.executable());
        QStringList urls;
        QString error;
        // The caller owns the returned process. The callback writes to urls, which is declared
        // before p and so outlives it.
        std::unique_ptr<QProcess> p(cli.startLogin([&](const QString &u) { urls.append(u); }, &error));
        QVERIFY(p);
        // Compares the whole list, so an address reported twice would fail as well.
        QTRY_COMPARE(urls, QStringList{QStringLiteral("https://claude.ai/oauth/authorize?code=fake-123")});
        // The login may still be waiting for the user, so it is ended and reaped before its
        // QProcess is destroyed.
        p->kill();
        p->waitForFinished();
        // A failed start returns null and puts the reason in error; with no process there is
        // nothing to call the empty callback.
        QVERIFY(!ClaudeCli(QStringLiteral("/nonexistent/claude")).startLogin({}, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClaudeCli)
#include "tst_claude_cli.moc"
