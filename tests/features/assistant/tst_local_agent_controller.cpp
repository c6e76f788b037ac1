// The local agent controller with the stand-in agent and tunnel programs and the local backend: auto start
// (the signed-in shell's watch makes the controller at every window width),
// the switch's messages, the phone link with refused provisioning, a link whose tunnel dies, switching off,
// the login poll's limit and the quit hook.
#include "assistant_fakes.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "seed_ids.h"

#include "features/assistant/assistant_feature.h"
#include "features/assistant/chat/agent_providers.h"
#include "features/assistant/controller/local_agent_controller.h"
#include "providers/before_quit_hooks.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;

namespace {
QCoro::Task<bool> done(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}
} // namespace

class TestLocalAgentController : public QObject
{
    Q_OBJECT

private:
    test::DevBackendProcess m_backend;
    test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<test::FakeClaudeHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalAgentBridge> m_bridge;
    MemoryAgentConfig m_config;

    std::unique_ptr<LocalAgentController> makeController()
    {
        LocalAgentController::Parts parts;
        parts.bridge = m_bridge.get();
        parts.config = &m_config;
        parts.tunnelFiles = TunnelFiles(m_dir->path() + QStringLiteral("/tunnel"));
        return std::make_unique<LocalAgentController>(parts);
    }
    static bool run(QCoro::Task<> task) { return awaitTask(done(std::move(task))).value_or(false); }
    QString workDir() const { return m_dir->path(); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, nullptr, false});
        QVERIFY(awaitTask(m_client->initialize())->ok());
        // An account whose e-mail the backend refuses for a fixed link.
        QVERIFY(awaitTask(m_client->auth()->signInWithPassword(QStringLiteral("bot@kestrovane.local"), test::seed::kPassword))->ok());
        supabase::setSupabaseClient(m_client.get());
    }
    void cleanupTestCase() { supabase::setSupabaseClient(nullptr); }
    void init()
    {
        QSettings().clear();
        m_home = std::make_unique<test::FakeClaudeHome>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_bridge = std::make_unique<LocalAgentBridge>();
        run(m_config.setConfig(QString(), QString()));
    }
    void cleanup()
    {
        m_bridge.reset();
        m_dir.reset();
        m_home.reset();
        qunsetenv("FAKE_CLAUDE_AUTH");
        qunsetenv("FAKE_CF_MODE");
        setClock(nullptr);
    }

    void savedSwitchCountsOnlyWithAutoStart_data()
    {
        QTest::addColumn<bool>("autoStart");
        QTest::newRow("without auto start") << false;
        QTest::newRow("with auto start") << true;
    }
    void savedSwitchCountsOnlyWithAutoStart()
    {
        QFETCH(bool, autoStart);
        QSettings().setValue(LocalAgentController::kEnabledKey, true);
        QSettings().setValue(LocalAgentController::kAutoStartKey, autoStart);
        QSettings().setValue(LocalAgentController::kWorkingDirKey, workDir());
        QStringList lines;
        setLogSink([&lines](const QString &line) { lines.append(line); });
        auto c = makeController();
        QVERIFY(c->state().initializing);
        QVERIFY(run(c->init()));
        setLogSink(nullptr);
        QVERIFY(!c->state().initializing);
        QCOMPARE(c->state().enabled, autoStart);
        QCOMPARE(c->state().running, autoStart);
        QCOMPARE(QSettings().value(LocalAgentController::kEnabledKey).toBool(), true);
        if (autoStart) {
            QCOMPARE(m_config.currentUrl(), *m_bridge->baseUrl());
            QCOMPARE(m_config.token(), *m_bridge->token());
            QVERIFY(lines.contains(QStringLiteral("[bridge] chạy ở ") + *m_bridge->baseUrl() + QStringLiteral(" (wd=") + workDir()
                                   + QLatin1Char(')')));
        } else {
            QVERIFY(!m_bridge->isRunning());
        }
    }

    // The watch the signed-in shell keeps at every window width (not the wide layout's rail alone) makes
    // the controller, and its auto start points the chat at the running agent.
    void theShellStartsTheAgent()
    {
        QSettings().setValue(LocalAgentController::kEnabledKey, true);
        QSettings().setValue(LocalAgentController::kAutoStartKey, true);
        QSettings().setValue(LocalAgentController::kWorkingDirKey, workDir());
        const FeatureDescriptor feature = assistantFeature();
        QCOMPARE(feature.shellServices.size(), size_t(1));
        {
            ProviderContainer container;
            const ProviderSubscription keep = feature.shellServices.front()(container);
            QTRY_VERIFY_WITH_TIMEOUT(LocalAgentBridge::instance().isRunning(), 10000);
            const std::shared_ptr<AgentConfigController> config = container.read(agentConfigProvider);
            QTRY_COMPARE(config->url(), *LocalAgentBridge::instance().baseUrl());
        }
        LocalAgentBridge::instance().stop();
    }

    // Without the agent program nothing starts (auto start nor the switch): the settings show the one
    // "not installed" state instead of a running agent beside a sign-in to a program that is not there.
    void withoutTheAgentProgram()
    {
        QVERIFY(QFile::remove(m_home->executable()));
        test::FakeCloudflaredPath path(false);
        QSettings().setValue(LocalAgentController::kEnabledKey, true);
        QSettings().setValue(LocalAgentController::kAutoStartKey, true);
        QSettings().setValue(LocalAgentController::kWorkingDirKey, workDir());
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(!c->state().hasAgentProgram);
        QVERIFY(!c->state().running);
        QVERIFY(!c->state().busy);
        QVERIFY(!m_bridge->isRunning());
        QVERIFY(run(c->setEnabled(true)));
        QVERIFY(!c->state().running);
        QVERIFY(!m_bridge->isRunning());
    }

    void wholeMachineWithoutHome()
    {
        auto c = makeController();
        QVERIFY(run(c->init()));
        qputenv("HOME", "");
        QVERIFY(run(c->setWholeMachine(true)));
        QVERIFY(run(c->setEnabled(true)));
        QCOMPARE(c->state().error, std::optional<QString>(QStringLiteral("Hãy chọn thư mục làm việc, hoặc bật \"Toàn máy\".")));
        QVERIFY(!c->state().running);
    }

    void phoneLinkNeedsTheAgent()
    {
        test::FakeCloudflaredPath path;
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(run(c->setRemoteEnabled(true)));
        QCOMPARE(c->state().remoteError, std::optional<QString>(QStringLiteral("Bật Agent trước đã.")));
        QVERIFY(!c->state().remoteUrl);
    }

    void refusedProvisioningFallsBackToQuickLink()
    {
        test::FakeCloudflaredPath path;
        QSettings().setValue(LocalAgentController::kRemoteKey, true);
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(c->state().hasCloudflared);
        QVERIFY(run(c->setWorkingDir(workDir())));
        QVERIFY(run(c->setEnabled(true)));
        QVERIFY(c->state().running);
        QCOMPARE(c->state().remoteUrl, std::optional<QString>(QStringLiteral("https://fake-tunnel-42.trycloudflare.com")));
        QVERIFY(!c->state().fixedLink);
        QCOMPARE(c->state().remoteError,
                 std::optional<QString>(QStringLiteral("Đang dùng link TẠM (đổi mỗi lần bật). bad_email_format")));
        const QString token = *m_bridge->token();
        QCOMPARE(c->phoneLink(), std::optional<QString>(QStringLiteral("https://fake-tunnel-42.trycloudflare.com/?t=") + token));

        // Switching the phone link off keeps the bridge and its token.
        QVERIFY(run(c->setRemoteEnabled(false)));
        QVERIFY(c->state().running);
        QVERIFY(m_bridge->isRunning());
        QCOMPARE(*m_bridge->token(), token);
        QVERIFY(!c->phoneLink());
    }

    // A tunnel killed after it came up takes its link off the page with a message; the switch brings one back.
    void deadTunnelClearsTheLink()
    {
        test::FakeCloudflaredPath path;
        QSettings().setValue(LocalAgentController::kRemoteKey, true);
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(run(c->setWorkingDir(workDir())));
        QVERIFY(run(c->setEnabled(true)));
        QVERIFY(c->phoneLink());
        const std::optional<qint64> pid = TunnelFiles(m_dir->path() + QStringLiteral("/tunnel")).recordedTunnelPid();
        QVERIFY(pid);
        QCOMPARE(::kill(pid_t(*pid), SIGTERM), 0);
        QTRY_VERIFY(!c->state().remoteUrl);
        QVERIFY(!c->phoneLink());
        QVERIFY(!c->state().fixedLink);
        QCOMPARE(c->state().remoteError, std::optional<QString>(LocalAgentController::kLinkEndedPrefix
                                                                + QStringLiteral("cloudflared đã bị dừng")
                                                                + LocalAgentController::kLinkEndedSuffix));
        QVERIFY(c->state().remoteEnabled);
        QVERIFY(c->state().running); // the bridge itself goes on

        QVERIFY(run(c->setRemoteEnabled(false)));
        QVERIFY(run(c->setRemoteEnabled(true)));
        QCOMPARE(c->state().remoteUrl, std::optional<QString>(QStringLiteral("https://fake-tunnel-42.trycloudflare.com")));
        QVERIFY(c->phoneLink());
    }

    void phoneLinkHasOneSlash_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("link");
        QTest::newRow("trailing slash") << QStringLiteral("https://h.example/") << QStringLiteral("tk") << QStringLiteral("https://h.example/?t=tk");
        QTest::newRow("bare") << QStringLiteral("https://h.example") << QStringLiteral("tk") << QStringLiteral("https://h.example/?t=tk");
        QTest::newRow("no token") << QStringLiteral("https://h.example/") << QString() << QStringLiteral("https://h.example");
    }
    void phoneLinkHasOneSlash()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(QString, link);
        LocalAgentState s;
        s.remoteUrl = url;
        QCOMPARE(s.phoneLink(token), std::optional<QString>(link));
        s.remoteUrl = QString();
        QVERIFY(!s.phoneLink(token));
    }

    void switchingOffClearsOnlyThisBridge_data()
    {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("pointing at this bridge") << false;
        QTest::newRow("server entered by hand") << true;
    }
    void switchingOffClearsOnlyThisBridge()
    {
        QFETCH(bool, byHand);
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(run(c->setWorkingDir(workDir())));
        QVERIFY(run(c->setEnabled(true)));
        QVERIFY(c->state().running);
        if (byHand)
            run(m_config.setConfig(QStringLiteral("https://other.example"), QStringLiteral("hand")));
        QVERIFY(run(c->setEnabled(false)));
        QVERIFY(!c->state().running);
        QVERIFY(!m_bridge->isRunning());
        QCOMPARE(m_config.currentUrl(), byHand ? QStringLiteral("https://other.example") : QString());
    }

    void quitHookAddedOnce()
    {
        const int before = int(BeforeQuitHooks::all().size());
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(run(c->setWorkingDir(workDir())));
        QVERIFY(run(c->setEnabled(true)));
        QVERIFY(run(c->setWorkingDir(workDir() + QStringLiteral("/"))));
        QVERIFY(c->state().running);
        QCOMPARE(int(BeforeQuitHooks::all().size()), before + 1);
        QVERIFY(BeforeQuitHooks::run(2000));
        QVERIFY(!m_bridge->isRunning());
        c.reset();
        QCOMPARE(int(BeforeQuitHooks::all().size()), before);
    }

    void loginGivesUpAfterThe91stCheck()
    {
        FakeClock clock;
        setClock(&clock);
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(run(c->login()));
        QVERIFY(c->state().busy);
        QTRY_COMPARE(c->state().loginUrl, std::optional<QString>(QStringLiteral("https://claude.ai/oauth/authorize?code=fake-123")));
        for (int tick = 1; tick <= 90; ++tick) {
            clock.advance(LocalAgentController::kLoginPollMs);
            QTest::qWait(1); // a check still running when the next tick comes only counts
        }
        QTest::qWait(200);
        QVERIFY(!c->state().error);
        clock.advance(LocalAgentController::kLoginPollMs);
        QTRY_COMPARE(c->state().error, std::optional<QString>(QStringLiteral("Hết thời gian chờ đăng nhập. Thử lại.")));
        QVERIFY(!c->state().busy);
        c->cancelLogin();
    }

    void subscriptionLoginEndsThePoll()
    {
        auto c = makeController();
        QVERIFY(run(c->init()));
        QVERIFY(c->state().needsLogin());
        QVERIFY(run(c->login()));
        qputenv("FAKE_CLAUDE_AUTH", R"({"loggedIn":true,"authMethod":"claude.ai"})");
        QTRY_VERIFY_WITH_TIMEOUT(!c->state().busy, 8000);
        QVERIFY(!c->state().needsLogin());
        QVERIFY(!c->state().error);
        QVERIFY(!c->state().loginUrl);
    }
};

QTEST_GUILESS_MAIN(TestLocalAgentController)
#include "tst_local_agent_controller.moc"
