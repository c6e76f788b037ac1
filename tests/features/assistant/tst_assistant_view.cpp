// The assistant pages offscreen in the main window: unconfigured, the page leads to the settings; with the
// program's own bridge and the stand-in agent, a message gets its reply as a Markdown bubble, and after a
// restart the session is still there. The settings page shows the local section and the manual form. A
// narrow window starts the agent too, and its composer's menu pastes clipboard pictures. The grabs are
// kept as artefacts.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "assistant_fakes.h"
#include "features/assistant/chat/agent_chat_page.h"
#include "features/assistant/chat/agent_providers.h"
#include "features/assistant/chat/agent_session_store.h"
#include "features/assistant/chat/agent_settings_page.h"
#include "features/assistant/controller/local_agent_controller.h"
#include "features/assistant/runtime/local_agent_bridge.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "utils/async.h"
#include "warning_log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QSettings>
#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using namespace Qt::Literals::StringLiterals;

class TestAssistantView : public QObject
{
    Q_OBJECT
    test::DevBackendProcess m_backend;
    std::unique_ptr<MainWindowApp> m_app;
    std::unique_ptr<test::FakeClaudeHome> m_home;
    std::unique_ptr<QTemporaryDir> m_wd;
    std::unique_ptr<LocalAgentBridge> m_bridge;

    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }
    bool shown(QQuickWindow *w, const QString &name) { return test::isShown(find(w, name)); }
    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }
    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
    }
    AppRouter *router() { return m_app->scope().container().read(routerProvider).get(); }
    QQuickWindow *start(int width = 1200)
    {
        m_app = std::make_unique<MainWindowApp>();
        QQuickWindow *w = test::startSignedIn(*m_app, u"an.nguyen"_s, width);
        if (w)
            w->resize(width, 800);
        return w;
    }
    void stop()
    {
        if (!m_app)
            return;
        if (AuthController *auth = m_app->scope().container().read(authControllerProvider).get())
            QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(shown(m_app->window(), u"loginPage"_s));
        shutdownSecondaryWindows();
        m_app.reset();
        AgentSessionStore::waitForWrites();
    }
    AgentChatPage *openChat(QQuickWindow *w)
    {
        router()->push(u"/assistant"_s);
        if (!QTest::qWaitFor([&] { return shown(w, u"troLyAiPage"_s); }, 5000))
            return nullptr;
        return qobject_cast<AgentChatPage *>(find(w, u"troLyAiPage"_s)->property("chat").value<QObject *>());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_home = std::make_unique<test::FakeClaudeHome>();
        m_wd = std::make_unique<QTemporaryDir>();
        m_bridge = std::make_unique<LocalAgentBridge>();
        test::failOnQmlFaults();
    }
    void cleanup()
    {
        stop();
        LocalAgentBridge::instance().stop();
        for (const QString &key : {LocalAgentController::kEnabledKey, LocalAgentController::kAutoStartKey,
                                   LocalAgentController::kWorkingDirKey})
            QSettings().remove(key);
        m_bridge.reset();
        m_wd.reset();
        m_home.reset();
    }

    // Unconfigured: only the way to the settings, which opens the settings page.
    void unconfiguredLeadsToSettings()
    {
        QQuickWindow *w = start();
        QVERIFY(w);
        AgentChatPage *chat = openChat(w);
        QVERIFY(chat);
        QTRY_VERIFY(shown(w, u"agentEmptyState"_s));
        QVERIFY(!shown(w, u"agentComposerField"_s));
        QVERIFY(!shown(w, u"agentDisconnected"_s));
        QCOMPARE(find(w, u"agentTitle"_s)->property("text").toString(), u"Trợ lý AI"_s);
        grab(w, u"assistant_unconfigured.png"_s);
        click(w, find(w, u"agentOpenSettings"_s));
        QTRY_VERIFY(shown(w, u"agentSettingsPage"_s));
        QVERIFY(shown(w, u"agentLocalSection"_s));
        QVERIFY(!shown(w, u"agentRemoteBlock"_s)); // the agent does not run
        QVERIFY(!shown(w, u"agentUrlField"_s));    // the manual form starts folded
        grab(w, u"assistant_settings.png"_s);
    }

    // Against the program's own bridge: a message, its reply, and the session after a restart.
    void messageReplyAndRestart()
    {
        const auto started = m_bridge->start(std::nullopt, m_wd->path());
        QVERIFY(started.ok());
        QQuickWindow *w = start();
        QVERIFY(w);
        AgentConfigController *config = m_app->scope().container().read(agentConfigProvider).get();
        QVERIFY(test::awaitTask(config->save(started.value().url, started.value().token)).value_or(false));
        AgentChatPage *chat = openChat(w);
        QVERIFY(chat);
        QTRY_VERIFY(chat->configured());
        QTRY_VERIFY(shown(w, u"agentWelcome"_s));
        QQuickItem *field = find(w, u"agentComposerField"_s);
        QVERIFY(field);
        field->forceActiveFocus();
        field->setProperty("text", u"Xin chào **agent**"_s);
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(field->property("text").toString(), QString());
        QVERIFY(shown(w, u"agentUserBubble"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"agentReplyBubble"_s), 15000);
        QCOMPARE(find(w, u"agentTitle"_s)->property("text").toString(), u"Xin chào **agent**"_s);
        QTRY_VERIFY(!shown(w, u"agentTyping"_s));
        QVERIFY(shown(w, u"agentContextPercent"_s));
        grab(w, u"assistant_reply.png"_s);

        // "Gửi ảnh" asks the desktop's chooser; this session bus has none, which the snack bar says.
        QVERIFY(!shown(w, u"agentSnack"_s));
        click(w, find(w, u"agentPickImage"_s));
        QTRY_VERIFY(shown(w, u"agentSnack"_s));
        QCOMPARE(find(w, u"agentSnackText"_s)->property("text").toString(), u"Không mở được thư viện ảnh"_s);
        QCOMPARE(chat->pendingCount(), 0);

        // A restart: the session comes back from the disk.
        QTest::qWait(int(AgentChatController::kSaveDelayMs) + 200);
        stop();
        w = start();
        QVERIFY(w);
        config = m_app->scope().container().read(agentConfigProvider).get();
        QVERIFY(test::awaitTask(config->save(started.value().url, started.value().token)).value_or(false));
        chat = openChat(w);
        QVERIFY(chat);
        QTRY_VERIFY(shown(w, u"agentReplyBubble"_s));
        QCOMPARE(chat->title(), u"Xin chào **agent**"_s);
    }

    // The settings page follows the agent's state: whole machine disables the folder button, the phone
    // link of a fixed link has its QR code and reset button; a running check disables only its button.
    void settingsFollowTheAgent()
    {
        QQuickWindow *w = start();
        QVERIFY(w);
        router()->push(u"/assistant/cai-dat"_s);
        QTRY_VERIFY(shown(w, u"agentSettingsPage"_s));
        auto *settings = qobject_cast<AgentSettingsPage *>(find(w, u"agentSettingsPage"_s)->property("settings").value<QObject *>());
        QVERIFY(settings);
        LocalAgentState state;
        state.initializing = false;
        state.enabled = true;
        state.running = true;
        state.wholeMachine = true;
        state.workingDir = u"/srv/work"_s;
        state.auth.loggedIn = true;
        state.auth.authMethod = u"claude.ai"_s;
        state.auth.subscriptionType = u"max"_s;
        state.remoteEnabled = true;
        state.hasCloudflared = true;
        state.fixedLink = true;
        settings->setStateForTesting(state, u"https://agent.example/?t=tok"_s);
        QTRY_VERIFY(shown(w, u"agentQr"_s));
        QVERIFY(!find(w, u"agentFolderButton"_s)->isEnabled());
        // Nothing here starts with the system: the row does not send the user looking for it.
        QCOMPARE(find(w, u"agentAutoStartRow"_s)->property("subtitle").toString(),
                 u"Mở Kestrovane là agent tự chạy, khỏi vào đây bật tay."_s);
        QCOMPARE(find(w, u"agentLoggedIn"_s)->property("text").toString(), u"Đã đăng nhập Claude · max"_s);
        QVERIFY(shown(w, u"agentResetLink"_s));
        state.fixedLink = false;
        settings->setStateForTesting(state, u"https://agent.example/?t=tok"_s);
        QTRY_VERIFY(!shown(w, u"agentResetLink"_s));

        // The manual form: a check that has not answered yet.
        click(w, find(w, u"agentManualToggle"_s));
        QTRY_VERIFY(shown(w, u"agentUrlField"_s));
        settings->setChecker([](QString, QString) -> QCoro::Task<bool> {
            co_await sleepFor(60000);
            co_return false;
        });
        settings->setUrl(u"http://127.0.0.1:9/?t=abc"_s);
        settings->check();
        QTRY_VERIFY(!find(w, u"agentCheck"_s)->isEnabled());
        QVERIFY(find(w, u"agentSave"_s)->isEnabled());
        QCOMPARE(find(w, u"agentUrlField"_s)->property("text").toString(), u"http://127.0.0.1:9"_s);
        QCOMPARE(find(w, u"agentTokenField"_s)->property("text").toString(), u"abc"_s);
        grab(w, u"assistant_settings_running.png"_s);
    }

    // A window kept narrow (no navigation rail) still gets the agent's auto start with the signed-in
    // shell, so the chat is connected to it; the composer's menu offers "Dán ảnh" first.
    void narrowWindowStartsTheAgent()
    {
        QSettings().setValue(LocalAgentController::kEnabledKey, true);
        QSettings().setValue(LocalAgentController::kAutoStartKey, true);
        QSettings().setValue(LocalAgentController::kWorkingDirKey, m_wd->path());
        QQuickWindow *w = start(700);
        QVERIFY(w);
        QVERIFY(!shown(w, u"navigationRail"_s));
        QTRY_VERIFY_WITH_TIMEOUT(LocalAgentBridge::instance().isRunning(), 10000);
        AgentChatPage *chat = openChat(w);
        QVERIFY(chat);
        QTRY_VERIFY(chat->configured());
        QTRY_VERIFY(chat->connected());
        QVERIFY(!shown(w, u"agentDisconnected"_s));

        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(picture);
        QQuickItem *field = find(w, u"agentComposerField"_s);
        QVERIFY(field);
        QTest::mouseClick(w, Qt::RightButton, {}, field->mapToScene(QPointF(40, field->height() / 2)).toPoint());
        QQuickItem *pasteImage = nullptr;
        QTRY_VERIFY((pasteImage = find(w, u"pasteMenuPasteImage"_s)) != nullptr && test::isShown(pasteImage));
        QCOMPARE(pasteImage->property("text").toString(), u"Dán ảnh"_s);
        QVERIFY(pasteImage->isEnabled());
        QTRY_VERIFY(pasteImage->y() < find(w, u"pasteMenuPaste"_s)->y()); // once the menu has laid out its items
        grab(w, u"assistant_paste_menu.png"_s);
        click(w, pasteImage);
        QTRY_COMPARE(chat->pendingCount(), 1);
        QTRY_VERIFY(shown(w, u"agentPendingImages"_s));
    }

    // Narrow: the session list is a drawer that closes when a session is chosen.
    void narrowDrawerClosesOnChoice()
    {
        const auto started = m_bridge->start(std::nullopt, m_wd->path());
        QVERIFY(started.ok());
        QQuickWindow *w = start(700);
        QVERIFY(w);
        AgentConfigController *config = m_app->scope().container().read(agentConfigProvider).get();
        QVERIFY(test::awaitTask(config->save(started.value().url, started.value().token)).value_or(false));
        AgentChatPage *chat = openChat(w);
        QVERIFY(chat);
        QTRY_VERIFY(chat->configured());
        QVERIFY(!shown(w, u"agentSideSessions"_s));
        chat->newSession();
        QObject *drawer = find(w, u"troLyAiPage"_s)->findChild<QObject *>(u"agentDrawer"_s);
        QVERIFY(drawer);
        QMetaObject::invokeMethod(drawer, "open");
        QTRY_VERIFY(drawer->property("opened").toBool());
        grab(w, u"assistant_drawer.png"_s);
        QQuickItem *tile = nullptr;
        auto *drawerContent = drawer->property("contentItem").value<QQuickItem *>();
        QVERIFY(drawerContent);
        QTRY_VERIFY((tile = test::findItem(drawerContent, u"agentSessionTile"_s)) != nullptr);
        click(w, tile);
        QTRY_VERIFY(!drawer->property("visible").toBool());
    }
};

QTEST_MAIN(TestAssistantView)
#include "tst_assistant_view.moc"
