// Fixed-link provisioning against the local backend's "provision-agent-tunnel": values kept until a reset,
// the refused e-mail, answers it cannot use, and who may call the function at all.
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "seed_ids.h"

#include "features/assistant/runtime/agent_provision.h"
#include "supabase/service_context.h"
#include "supabase/supabase_client.h"

#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;

// The backend process serves all tests, while each test that needs a client makes one through
// signIn(). That function also installs the client globally, since AgentProvisionService is built
// without being given one.
class TestAgentProvision : public QObject
{
    Q_OBJECT

private:
    test::DevBackendProcess m_backend;
    test::MemorySessionStore m_store;
    // Declared after m_store, to which it holds a pointer, so it is destroyed first.
    std::unique_ptr<supabase::SupabaseClient> m_client;

    // Makes a fresh client and signs the user in with the seed password. An empty name stops after
    // initialisation and still returns true, which gives notSignedIn() a working client without a
    // user.
    bool signIn(const QString &user)
    {
        // Emptied before initialize(), so the new client cannot pick up the session of the
        // previous test's user.
        m_store.kept.clear();
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, nullptr, false});
        const auto init = awaitTask(m_client->initialize());
        // Two things can go wrong: the task gives no value, or it ends with an error of its own.
        // Both count as a failed sign-in.
        if (!init || !init->ok())
            return false;
        supabase::setSupabaseClient(m_client.get());
        if (user.isEmpty())
            return true;
        const auto r = awaitTask(m_client->auth()->signInWithPassword(user + QStringLiteral("@kestrovane.local"), test::seed::kPassword));
        return r && r->ok();
    }
    // A failure becomes an empty AgentProvision, so the caller's checks on the contents fail
    // normally instead of reading the wrong alternative.
    static AgentProvision valuesOf(const AgentProvisionResult &r)
    {
        const auto *p = std::get_if<AgentProvision>(&r);
        return p ? *p : AgentProvision{};
    }
    // An unexpected success becomes a failure with a telltale message. Its kind is Other, which
    // some tests expect, so the comparison of the message is what exposes it.
    static AgentProvisionFailure failureOf(const AgentProvisionResult &r)
    {
        const auto *f = std::get_if<AgentProvisionFailure>(&r);
        return f ? *f : AgentProvisionFailure{AgentProvisionFailure::Kind::Other, QStringLiteral("(no failure)")};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void cleanup()
    {
        // The global pointer is cleared before the client is freed, so it never points at a
        // destroyed object. Tests that made no client pass through here unharmed.
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
    }

    // The argument of provision() asks for a reset. Two calls with false must give the same token
    // and host name; the call with true must give a new token and a new tunnel.
    void keptUntilReset()
    {
        QVERIFY(signIn(QStringLiteral("an.nguyen")));
        AgentProvisionService service;
        const AgentProvision first = valuesOf(*awaitTask(service.provision(false)));
        // The dot of the user name turns into a dash: "an.nguyen" gives "an-nguyen-". Only this
        // beginning is checked, as more text follows it.
        QVERIFY(first.hostname.startsWith(QStringLiteral("an-nguyen-")));
        QCOMPARE(first.bridgeToken.size(), 48);
        QVERIFY(!first.tunnelId.isEmpty() && !first.tunnelSecret.isEmpty() && !first.accountTag.isEmpty());
        const AgentProvision again = valuesOf(*awaitTask(service.provision(false)));
        QCOMPARE(again.bridgeToken, first.bridgeToken);
        QCOMPARE(again.hostname, first.hostname);
        const AgentProvision renewed = valuesOf(*awaitTask(service.provision(true)));
        QVERIFY(renewed.bridgeToken != first.bridgeToken);
        QVERIFY(renewed.tunnelId != first.tunnelId);
    }

    void refusedEmail()
    {
        QVERIFY(signIn(QStringLiteral("bot")));
        // The sign-in itself succeeds, so the refusal comes from provisioning. The temporary
        // service lives until the end of the whole expression and so outlasts the awaited task.
        const AgentProvisionFailure f = failureOf(*awaitTask(AgentProvisionService().provision(false)));
        QCOMPARE(f.kind, AgentProvisionFailure::Kind::BadEmail);
        QCOMPARE(f.message, QStringLiteral("bad_email_format"));
    }

    void notSignedIn()
    {
        QVERIFY(signIn(QString()));
        const AgentProvisionFailure f = failureOf(*awaitTask(AgentProvisionService().provision(false)));
        QCOMPARE(f.kind, AgentProvisionFailure::Kind::Other);
        QCOMPARE(f.message, QStringLiteral("Chưa đăng nhập Kestrovane trên máy này."));
    }

    // Calls the function over HTTP without AgentProvisionService, so what is tested is the
    // backend's own refusal and not a check made in the client.
    void outsidersGetNoLink()
    {
        QJsonValue answer;
        // The anon role.
        QCOMPARE(m_backend.call("POST", QStringLiteral("/functions/v1/provision-agent-tunnel"), QString(), QJsonObject(), &answer), 401);
        QVERIFY(!answer.toObject().contains(QStringLiteral("bridge_token")));
        // Each user gets a link of their own, never another's.
        QJsonValue an, binh;
        QCOMPARE(m_backend.call("POST", QStringLiteral("/functions/v1/provision-agent-tunnel"), m_backend.tokenOf(QStringLiteral("an.nguyen")),
                                QJsonObject(), &an), 200);
        QCOMPARE(m_backend.call("POST", QStringLiteral("/functions/v1/provision-agent-tunnel"), m_backend.tokenOf(QStringLiteral("binh.tran")),
                                QJsonObject(), &binh), 200);
        QVERIFY(an.toObject().value(QStringLiteral("bridge_token")) != binh.toObject().value(QStringLiteral("bridge_token")));
        QVERIFY(binh.toObject().value(QStringLiteral("hostname")).toString().startsWith(QStringLiteral("binh-tran-")));
    }

    // Missing and null fields give the same message. A status of 200 does not make a success by
    // itself: an "error" in the body still turns the answer into a failure.
    void readsAnswers_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no bridge_token") << QByteArray("200")
                                         << QByteArray(R"({"hostname":"h","tunnel_id":"i","tunnel_secret":"s","account_tag":"a"})")
                                         << int(AgentProvisionFailure::Kind::Other) << QStringLiteral("Thiếu trường trong phản hồi cấp phát.");
        QTest::newRow("null field") << QByteArray("200")
                                    << QByteArray(R"({"hostname":null,"tunnel_id":"i","tunnel_secret":"s","account_tag":"a","bridge_token":"t"})")
                                    << int(AgentProvisionFailure::Kind::Other) << QStringLiteral("Thiếu trường trong phản hồi cấp phát.");
        QTest::newRow("not an object") << QByteArray("200") << QByteArray(R"("ok")") << int(AgentProvisionFailure::Kind::Other)
                                       << QStringLiteral("Phản hồi cấp phát không hợp lệ: ok");
        QTest::newRow("error in a success") << QByteArray("200") << QByteArray(R"({"error":"quota","message":"Hết hạn mức"})")
                                            << int(AgentProvisionFailure::Kind::Other) << QStringLiteral("Cấp phát link cố định lỗi: Hết hạn mức");
        // The kind follows the error code, not the status. Without a "message" the code itself is
        // shown, and a bad e-mail does not get the prefix that other errors get.
        QTest::newRow("bad e-mail in a success") << QByteArray("200") << QByteArray(R"({"error":"bad_email_format"})")
                                                 << int(AgentProvisionFailure::Kind::BadEmail) << QStringLiteral("bad_email_format");
        QTest::newRow("500 without body") << QByteArray("500") << QByteArray() << int(AgentProvisionFailure::Kind::Other)
                                          << QStringLiteral("Cấp phát link cố định lỗi: HTTP 500");
        QTest::newRow("400 with message") << QByteArray("400") << QByteArray(R"({"error":"bad_email_format","message":"E-mail sai"})")
                                          << int(AgentProvisionFailure::Kind::BadEmail) << QStringLiteral("E-mail sai");
    }
    void readsAnswers()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, message);
        supabase::HttpResponse response;
        response.status = status.toInt();
        response.body = body;
        // Builds the input of readResult() from a status and a body: successes are parsed as JSON,
        // the rest become errors. Rows with status 200 must therefore hold valid JSON, or value()
        // has nothing to return.
        const Result<QJsonValue> answer = response.isSuccess() ? Result<QJsonValue>(supabase::parseJsonBody(body).value())
                                                               : Result<QJsonValue>(supabase::errorFromResponse(response));
        const AgentProvisionFailure f = failureOf(AgentProvisionService::readResult(answer));
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(f.message, message);
    }

    // A timeout has no answer from the server to quote, so its message says that the call failed,
    // unlike the "HTTP 500" row, where the server did answer.
    void timeoutIsACallFailure()
    {
        const AgentProvisionFailure f = failureOf(AgentProvisionService::readResult(Error::timeout()));
        QCOMPARE(f.message, QStringLiteral("Không gọi được cấp phát: Hết thời gian chờ phản hồi"));
    }
};

QTEST_GUILESS_MAIN(TestAgentProvision)
#include "tst_agent_provision.moc"
